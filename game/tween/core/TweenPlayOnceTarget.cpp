// Restarts every tween of a target in its own play mode.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenPlayOnceTarget)
{
    trace.Line(1);
    TL::ForEachSelected(self, other, TL::TweenerList(TL::Tweener(self, other)), TweenSelect::Target, arg(0), false,
                        [&](const Value& t, double id) {
                            CallScript(Script::TweenPlayOnce, self, other, {id, TL::Cell(t, TC::PlayMode)});
                        });
    return result;
}

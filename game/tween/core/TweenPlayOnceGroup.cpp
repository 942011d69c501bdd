// Restarts every tween of a group in its own play mode.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenPlayOnceGroup)
{
    trace.Line(1);
    TL::ForEachSelected(self, other, TL::TweenerList(TL::Tweener(self, other)), TweenSelect::Group, arg(0),
                        Greater(arg(1).Real(), 0.5),
                        [&](const Value& t, double id) {
                            CallScript(Script::TweenPlayOnce, self, other, {id, TL::Cell(t, TC::PlayMode)});
                        });
    return result;
}

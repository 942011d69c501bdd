// Steps the tweens of a target forward by hand.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenStepNextTarget)
{
    trace.Line(1);
    TL::ForEachSelected(self, other, TL::TweenerList(TL::Tweener(self, other)), TweenSelect::Target, arg(0), false,
                        [&](const Value&, double id) { CallScript(Script::TweenStepNext, self, other, {id}); });
    return result;
}

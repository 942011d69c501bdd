// Finishes the delays of the tweens of a group.
#include "game/tween/TweenForms.h"
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenDelayFinishGroup)
{
    trace.Line(1);
    TL::ForEachSelected(self, other, DelayedTweens(self, other), TweenSelect::Group, arg(0),
                        Greater(arg(1).Real(), 0.5),
                        [&](const Value&, double id) { CallScript(Script::TweenDelayFinish, self, other, {id}); });
    return result;
}

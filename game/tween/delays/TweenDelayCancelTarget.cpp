// Cancels the delays of the tweens of a target.
#include "game/tween/TweenForms.h"
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

// Picks the delayed tweens that match the target in argument 0 and calls TweenDelayCancel with
// each one's id, so the cancelling and its event happen there.
GAME_SCRIPT(TweenDelayCancelTarget)
{
    StackTraceScope trace("vtl_Script_TweenDelayCancelTarget");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    TL::ForEachSelected(self, other, DelayedTweens(self, other), TweenSelect::Target, arg(0), false,
                        [&](const Value&, double id) { CallScript(Script::TweenDelayCancel, self, other, {id}); });
    return result;
}

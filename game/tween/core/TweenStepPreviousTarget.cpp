// Steps the tweens of a target backward by hand.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

// Sends each tween selected by arg(0) through TweenStepPrevious to TweenStep, which subtracts the
// increment from the time; a tween with a negative rate therefore moves the other way.
GAME_SCRIPT(TweenStepPreviousTarget)
{
    StackTraceScope trace("vtl_Script_TweenStepPreviousTarget");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    TL::ForEachSelected(self, other, TL::TweenerList(TL::Tweener(self, other)), TweenSelect::Target, arg(0), false,
                        [&](const Value&, double id) { CallScript(Script::TweenStepPrevious, self, other, {id}); });
    return result;
}

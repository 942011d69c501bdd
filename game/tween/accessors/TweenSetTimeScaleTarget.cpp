// Sets the time scale of the tweens of a target.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

// Runs TweenSetTimeScale once per listed tween whose target cell equals arg(0).
GAME_SCRIPT(TweenSetTimeScaleTarget)
{
    StackTraceScope trace("vtl_Script_TweenSetTimeScaleTarget");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    const Value scale = arg(1);
    // The Target form compares the stored target value without looking up an instance, so the
    // false for deactivated ones changes nothing here.
    TL::ForEachSelected(self, other, TL::TweenerList(TL::Tweener(self, other)), TweenSelect::Target, arg(0), false,
                        [&](const Value&, double id) {
                            CallScript(Script::TweenSetTimeScale, self, other, {id, scale});
                        });
    return result;
}

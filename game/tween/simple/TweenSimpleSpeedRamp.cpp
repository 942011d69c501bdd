// One call that ramps the calling instance's speed; the instance keeps one such tween, which a
// new call restarts.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenSimpleSpeedRamp)
{
    StackTraceScope trace("vtl_Script_TweenSimpleSpeedRamp");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    const Value t = TL::SimpleTween(self, other, 7, Script::speed__);
    if (!TL::IsArray(t)) return result;
    TL::SetCell(t, TC::Delta, TL::SimpleUseDelta(self, other));
    CallScript(Script::TweenPlayOnce, self, other, {TL::Cell(t, TC::Id), arg(3), arg(0), arg(1), arg(2)});
    return Return(result, TL::Cell(t, TC::Id));
}

// As TweenSimpleHVSpeedRamp, started after a delay; gives [tween id, delay id].
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenSimpleHVSpeedRampDelay)
{
    StackTraceScope trace("vtl_Script_TweenSimpleHVSpeedRampDelay");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    const Value t = TL::SimpleTween(self, other, 8, 0);
    if (!TL::IsArray(t)) return result;
    TL::SetCell(t, TC::Delta, TL::SimpleUseDelta(self, other));
    const Value delay =
        CallScript(Script::TweenPlayOnceDelay, self, other, {TL::Cell(t, TC::Id), arg(6), arg(5), 0, 1, arg(4)});
    // The delay hands the tween its new property when it starts it; until then a running tween keeps its own.
    CallScript(
        Script::TweenDelayPropertySetter, self, other,
        {delay, CallScript(Script::TPSetExt, self, other, {Script::ext_hvspeed__, arg(0), arg(2), arg(1), arg(3)})});
    return Return(result, TL::NewArray({TL::Cell(t, TC::Id), delay}));
}

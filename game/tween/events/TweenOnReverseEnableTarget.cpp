// Turns the reverse event of a target's tweens on or off.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenOnReverseEnableTarget)
{
    StackTraceScope trace("vtl_Script_TweenOnReverseEnableTarget");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    CallScript(Script::TVTS_TweenOnEventEnableTarget, self, other, {arg(0), arg(1), TweenEvent::Reverse});
    return result;
}

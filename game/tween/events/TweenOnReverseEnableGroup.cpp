// Turns the reverse event of a group's tweens on or off.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenOnReverseEnableGroup)
{
    StackTraceScope trace("vtl_Script_TweenOnReverseEnableGroup");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    CallScript(Script::TVTS_TweenOnEventEnableGroup, self, other, {arg(0), arg(1), arg(2), TweenEvent::Reverse});
    return result;
}

// Removes every callback of a delay's resume event.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenDelayOnResumeClear)
{
    StackTraceScope trace("vtl_Script_TweenDelayOnResumeClear");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    CallScript(Script::TVTS_TweenDelayOnEventClear, self, other, {arg(0), DelayEvent::Resume});
    return result;
}

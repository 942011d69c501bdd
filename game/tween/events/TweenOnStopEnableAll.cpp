// Turns the stop event of every tween on or off.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenOnStopEnableAll)
{
    StackTraceScope trace("vtl_Script_TweenOnStopEnableAll");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    CallScript(Script::TVTS_TweenOnEventEnableAll, self, other, {arg(0), arg(1), TweenEvent::Stop});
    return result;
}

// Turns a tween's pause event on or off.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenOnPauseEnable)
{
    StackTraceScope trace("vtl_Script_TweenOnPauseEnable");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    CallScript(Script::TVTS_TweenOnEventEnable, self, other, {arg(0), arg(1), TweenEvent::Pause});
    return result;
}

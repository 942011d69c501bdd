// Turns a tween's bounce event on or off.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenOnBounceEnable)
{
    StackTraceScope trace("vtl_Script_TweenOnBounceEnable");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    CallScript(Script::TVTS_TweenOnEventEnable, self, other, {arg(0), arg(1), TweenEvent::Bounce});
    return result;
}

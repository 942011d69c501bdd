// Removes a callback of a tween's pause event.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenOnPauseRemove)
{
    StackTraceScope trace("vtl_Script_TweenOnPauseRemove");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    CallScript(Script::TVTS_TweenOnEventRemove, self, other, {arg(0), arg(1), TweenEvent::Pause});
    return result;
}

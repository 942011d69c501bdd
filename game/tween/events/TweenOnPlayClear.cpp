// Removes every callback of a tween's play event.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenOnPlayClear)
{
    StackTraceScope trace("vtl_Script_TweenOnPlayClear");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    CallScript(Script::TVTS_TweenOnEventClear, self, other, {arg(0), TweenEvent::Play});
    return result;
}

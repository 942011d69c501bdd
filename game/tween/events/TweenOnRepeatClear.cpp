// Removes every callback of a tween's repeat event.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenOnRepeatClear)
{
    StackTraceScope trace("vtl_Script_TweenOnRepeatClear");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    CallScript(Script::TVTS_TweenOnEventClear, self, other, {arg(0), TweenEvent::Repeat});
    return result;
}

// Tween setter: the instance's timer_is_being_hit.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(timer_is_being_hit__)
{
    StackTraceScope trace("vtl_Script_timer_is_being_hit__");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    Set(self, VAR(timer_is_being_hit), arg(0));
    return result;
}

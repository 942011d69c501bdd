// Tween setter: the instance's shake_amount.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(shake_amount__)
{
    StackTraceScope trace("vtl_Script_shake_amount__");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    Set(self, VAR(shake_amount), arg(0));
    return result;
}

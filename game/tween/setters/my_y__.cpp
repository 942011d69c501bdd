// Tween setter: the instance's my_y.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(my_y__)
{
    StackTraceScope trace("vtl_Script_my_y__");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    Set(self, VAR(my_y), arg(0));
    return result;
}

// Tween setter: the instance's y.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(y__)
{
    StackTraceScope trace("vtl_Script_y__");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    Set(self, VAR(y), arg(0));
    return result;
}

// Tween setter: the instance's x.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(x__)
{
    StackTraceScope trace("vtl_Script_x__");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    Set(self, VAR(x), arg(0));
    return result;
}

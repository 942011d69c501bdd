// Tween setter: the instance's depth.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(depth__)
{
    StackTraceScope trace("vtl_Script_depth__");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    Set(self, VAR(depth), arg(0));
    return result;
}

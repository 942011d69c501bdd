// Tween setter: the instance's scale_init.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(scale_init__)
{
    StackTraceScope trace("vtl_Script_scale_init__");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    Set(self, VAR(scale_init), arg(0));
    return result;
}

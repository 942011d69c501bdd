// Tween setter: the instance's friction.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(friction__)
{
    StackTraceScope trace("vtl_Script_friction__");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    Set(self, VAR(friction), arg(0));
    return result;
}

// Tween setter: the instance's speed.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(speed__)
{
    StackTraceScope trace("vtl_Script_speed__");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    Set(self, VAR(speed), arg(0));
    return result;
}

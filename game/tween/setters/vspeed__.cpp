// Tween setter: the instance's vspeed.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(vspeed__)
{
    StackTraceScope trace("vtl_Script_vspeed__");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    Set(self, VAR(vspeed), arg(0));
    return result;
}

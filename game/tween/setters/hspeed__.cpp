// Tween setter: the instance's hspeed.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(hspeed__)
{
    StackTraceScope trace("vtl_Script_hspeed__");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    Set(self, VAR(hspeed), arg(0));
    return result;
}

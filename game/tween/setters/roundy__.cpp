// Tween setter: the instance's y, rounded to the nearest whole number (ties to even).
#include "game/tween/TweenLib.h"

#include <cmath>

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(roundy__)
{
    StackTraceScope trace("vtl_Script_roundy__");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    Set(self, VAR(y), std::nearbyint(arg(0).Real()));
    return result;
}

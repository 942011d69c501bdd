// Tween setter: the instance's barf, rounded up.
#include "game/tween/TweenLib.h"

#include <cmath>

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(barf__)
{
    StackTraceScope trace("vtl_Script_barf__");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    Set(self, VAR(barf), std::ceil(arg(0).Real()));
    return result;
}

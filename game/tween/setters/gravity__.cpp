// Tween setter: the instance's gravity.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(gravity__)
{
    StackTraceScope trace("vtl_Script_gravity__");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    Set(self, VAR(gravity), arg(0));
    return result;
}

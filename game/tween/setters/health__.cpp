// Tween setter: the game-wide health.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(health__)
{
    StackTraceScope trace("vtl_Script_health__");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    Set(self, VAR(health), arg(0));
    return result;
}

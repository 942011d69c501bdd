// Tween setter: the game-wide score.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(score__)
{
    StackTraceScope trace("vtl_Script_score__");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    Set(self, VAR(score), arg(0));
    return result;
}

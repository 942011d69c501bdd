// Tween setter: the instance's tweenVar.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(tweenVar__)
{
    StackTraceScope trace("vtl_Script_tweenVar__");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    Set(self, VAR(tweenVar), arg(0));
    return result;
}

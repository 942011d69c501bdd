// Sets whether tweens advance at all, for this tweener and every later one.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenSystemSetEnabled)
{
    StackTraceScope trace("vtl_Script_TweenSystemSetEnabled");
    trace.Line(1);
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    if (CInstance* tweener = TL::Tweener(self, other)) Set(tweener, VAR(isEnabled), arg(0));
    SetGlobal(VAR(TVTS_IsEnabled), arg(0));
    return result;
}

// Records whether direct calls of the library's eases and setters are wanted.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenSystemOptimise)
{
    trace.Line(1);
    if (!Call(BUILTIN(code_is_compiled), self, other).Truth() || !Equal(Get(self, VAR(os_browser)).Real(), -1))
        return result;
    SetGlobal(VAR(TVTS_OptimiseZVC), arg(0));
    return Return(result, arg(0));
}

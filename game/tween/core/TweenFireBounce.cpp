// Creates and starts a self-destroying tween in play mode bounce.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenFireBounce)
{
    trace.Line(1);
    return Return(result, CallScript(Script::TweenFire, self, other,
                                     {arg(0), arg(1), arg(2), arg(3), arg(4), arg(5), arg(6), 1}));
    return result;
}

// Restarts a tween in play mode bounce.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenPlayBounce)
{
    trace.Line(1);
    if (argumentCount == 1)
        CallScript(Script::TweenPlayOnce, self, other, {arg(0), 1});
    else
        CallScript(Script::TweenPlayOnce, self, other, {arg(0), arg(1), arg(2), arg(3), arg(4), 1});
    return result;
}

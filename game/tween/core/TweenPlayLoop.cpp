// Restarts a tween in play mode loop.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenPlayLoop)
{
    trace.Line(1);
    if (argumentCount == 1)
        CallScript(Script::TweenPlayOnce, self, other, {arg(0), 3});
    else
        CallScript(Script::TweenPlayOnce, self, other, {arg(0), arg(1), arg(2), arg(3), arg(4), 3});
    return result;
}

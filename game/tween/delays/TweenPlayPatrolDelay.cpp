// Starts a tween in play mode patrol after a delay; gives the delay's id.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenPlayPatrolDelay)
{
    trace.Line(1);
    if (argumentCount == 2)
        return Return(result, CallScript(Script::TweenPlayOnceDelay, self, other, {arg(0), arg(1), 2}));
    return Return(result, CallScript(Script::TweenPlayOnceDelay, self, other,
                                     {arg(0), arg(1), arg(2), arg(3), arg(4), arg(5), 2}));
    return result;
}

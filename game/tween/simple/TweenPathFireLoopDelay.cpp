// A delayed path tween in play mode loop.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenPathFireLoopDelay)
{
    trace.Line(1);
    return Return(result, CallScript(Script::TweenPathFireDelay, self, other,
                                     {arg(0), arg(1), arg(2), arg(3), arg(4), arg(5), arg(6), 3}));
    return result;
}

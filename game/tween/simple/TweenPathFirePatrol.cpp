// A path tween in play mode patrol.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenPathFirePatrol)
{
    trace.Line(1);
    return Return(result,
                  CallScript(Script::TweenPathFire, self, other, {arg(0), arg(1), arg(2), arg(3), arg(4), arg(5), 2}));
}

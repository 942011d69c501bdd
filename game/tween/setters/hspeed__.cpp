// Tween setter: the instance's hspeed.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(hspeed__)
{
    trace.Line(1);
    Set(self, VAR(hspeed), arg(0));
    return result;
}

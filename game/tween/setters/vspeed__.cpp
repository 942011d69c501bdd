// Tween setter: the instance's vspeed.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(vspeed__)
{
    trace.Line(1);
    Set(self, VAR(vspeed), arg(0));
    return result;
}

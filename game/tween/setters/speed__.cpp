// Tween setter: the instance's speed.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(speed__)
{
    trace.Line(1);
    Set(self, VAR(speed), arg(0));
    return result;
}

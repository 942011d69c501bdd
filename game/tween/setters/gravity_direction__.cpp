// Tween setter: the instance's gravity_direction.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(gravity_direction__)
{
    trace.Line(1);
    Set(self, VAR(gravity_direction), arg(0));
    return result;
}

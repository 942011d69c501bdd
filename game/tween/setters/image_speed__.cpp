// Tween setter: the instance's image_speed.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(image_speed__)
{
    trace.Line(1);
    Set(self, VAR(image_speed), arg(0));
    return result;
}

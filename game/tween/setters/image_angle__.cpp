// Tween setter: the instance's image_angle.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(image_angle__)
{
    trace.Line(1);
    Set(self, VAR(image_angle), arg(0));
    return result;
}

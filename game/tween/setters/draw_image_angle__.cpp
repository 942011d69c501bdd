// Tween setter: the instance's draw_image_angle.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(draw_image_angle__)
{
    trace.Line(1);
    Set(self, VAR(draw_image_angle), arg(0));
    return result;
}

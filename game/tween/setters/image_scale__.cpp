// Tween setter: both image scales of the instance, to the same value.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(image_scale__)
{
    trace.Line(1);
    Set(self, VAR(image_xscale), arg(0));
    Set(self, VAR(image_yscale), arg(0));
    return result;
}

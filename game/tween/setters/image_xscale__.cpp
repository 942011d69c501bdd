// Tween setter: the instance's image_xscale.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(image_xscale__)
{
    trace.Line(1);
    Set(self, VAR(image_xscale), arg(0));
    return result;
}

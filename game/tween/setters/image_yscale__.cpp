// Tween setter: the instance's image_yscale.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(image_yscale__)
{
    trace.Line(1);
    Set(self, VAR(image_yscale), arg(0));
    return result;
}

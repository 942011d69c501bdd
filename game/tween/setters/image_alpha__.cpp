// Tween setter: the instance's image_alpha.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(image_alpha__)
{
    trace.Line(1);
    Set(self, VAR(image_alpha), arg(0));
    return result;
}

// Tween setter: the instance's image_index.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(image_index__)
{
    trace.Line(1);
    Set(self, VAR(image_index), arg(0));
    return result;
}

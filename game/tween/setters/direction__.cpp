// Tween setter: the instance's direction.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(direction__)
{
    trace.Line(1);
    Set(self, VAR(direction), arg(0));
    return result;
}

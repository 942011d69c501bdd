// Tween setter: the instance's my_y.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(my_y__)
{
    trace.Line(1);
    Set(self, VAR(my_y), arg(0));
    return result;
}

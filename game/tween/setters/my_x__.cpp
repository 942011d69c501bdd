// Tween setter: the instance's my_x.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(my_x__)
{
    trace.Line(1);
    Set(self, VAR(my_x), arg(0));
    return result;
}

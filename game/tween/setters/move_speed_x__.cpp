// Tween setter: the instance's move_speed_x.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(move_speed_x__)
{
    trace.Line(1);
    Set(self, VAR(move_speed_x), arg(0));
    return result;
}

// Tween setter: the instance's gravity.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(gravity__)
{
    trace.Line(1);
    Set(self, VAR(gravity), arg(0));
    return result;
}

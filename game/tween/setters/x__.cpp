// Tween setter: the instance's x.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(x__)
{
    trace.Line(1);
    Set(self, VAR(x), arg(0));
    return result;
}

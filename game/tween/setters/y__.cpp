// Tween setter: the instance's y.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(y__)
{
    trace.Line(1);
    Set(self, VAR(y), arg(0));
    return result;
}

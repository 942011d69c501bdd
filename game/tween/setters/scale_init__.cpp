// Tween setter: the instance's scale_init.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(scale_init__)
{
    trace.Line(1);
    Set(self, VAR(scale_init), arg(0));
    return result;
}

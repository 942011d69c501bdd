// Tween setter: the instance's shake_amount.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(shake_amount__)
{
    trace.Line(1);
    Set(self, VAR(shake_amount), arg(0));
    return result;
}

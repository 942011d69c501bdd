// Tween setter: the instance's timer_is_being_hit.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(timer_is_being_hit__)
{
    trace.Line(1);
    Set(self, VAR(timer_is_being_hit), arg(0));
    return result;
}

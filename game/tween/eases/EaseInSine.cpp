// Ease: along a quarter sine, speeding up.
#include "game/tween/EaseMath.h"
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(EaseInSine)
{
    trace.Line(1);
    return Return(result, EaseMath::InSine(arg(0).Real(), arg(1).Real(), arg(2).Real(), arg(3).Real()));
}

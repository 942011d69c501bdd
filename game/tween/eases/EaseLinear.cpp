// Ease: straight from start to destination.
#include "game/tween/EaseMath.h"
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(EaseLinear)
{
    trace.Line(1);
    return Return(result, EaseMath::Linear(arg(0).Real(), arg(1).Real(), arg(2).Real(), arg(3).Real()));
}

// Ease: quartic, speeding up then slowing down.
#include "game/tween/EaseMath.h"
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(EaseInOutQuart)
{
    trace.Line(1);
    return Return(result, EaseMath::InOutQuart(arg(0).Real(), arg(1).Real(), arg(2).Real(), arg(3).Real()));
}

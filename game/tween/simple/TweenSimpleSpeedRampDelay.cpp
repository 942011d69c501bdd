// As TweenSimpleSpeedRamp, started after a delay; gives [tween id, delay id].
#include "game/tween/TweenForms.h"
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenSimpleSpeedRampDelay)
{
    trace.Line(1);
    return Return(result,
                  SimpleDelayed(self, other, 7, Script::speed__, Value(), arg(4), arg(3), arg(0), arg(1), arg(2)));
}

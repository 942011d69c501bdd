// One call that ramps the calling instance's speed; the instance keeps one such tween, which a
// new call restarts.
#include "game/tween/TweenForms.h"
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenSimpleSpeedRamp)
{
    trace.Line(1);
    return Return(result, SimpleStarted(self, other, 7, Script::speed__, Value(), arg(3), arg(0), arg(1), arg(2)));
}

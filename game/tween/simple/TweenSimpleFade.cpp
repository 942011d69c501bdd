// One call that fades the calling instance's alpha; the instance keeps one such tween, which a
// new call restarts.
#include "game/tween/TweenForms.h"
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenSimpleFade)
{
    trace.Line(1);
    return Return(result,
                  SimpleStarted(self, other, 2, Script::image_alpha__, Value(), arg(3), arg(0), arg(1), arg(2)));
}

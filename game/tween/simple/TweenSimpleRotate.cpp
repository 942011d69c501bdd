// One call that rotates the calling instance's image; the instance keeps one such tween, which a
// new call restarts.
#include "game/tween/TweenForms.h"
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenSimpleRotate)
{
    trace.Line(1);
    return Return(result,
                  SimpleStarted(self, other, 5, Script::image_angle__, Value(), arg(3), arg(0), arg(1), arg(2)));
}

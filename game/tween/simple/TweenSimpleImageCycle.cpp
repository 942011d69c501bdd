// One call that runs the calling instance's image index; the instance keeps one such tween, which a
// new call restarts.
#include "game/tween/TweenForms.h"
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenSimpleImageCycle)
{
    trace.Line(1);
    return Return(result,
                  SimpleStarted(self, other, 6, Script::image_index__, Value(), arg(3), arg(0), arg(1), arg(2)));
}

// One call that blends the calling instance's colour from one colour to another; the instance keeps one such tween,
// which a new call restarts.
#include "game/tween/TweenForms.h"
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenSimpleColour)
{
    trace.Line(1);
    return Return(result,
                  SimpleStarted(self, other, 9, 0,
                                CallScript(Script::TPSetExt, self, other, {Script::ext_image_blend__, arg(0), arg(1)}),
                                arg(3), 0, 1, arg(2)));
}

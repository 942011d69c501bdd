// As TweenSimpleColour, started after a delay; gives [tween id, delay id].
#include "game/tween/TweenForms.h"
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenSimpleColourDelay)
{
    trace.Line(1);
    return Return(result,
                  SimpleDelayed(self, other, 9, 0,
                                CallScript(Script::TPSetExt, self, other, {Script::ext_image_blend__, arg(0), arg(1)}),
                                arg(4), arg(3), 0, 1, arg(2)));
}

// As TweenSimpleScale, started after a delay; gives [tween id, delay id].
#include "game/tween/TweenForms.h"
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenSimpleScaleDelay)
{
    trace.Line(1);
    return Return(result, SimpleDelayed(self, other, 3, 0,
                                        CallScript(Script::TPSetExt, self, other,
                                                   {Script::ext_image_xyscale__, arg(0), arg(2), arg(1), arg(3)}),
                                        arg(6), arg(5), 0, 1, arg(4)));
}

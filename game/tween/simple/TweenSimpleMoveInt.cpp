// One call that moves the calling instance from one point to another on whole pixels; the instance keeps one such
// tween, which a new call restarts.
#include "game/tween/TweenForms.h"
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenSimpleMoveInt)
{
    trace.Line(1);
    return Return(result, SimpleStarted(self, other, 1, 0,
                                        CallScript(Script::TPSetExt, self, other,
                                                   {Script::ext_roundxy__, arg(0), arg(2), arg(1), arg(3)}),
                                        arg(5), 0, 1, arg(4)));
}

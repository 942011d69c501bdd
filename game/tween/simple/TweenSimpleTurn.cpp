// One call that turns the calling instance's direction of motion; the instance keeps one such tween, which a
// new call restarts.
#include "game/tween/TweenForms.h"
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenSimpleTurn)
{
    trace.Line(1);
    return Return(result, SimpleStarted(self, other, 4, Script::direction__, Value(), arg(3), arg(0), arg(1), arg(2)));
}

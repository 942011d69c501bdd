// Whether the tween is registered and its target exists, active or deactivated.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenExists)
{
    trace.Line(1);
    return Return(result, TL::TweenExists(self, other, arg(0).Real()) ? 1 : 0);
}

// Tween setter: the instance's more_text_y, rounded up.
#include "game/tween/TweenLib.h"

#include <cmath>

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(more_text_y__)
{
    trace.Line(1);
    Set(self, VAR(more_text_y), std::ceil(arg(0).Real()));
    return result;
}

// Tween setter: the instance's barf, rounded up.
#include "game/tween/TweenLib.h"

#include <cmath>

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(barf__)
{
    trace.Line(1);
    Set(self, VAR(barf), std::ceil(arg(0).Real()));
    return result;
}

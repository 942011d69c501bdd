// Tween setter: the instance's y, rounded to the nearest whole number (ties to even).
#include "game/tween/TweenLib.h"

#include <cmath>

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(y__int)
{
    trace.Line(1);
    Set(self, VAR(y), std::nearbyint(arg(0).Real()));
    return result;
}

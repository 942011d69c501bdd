// Tween setter: the instance's x, rounded to the nearest whole number (ties to even).
#include "game/tween/TweenLib.h"

#include <cmath>

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(x__int)
{
    trace.Line(1);
    Set(self, VAR(x), std::nearbyint(arg(0).Real()));
    return result;
}

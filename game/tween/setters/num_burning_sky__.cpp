// Tween setter: the instance's num_burning_sky.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(num_burning_sky__)
{
    trace.Line(1);
    Set(self, VAR(num_burning_sky), arg(0));
    return result;
}

// Tween setter: the game-wide health.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(health__)
{
    trace.Line(1);
    Set(self, VAR(health), arg(0));
    return result;
}

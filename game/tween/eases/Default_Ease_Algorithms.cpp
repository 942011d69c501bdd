// Heads the block of ease scripts; it has nothing to do.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(Default_Ease_Algorithms)
{
    trace.Line(1);

    return result;
}

// Heads the block of plain setters; it writes nothing.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(Default_Property_Setters)
{
    trace.Line(1);

    return result;
}

// Nothing to set up: the direct calls need no table of their own.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TVTS_Optimisation_Setup)
{
    trace.Line(1);

    return result;
}

// Heads the block of extended setters; it writes nothing.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(Default_Property_Setters_Ext)
{
    trace.Line(1);

    return result;
}

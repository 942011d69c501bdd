// The registries go when the game ends; the records in them belong to the tweener.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenVTS_Final)
{
    trace.Line(1);
    for (const VariableSlotRecord* registry : {&VAR(TVTS_MAP_TWEEN), &VAR(TVTS_MAP_DELAY), &VAR(TVTS_MAP_CALLBACK)})
        TL::DestroyMap(self, other, GetGlobalReal(*registry));
    return result;
}

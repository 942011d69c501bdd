// With the queen gone its bonus ends and its warning closes.
#include "game/units/Villager.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_queen_001_Destroy_0)
{
    trace.Line(1);
    RoyalDestroy(self, other, kQueen);
}

// The princess starts unspawned, like every villager.
#include "game/units/Villager.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_princess_001_Create_0)
{
    trace.Line(1);
    RoyalCreate(self, other);
}

// A power-up of free jump, thrown in as the reward of a long combo; it places itself on its first step.
#include "game/pickups/Pickup.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_powerup_jump_001_Create_0)
{
    trace.Line(1);
    PickupCreate(self, other);
}

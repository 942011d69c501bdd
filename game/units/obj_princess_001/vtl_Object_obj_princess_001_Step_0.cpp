// The princess: a villager that the camera shows on arrival and that, while it lives, raises the damage the soldiers deal.
#include "game/units/Villager.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_princess_001_Step_0)
{
    trace.Line(1);
    VillagerStep(self, other, kPrincess);
}

// The queen: a villager that the camera shows on arrival and that, while it lives, halves the damage the soldiers take.
#include "game/units/Villager.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_queen_001_Step_0)
{
    trace.Line(1);
    VillagerStep(self, other, kQueen);
}

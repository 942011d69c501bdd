// The king: a villager that the camera shows on arrival and that, while it lives, raises the soldiers' damage and halves the damage they take.
#include "game/units/Villager.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_king_001_Step_0)
{
    trace.Line(1);
    VillagerStep(self, other, kKing);
}

// The villager: idles, walks, panics near the monster and runs; hit, eaten, put to building work.
#include "game/units/Villager.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_peasant_001_Step_0)
{
    trace.Line(1);
    VillagerStep(self, other, kPeasant);
}

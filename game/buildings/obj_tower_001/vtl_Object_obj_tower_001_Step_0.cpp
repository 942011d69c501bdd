// A tower sends units as the barracks do; it is the strongest building and its ruin does nothing.
#include "game/buildings/Building.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_tower_001_Step_0)
{
    trace.Line(1);
    BuildingStep(self, other, kTower, BuildingFirstSendSoon, BuildingSendUnits, nullptr);
}

// A turret that goes takes its smoke, fire, auras and debris with it, and its fire stops crackling.
#include "game/buildings/Building.h"

GAME_EVENT(vtl_Object_obj_turret_001_Destroy_0)
{
    trace.Line(1);
    BuildingDestroy(self, other, true);
}

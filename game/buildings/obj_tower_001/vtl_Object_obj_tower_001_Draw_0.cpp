// The building's skeleton, its name in debug mode and the hover label.
#include "game/buildings/Building.h"

GAME_EVENT(vtl_Object_obj_tower_001_Draw_0)
{
    trace.Line(1);
    BuildingDebugDraw(self, other);
}

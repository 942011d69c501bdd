// The missile's trail and auras go with it.
#include "game/buildings/Magic.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_magic_ice_001_Destroy_0)
{
    trace.Line(1);
    MissileDestroy(self, other);
}

// The knight takes its fire and auras with it.
#include "game/units/Soldier.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_knight_001_Destroy_0)
{
    trace.Line(1);
    SoldierDestroy(self, other);
}

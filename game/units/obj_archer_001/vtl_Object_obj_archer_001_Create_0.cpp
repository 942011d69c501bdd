// The archer starts unspawned; a barracks that sends it out marks it before its first step.
#include "game/units/Soldier.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_archer_001_Create_0)
{
    trace.Line(1);
    SoldierCreate(self, other);
}

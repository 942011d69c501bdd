// The archer: shoots arrows in an arc at the monster, a baby monster or an egg from far off.
#include "game/units/Soldier.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_archer_001_Step_0)
{
    trace.Line(1);
    SoldierStep(self, other, kArcher);
}

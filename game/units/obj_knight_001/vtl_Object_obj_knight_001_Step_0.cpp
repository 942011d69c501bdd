// The knight: the sword fighter: charges the monster, or an egg in view, and strikes at its feet.
#include "game/units/Soldier.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_knight_001_Step_0)
{
    trace.Line(1);
    SoldierStep(self, other, kKnight);
}

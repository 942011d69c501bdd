// The lancer: throws lances hard and flat, and may throw from where it stands.
#include "game/units/Soldier.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_lancer_001_Step_0)
{
    trace.Line(1);
    SoldierStep(self, other, kLancer);
}

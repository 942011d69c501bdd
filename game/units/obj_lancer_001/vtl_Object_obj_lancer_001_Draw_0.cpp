// The lancer's skeleton, with what a tester needs to see of it.
#include "game/units/Soldier.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_lancer_001_Draw_0)
{
    trace.Line(1);
    SoldierDraw(self, other, kLancer);
}

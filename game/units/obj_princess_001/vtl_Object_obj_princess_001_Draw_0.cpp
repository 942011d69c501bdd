// The princess wears its name and a pointer above its head.
#include "game/units/Villager.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_princess_001_Draw_0)
{
    trace.Line(1);
    RoyalDraw(self, other, kPrincess);
}

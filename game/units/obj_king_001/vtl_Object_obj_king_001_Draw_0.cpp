// The king wears its name and a pointer above its head.
#include "game/units/Villager.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_king_001_Draw_0)
{
    trace.Line(1);
    RoyalDraw(self, other, kKing);
}

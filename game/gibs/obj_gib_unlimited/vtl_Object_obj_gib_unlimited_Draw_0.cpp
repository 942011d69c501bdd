// The banner drawn in the room, for one not made on the GUI layer.
#include "game/gibs/Gib.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gib_unlimited_Draw_0)
{
    trace.Line(1);
    if (!Get(self, VAR(is_gui)).Truth()) GibDrawBlended(self, other, Get(self, VAR(my_width)));
}

// The banner on the GUI layer, where the power-ups raise it.
#include "game/gibs/Gib.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gib_unlimited_Draw_64)
{
    trace.Line(1);
    if (Get(self, VAR(is_gui)).Truth()) GibDrawBlended(self, other, -1);
}

// The number of the earlier combo counter in the room, for one not made on the GUI layer.
#include "game/gibs/ComboCounter.h"

GAME_EVENT(vtl_Object_OLD_obj_gib_combo_Draw_0)
{
    trace.Line(1);
    ComboCounterDrawRoom(self, other);
}

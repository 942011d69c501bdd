// The number of the earlier combo counter and its multiplier text, on the GUI layer.
#include "game/gibs/ComboCounter.h"

GAME_EVENT(vtl_Object_OLD_obj_gib_combo_Draw_64)
{
    trace.Line(1);
    ComboCounterDrawGui(self, other, true);
}

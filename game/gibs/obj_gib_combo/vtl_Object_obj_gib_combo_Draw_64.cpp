// The number of the combo counter and its multiplier text, on the GUI layer.
#include "game/gibs/ComboCounter.h"

GAME_EVENT(vtl_Object_obj_gib_combo_Draw_64)
{
    trace.Line(1);
    ComboCounterDrawGui(self, other, false);
}

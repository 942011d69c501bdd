// Starts the combo counter; its creator gives it the combo's number, value and multiplier text.
#include "game/gibs/ComboCounter.h"

GAME_EVENT(vtl_Object_obj_gib_combo_Create_0)
{
    trace.Line(1);
    ComboCounterCreate(self, other);
}

// Runs the earlier combo counter from its entry to its pay-out.
#include "game/gibs/ComboCounter.h"

GAME_EVENT(vtl_Object_OLD_obj_gib_combo_Step_0)
{
    trace.Line(1);
    ComboCounterStep(self, other, true);
}

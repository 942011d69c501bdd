// The older health bars, placed per object: the soldiers and spikes get none during a rampage, the buildings
// theirs below the ground line.
#include "game/hud/MeterBars.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_meters_OLD_Draw_0)
{
    trace.Line(1);
    const bool rampaging = GetGlobalReal(VAR(GAMEPLAY_IS_RAMPAGING)) > 0.5;
    const MeterRow* rows = MeterOldRows();
    for (int32_t i = 0; i < 18; ++i)
        if (i >= 7 || !rampaging) MeterRowDraw(self, other, rows[i], false);
}

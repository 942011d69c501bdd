// The older health bars with every bar above its entity, buildings included.
#include "game/hud/MeterBars.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_meters_ABOVE_Draw_0)
{
    trace.Line(1);
    // House, the four soldiers, turret, construction site, catapult, ballista, egg, baby, wall, the royals,
    // barracks, tower, floor spike.
    static const int32_t order[18] = {8, 0, 1, 2, 3, 9, 7, 4, 5, 12, 13, 14, 15, 16, 17, 10, 11, 6};
    const MeterRow* rows = MeterOldRows();
    for (int32_t i : order) MeterRowDraw(self, other, rows[i], true);
}

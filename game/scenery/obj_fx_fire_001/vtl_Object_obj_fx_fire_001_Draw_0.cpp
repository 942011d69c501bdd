// The blob itself is only its flames; in debug mode its last attack box shows. A blob first stepped in a pause is
// shown near the view before its spawn has given it an attack box, and draws none.
#include "game/pickups/DebugBox.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_fx_fire_001_Draw_0)
{
    trace.Line(1);
    if (!GetGlobal(VAR(DEBUG_MODE)).Truth() || !Get(self, VAR(has_spawned)).Truth() ||
        !Get(self, VAR(draw_attack_box)).Truth())
        return;
    DrawDebugBox(self, other, Get(self, VAR(num_attack_x1)), Get(self, VAR(num_attack_y1)),
                 Get(self, VAR(num_attack_x2)), Get(self, VAR(num_attack_y2)), 65280);
}

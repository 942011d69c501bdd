// The clouds drift right, wrap round past the room's right edge, and are drawn near the view.
#include "game/scenery/Parallax.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_bg_cloud_draw_001_Draw_0)
{
    trace.Line(1);
    CloudsDraw(self, other);
}

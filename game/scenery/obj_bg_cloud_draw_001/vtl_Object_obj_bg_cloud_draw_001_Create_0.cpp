// The sky's clouds: fifty, scattered over the room with their own size, sprite, alpha and drift.
#include "game/scenery/Parallax.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_bg_cloud_draw_001_Create_0)
{
    trace.Line(1);
    CloudsCreate(self, other);
}

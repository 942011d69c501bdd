// The clouds take the sprites of the current art size and fade with the rampage.
#include "game/scenery/Parallax.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_bg_cloud_draw_001_Step_0)
{
    trace.Line(1);
    CloudsStep(self, other);
}

// The far row of trees take the sprite of the current art size and fade with the rampage.
#include "game/scenery/Parallax.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_bg_trees_draw_002_Step_0)
{
    trace.Line(1);
    ParallaxStep(self, other, kTrees002);
}

// The far row of trees, scattered once about the layer's x.
#include "game/scenery/Parallax.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_bg_trees_draw_002_Create_0)
{
    trace.Line(1);
    ParallaxCreate(self, other, kTrees002);
}

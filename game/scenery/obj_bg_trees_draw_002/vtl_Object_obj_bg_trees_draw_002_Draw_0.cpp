// The far row of trees: the copies near the view, black while the monster rampages.
#include "game/scenery/Parallax.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_bg_trees_draw_002_Draw_0)
{
    trace.Line(1);
    ParallaxDraw(self, other, kTrees002);
}

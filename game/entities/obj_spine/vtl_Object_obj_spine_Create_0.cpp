// What every skeleton entity starts with for its drawing, its hit flash, pausing and graphics-scale changes.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_spine_Create_0)
{
    trace.Line(1);
    Set(self, VAR(change_graphics_scale), 1);
    Set(self, VAR(draw_image_angle), Get(self, VAR(image_angle)));
    Set(self, VAR(draw_flashing), 0);
    Set(self, VAR(is_hit), 0);
    Set(self, VAR(timer_is_hit), 5);
    trace.Line(2);
    Set(self, VAR(pause_skeleton_animation), "");
    Set(self, VAR(pause_image_index), 0);
    Set(self, VAR(pause_image_speed), 0);
}

// A screen flash over the whole GUI and a margin; it ends in the frame its fade reaches the end alpha.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_camera_Draw_64)
{
    trace.Line(1);
    if (!(GetReal(self, VAR(can_flash)) > 0.5 && GetReal(self, VAR(is_flashing)) > 0.5)) return;
    Call(BUILTIN(draw_set_blend_mode), self, other, {1});
    Call(BUILTIN(draw_set_colour), self, other, {GetReal(self, VAR(flash_color))});
    trace.Line(2);
    const double alpha = GetReal(self, VAR(image_alpha));
    Call(BUILTIN(draw_set_alpha), self, other, {alpha});
    trace.Line(3);
    const double margin = GetGlobalReal(VAR(RULER_TINY));
    Call(BUILTIN(draw_rectangle), self, other,
         {GetGlobalReal(VAR(GUI_LEFT)) - margin, GetGlobalReal(VAR(GUI_TOP)) - margin,
          GetGlobalReal(VAR(GUI_RIGHT)) + margin, GetGlobalReal(VAR(GUI_BOTTOM)) + margin, 0});
    trace.Line(4);
    Call(BUILTIN(draw_set_blend_mode), self, other, {0});
    Call(BUILTIN(draw_set_alpha), self, other, {1});
    trace.Line(5);
    if (Equal(alpha, GetReal(self, VAR(flash_end)))) Set(self, VAR(is_flashing), 0);
}

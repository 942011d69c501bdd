// Dims the stage behind the menus: a dark blue sheet a little larger than the GUI, at the dimming's opacity.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_menus_Draw_64)
{
    trace.Line(1);
    Call(BUILTIN(draw_set_alpha), self, other, {GetGlobal(VAR(GUI_SHADOW_ALPHA))});
    trace.Line(2);
    const Value colour = Call(BUILTIN(make_colour_rgb), self, other, {10, 20, 40});
    Set(self, VAR(COLOR_gui_shadow), colour);
    trace.Line(3);
    const double margin = GetGlobalReal(VAR(RULER_TINY));
    Call(BUILTIN(draw_rectangle_colour), self, other,
         {GetGlobalReal(VAR(GUI_LEFT)) - margin, GetGlobalReal(VAR(GUI_TOP)) - margin,
          GetGlobalReal(VAR(GUI_RIGHT)) + margin, GetGlobalReal(VAR(GUI_BOTTOM)) + margin, colour, colour, colour,
          colour, 0});
    trace.Line(4);
    Call(BUILTIN(draw_set_alpha), self, other, {1});
}

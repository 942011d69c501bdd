// Two green marks at the widget's grid edges and, above it, the grid column and row where it now sits, ready
// to be copied into the screen's builder call. Only a widget that is shown is marked: until its first Step has
// put it on its window it stands at the GUI's corner.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_debug_positioner_Draw_64)
{
    const Value widget = Get(self, VAR(my_parent));
    if (!Call(BUILTIN(instance_exists), self, other, {widget}).Truth() || !GetOn(widget, VAR(visible)).Truth()) return;
    const Value window = GetOn(widget, VAR(my_parent));
    const double tiny = GetGlobalReal(VAR(GUI_RULER_TINY)), large = GetGlobalReal(VAR(GUI_RULER_LARGE));
    const double unit = tiny * 0.65;
    const double x = GetOn(widget, VAR(x)).Real(), y = GetOn(widget, VAR(y)).Real();
    const double left = GetOn(widget, VAR(my_positioning_x)).Real(), top = GetOn(widget, VAR(my_positioning_y)).Real();
    trace.Line(1);
    Call(BUILTIN(draw_set_colour), self, other, {65280});
    trace.Line(2);
    Call(BUILTIN(draw_line), self, other, {left, y - tiny, left, y + tiny});
    trace.Line(3);
    Call(BUILTIN(draw_line), self, other, {x - large, top, left + large, top});
    auto label = [&](double at, double units)
    {
        CallScript(Script::scr_draw_text_exe, self, other,
                   {at, y - GetOn(widget, VAR(my_height)).Real() * 0.3, 1, 2, Call(BUILTIN(string), self, other, {units}),
                    16777215, GetOn(window, VAR(window_alpha)), GetGlobal(VAR(GUI_RULER_FONT_SHADOW)), 0,
                    "FONT_DEFAULT_SMALL", 1, 1, 0, -1});
    };
    trace.Line(4);
    label(x - tiny * 0.5,
          (x - (GetOn(window, VAR(my_x)).Real() + GetOn(window, VAR(my_width)).Real() * 0.5)) / unit);
    trace.Line(5);
    label(x + tiny * 0.5,
          (y - (GetOn(window, VAR(my_y)).Real() + GetOn(window, VAR(my_height)).Real() * 0.5)) / unit);
}

// A statistic's bar in shades of red, only while the platform client runs.
#include "game/Game.h"

using namespace Game;

// Hands the statistic's current and maximum values to the shared meter script, with a background
// and four reds from bright to dark.
GAME_EVENT(vtl_Object_obj_gui_stat_meter_Draw_64)
{
    trace.Line(1);
    if (!CallScript(Script::scr_STEAM_ACTIVE, self, other).Truth()) return;
    trace.Line(2);
    const double x = GetReal(self, VAR(x)), y = GetReal(self, VAR(y));
    // Halves, because x and y mark the bar's centre: a width of 200 at x 500 spans 400 to 600.
    const double hw = GetReal(self, VAR(my_width)) * 0.5, hh = GetReal(self, VAR(my_height)) * 0.5;
    auto rgb = [&](int32_t r, int32_t g, int32_t b) { return Call(BUILTIN(make_colour_rgb), self, other, {r, g, b}); };
    CallScript(Script::scr_draw_meter_exe, self, other,
               {x - hw, y - hh, x + hw, y + hh, Get(self, VAR(stat_value_cur)), Get(self, VAR(stat_value_max)),
                rgb(20, 0, 6), rgb(255, 0, 0), rgb(202, 4, 11), rgb(151, 7, 22), rgb(100, 11, 33)});
}

// A bar meter: a translucent backing, a fill whose colour follows how full it is, and an outline. The
// working values stay on the caller.
#include "game/Game.h"

#include <algorithm>
#include <cmath>

using namespace Game;

GAME_SCRIPT(scr_draw_meter_exe)
{
    trace.Line(1);
    Set(self, VAR(num_meter_x), std::ceil(arg(0).Real()));
    Set(self, VAR(num_meter_y), std::ceil(arg(1).Real()));
    Set(self, VAR(num_meter_x2), std::ceil(arg(2).Real()));
    Set(self, VAR(num_meter_y2), std::ceil(arg(3).Real()));
    Set(self, VAR(num_meter_current), arg(4));
    Set(self, VAR(num_meter_max), arg(5));
    Set(self, VAR(color_meter_background), arg(6));
    Set(self, VAR(color_meter_max), arg(7));
    Set(self, VAR(color_meter_full), arg(8));
    Set(self, VAR(color_meter_half), arg(9));
    Set(self, VAR(color_meter_low), arg(10));
    const double x = GetReal(self, VAR(num_meter_x)), y = GetReal(self, VAR(num_meter_y));
    const double x2 = GetReal(self, VAR(num_meter_x2)), y2 = GetReal(self, VAR(num_meter_y2));
    const double current = GetReal(self, VAR(num_meter_current)), max = GetReal(self, VAR(num_meter_max));
    Set(self, VAR(num_meter_width), std::fabs(x2 - x));
    Set(self, VAR(num_meter_current_width), current * (GetReal(self, VAR(num_meter_width)) / max));
    Set(self, VAR(num_meter_current_percent), current / max * 100);
    trace.Line(2);
    const double pixel = GetGlobalReal(VAR(RULER_PIXEL));
    Call(BUILTIN(draw_set_alpha), self, other, {0.75});
    Call(BUILTIN(draw_set_colour), self, other, {Get(self, VAR(color_meter_background))});
    Call(BUILTIN(draw_rectangle), self, other, {x - pixel, y - pixel, x2 + pixel, y2 + pixel, 0});
    Call(BUILTIN(draw_set_alpha), self, other, {1});
    trace.Line(3);
    const double percent = GetReal(self, VAR(num_meter_current_percent));
    if (!Greater(percent, 20)) Call(BUILTIN(draw_set_colour), self, other, {Get(self, VAR(color_meter_low))});
    if (Greater(percent, 20) && !Greater(percent, 50))
        Call(BUILTIN(draw_set_colour), self, other, {Get(self, VAR(color_meter_half))});
    if (Greater(percent, 50) && Less(percent, 100))
        Call(BUILTIN(draw_set_colour), self, other, {Get(self, VAR(color_meter_full))});
    if (Equal(percent, 100)) Call(BUILTIN(draw_set_colour), self, other, {Get(self, VAR(color_meter_max))});
    trace.Line(4);
    // A meter without a range has no fill to show: its width is not a number. A value or range below zero fills
    // nothing, as a value of 0 does, rather than running left out of the frame.
    const double fill = GetReal(self, VAR(num_meter_current_width));
    if (std::isfinite(fill)) Call(BUILTIN(draw_rectangle), self, other, {x, y, x + std::max(fill, 0.0), y2, 0});
    Call(BUILTIN(draw_rectangle), self, other, {x, y, x2, y2, 1});
    Call(BUILTIN(draw_set_alpha), self, other, {1});
    return result;
}

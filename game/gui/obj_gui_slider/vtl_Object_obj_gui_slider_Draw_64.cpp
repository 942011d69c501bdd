// The red track with its scale (minimum, middle, maximum) above, the knob at the value and the value below
// it; focused, it lifts over a dark red band with a ring around the knob. Everything fades with the window.
#include "game/gui/GuiWidget.h"

using namespace Game;

// Paints from back to front: focus band, track, scale labels, knob, then the value. The lift comes
// first because the later coordinates are read from the moved position. Shapes take their opacity
// from the shared draw alpha, set before each group, while labels receive the window's alpha
// directly.
GAME_EVENT(vtl_Object_obj_gui_slider_Draw_64)
{
    const double a = GetOn(Get(self, VAR(my_parent)), VAR(window_alpha)).Real();
    const double ruler = GetGlobalReal(VAR(GUI_RULER_TINY)), shadow = GetGlobalReal(VAR(GUI_RULER_FONT_SHADOW));
    auto round = [&](double v) { return Call(BUILTIN(round), self, other, {v}); };
    auto alpha = [&](double v) { Call(BUILTIN(draw_set_alpha), self, other, {v}); };
    auto colour = [&](const Value& c) { Call(BUILTIN(draw_set_colour), self, other, {c}); };
    auto rectangle = [&](double x1, double y1, double x2, double y2, const Value& c)
    { Call(BUILTIN(draw_rectangle_colour), self, other, {round(x1), round(y1), round(x2), round(y2), c, c, c, c, 0}); };
    // Labels are centred on x; a valign of 2 sets them above the given y and 0 hangs them below
    // it.
    auto text = [&](double x, double y, int32_t valign, const Value& what, const Value& c)
    {
        CallScript(Script::scr_draw_text_exe, self, other,
                   {round(x), round(y), 1, valign, what, c, a, shadow, GetGlobal(VAR(FONT_COLOR_OUTLINE)),
                    "FONT_DEFAULT_SMALL", 1, 1, 0, -1});
    };
    const bool active = GetReal(self, VAR(is_active)) > 0.5;
    trace.Line(1);
    if (active)
    {
        // The lift is written back to the instance, so it would add up from draw to draw unless
        // the position is set anew in between.
        Set(self, VAR(x), GetReal(self, VAR(x)) - shadow);
        Set(self, VAR(y), GetReal(self, VAR(y)) - shadow);
    }
    const double x = GetReal(self, VAR(x)), y = GetReal(self, VAR(y));
    const double w = GetReal(self, VAR(my_width)), h = GetReal(self, VAR(my_height));
    const double low = GetReal(self, VAR(my_value_min)), high = GetReal(self, VAR(my_value_max));
    const double span = high - low;
    if (active)
    {
        alpha(a);
        const Value band = Call(BUILTIN(make_colour_rgb), self, other, {145, 2, 31});
        Set(self, VAR(my_color_bg), band);
        rectangle(x - w * 0.5 - ruler * 0.25, y - h * 0.5 - ruler * 0.25, x + w * 0.5 + ruler * 0.25,
                  y + h * 0.5 + ruler * 0.25, band);
        alpha(a);
    }
    trace.Line(2);
    alpha(a * 0.75);
    // GameMaker colours keep red in the low byte, so 255 is pure red and the 65535 used further
    // down is yellow.
    Set(self, VAR(my_color_bg), 255);
    rectangle(x - w * 0.5, y - h * 0.5, x + w * 0.5, y + h * 0.5, 255);
    trace.Line(3);
    // Measured from zero, not from the minimum, and it needs a maximum that differs from the
    // minimum. With a width of 200, a range of 50 to 150 and a value of 75, this gives 150.
    const double percentWidth = GetReal(self, VAR(my_value)) * (w / span);
    Set(self, VAR(my_percent_width), percentWidth);
    trace.Line(4);
    const Value scaleColour = Get(self, VAR(my_color_font));
    text(x - w * 0.5, y - ruler * 0.25, 2, Get(self, VAR(my_value_min)), scaleColour);
    // A range of 0 to 100 reads 50 here; one that starts below zero gets no middle label.
    if (GuiAtLeast(low, 0)) text(x, y - ruler * 0.25, 2, round(high * 0.5), scaleColour);
    text(x + w * 0.5, y - ruler * 0.3, 2, Get(self, VAR(my_value_max)), scaleColour);
    trace.Line(5);
    // Taking off the minimum's share puts the minimum at the left edge: in the same example x -
    // 100 + 150 - 100 is x - 50, a quarter of the way along.
    const double knob = x - w * 0.5 + percentWidth - (w / span) * low;
    auto circle = [&](double radius, bool outline)
    { Call(BUILTIN(draw_circle), self, other, {knob, y, ruler * radius, outline ? 1 : 0}); };
    colour(Get(self, VAR(my_color_border)));
    alpha(a);
    circle(0.16, true);
    colour(Get(self, VAR(my_color_border)));
    circle(0.13, false);
    trace.Line(6);
    // Rounded for display only; my_value itself stays as it is.
    const Value shown = round(GetReal(self, VAR(my_value)));
    if (active)
    {
        colour(scaleColour);
        circle(0.25, true);
        text(knob, y + ruler * 0.25, 0, shown, 65535);
    }
    else
        text(knob, y + ruler * 0.25, 0, shown, 255);
    trace.Line(7);
    alpha(1);
}

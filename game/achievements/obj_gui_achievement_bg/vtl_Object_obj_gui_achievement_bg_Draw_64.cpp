// A dark backing, a red glow added over it and two thin yellow edges, across the whole GUI width.
#include "game/Game.h"

using namespace Game;

// The layers depend on their order: black first, then the red added on top, then the edges while
// blending is still additive. Reversed, the black would cover the glow.
GAME_EVENT(vtl_Object_obj_gui_achievement_bg_Draw_64)
{
    // The top edge stays put while the band breathes; a change of my_height moves only the bottom.
    const double top = GetReal(self, VAR(y)) + GetReal(self, VAR(y_mod));
    const double bottom = top + GetReal(self, VAR(my_height));
    const double small = GetGlobalReal(VAR(RULER_SMALL));
    // Running one RULER_SMALL past each side keeps the ends of the band and its edges out of
    // sight.
    const double left = GetGlobalReal(VAR(GUI_LEFT)) - small;
    const double right = GetGlobalReal(VAR(GUI_RIGHT)) + small;
    const double alpha = GetReal(self, VAR(image_alpha));
    trace.Line(1);
    const Value background = Call(BUILTIN(make_colour_rgb), self, other, {120, 0, 0});
    const Value outline = Call(BUILTIN(make_colour_rgb), self, other, {255, 255, 0});
    Set(self, VAR(color_bg), background);
    Set(self, VAR(color_outline), outline);
    trace.Line(2);
    Call(BUILTIN(draw_set_blend_mode), self, other, {0});
    // Even at full alpha the backing is 0.9 opaque, so a little of the scene shows through.
    Call(BUILTIN(draw_set_alpha), self, other, {alpha * 0.9});
    // The four zeros before the last are black corners; the final 0 asks for a filled rectangle
    // rather than an outline.
    Call(BUILTIN(draw_rectangle_colour), self, other, {left, top, right, bottom, 0, 0, 0, 0, 0});
    trace.Line(3);
    const double bg = GetReal(self, VAR(color_bg));
    Call(BUILTIN(draw_set_blend_mode), self, other, {1});
    Call(BUILTIN(draw_set_alpha), self, other, {alpha});
    Call(BUILTIN(draw_rectangle_colour), self, other, {left, top, right, bottom, bg, bg, bg, bg, 0});
    trace.Line(4);
    const double edge = GetReal(self, VAR(color_outline));
    const double width = 0.035 * GetGlobalReal(VAR(RULER_TINY));
    Call(BUILTIN(draw_set_alpha), self, other, {alpha});
    Call(BUILTIN(draw_line_width_colour), self, other, {left, top, right, top, width, edge, edge});
    Call(BUILTIN(draw_line_width_colour), self, other, {left, bottom, right, bottom, width, edge, edge});
    trace.Line(5);
    // Normal blending is put back because the mode carries over to later drawing.
    Call(BUILTIN(draw_set_blend_mode), self, other, {0});
}

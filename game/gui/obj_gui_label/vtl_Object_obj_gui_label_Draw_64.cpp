// The label's optional background, fitted to a left- and top-aligned text, and its text faded with the
// window; the styles without a background colour outline the text instead.
#include "game/Game.h"

using namespace Game;

// Two independent passes run in order, each behind its own flag: has_background gates the
// rectangle, show_text the text. Both take their opacity from the parent's window_alpha, the
// rectangle through the shared draw alpha and the text as an argument to its script.
GAME_EVENT(vtl_Object_obj_gui_label_Draw_64)
{
    const double windowAlpha = GetOn(Get(self, VAR(my_parent)), VAR(window_alpha)).Real();
    const double x = GetReal(self, VAR(x)), y = GetReal(self, VAR(y));
    auto round = [&](double v) { return Call(BUILTIN(round), self, other, {v}).Real(); };
    const Value background = Get(self, VAR(my_color_bg));
    trace.Line(1);
    if (GetReal(self, VAR(has_background)) > 0.5)
    {
        // The two opacities multiply: 0.8 in a window at 0.5 draws at 0.4.
        Call(BUILTIN(draw_set_alpha), self, other, {GetReal(self, VAR(my_alpha_bg)) * windowAlpha});
        // Only the left edge is pushed out, by 0.13 of the ruler, which keeps left-aligned glyphs
        // off the border.
        Call(BUILTIN(draw_rectangle_colour), self, other,
             {round(x - GetGlobalReal(VAR(GUI_RULER_TINY)) * 0.13), round(y), round(x + GetReal(self, VAR(my_width))),
              round(y + GetReal(self, VAR(my_height))), background, background, background, background, 0});
    }
    trace.Line(2);
    if (GetReal(self, VAR(show_text)) > 0.5)
    {
        // A my_color_bg of -9999 stands for no colour and is what turns the outline on.
        const double outline = Equal(background.Real(), -9999) ? 1 : 0;
        CallScript(Script::scr_draw_text_exe, self, other,
                   {round(x), round(y) + GetReal(self, VAR(text_y_offset)), Get(self, VAR(font_halign)),
                    Get(self, VAR(font_valign)), Get(self, VAR(my_text)), Get(self, VAR(my_color_font)), windowAlpha,
                    outline, GetGlobal(VAR(FONT_COLOR_OUTLINE)), Get(self, VAR(my_font)), Get(self, VAR(image_xscale)),
                    Get(self, VAR(image_yscale)), 0, Get(self, VAR(my_width))});
    }
    trace.Line(3);
    // Draw alpha outlasts this event, so it goes back to 1 for whatever draws next.
    Call(BUILTIN(draw_set_alpha), self, other, {1});
}

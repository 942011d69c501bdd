// The button's box in additive layers (raised when focused, sunk when pressed) and its caption, all faded
// with the window.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_button_Draw_64)
{
    const Value parent = Get(self, VAR(my_parent));
    const double windowAlpha = GetOn(parent, VAR(window_alpha)).Real();
    const double a = windowAlpha * GetReal(self, VAR(default_alpha_mod));
    const double shadow = GetGlobalReal(VAR(GUI_RULER_FONT_SHADOW));
    const double halfWidth = GetReal(self, VAR(my_width)) * 0.5, halfHeight = GetReal(self, VAR(my_height)) * 0.5;
    auto round = [&](double v) { return Call(BUILTIN(round), self, other, {v}); };
    auto alpha = [&](double v) { Call(BUILTIN(draw_set_alpha), self, other, {v}); };
    auto box = [&](const Value& colour)
    {
        const double x = GetReal(self, VAR(x)), y = GetReal(self, VAR(y));
        Call(BUILTIN(draw_rectangle_colour), self, other,
             {round(x - halfWidth), round(y - halfHeight), round(x + halfWidth), round(y + halfHeight), colour, colour,
              colour, colour, 0});
    };
    // The shift stays in x and y until the next Step puts the button back beside its window.
    auto shift = [&](double by)
    {
        Set(self, VAR(x), GetReal(self, VAR(x)) + by);
        Set(self, VAR(y), GetReal(self, VAR(y)) + by);
    };
    const Value background = Get(self, VAR(my_color_bg)), highlight = Get(self, VAR(my_color_border_highlight));
    trace.Line(1);
    Call(BUILTIN(draw_set_blend_mode), self, other, {1});
    trace.Line(2);
    alpha(GetReal(self, VAR(my_alpha_bg)) * a);
    box(background);
    trace.Line(3);
    alpha(a);
    trace.Line(4);
    const bool focused = GetReal(self, VAR(is_hover)) > 0.5 || GetReal(self, VAR(is_active)) > 0.5;
    if (GetReal(self, VAR(is_selected)) > 0.5)
    {
        shift(shadow);
        alpha(0.5 * a);
        box(background);
        alpha(0.75 * a);
        box(highlight);
        alpha(a);
    }
    else if (focused)
    {
        shift(-shadow);
        alpha(0.25 * a);
        box(background);
        alpha(0.5 * a);
        box(highlight);
        alpha(a);
    }
    trace.Line(5);
    Call(BUILTIN(draw_set_blend_mode), self, other, {0});
    trace.Line(6);
    Value colour = highlight;
    double textAlpha = windowAlpha, outline = shadow;
    Value outlineColour = GetGlobal(VAR(FONT_COLOR_OUTLINE));
    const bool green = Equal(GetReal(self, VAR(my_color_border)), 65280);
    // A button put out of use while it stays pressed is the one that waits for an answer (the controls page
    // asking for a key): its caption is the prompt or the refusal, and faded in the font colour, which is the
    // colour of its lit box, it could not be read. It keeps a focused button's caption; the others fade.
    const bool waiting = GetReal(self, VAR(is_deactivated)) > 0.5 && GetReal(self, VAR(is_active)) > 0.5;
    if (waiting)
        colour = green ? 16777215 : 65535;
    else if (GetReal(self, VAR(is_locked)) > 0.5 || GetReal(self, VAR(is_deactivated)) > 0.5)
    {
        colour = Get(self, VAR(my_color_font));
        textAlpha = windowAlpha * 0.25;
        outline = 0;
        outlineColour = 0;
    }
    else if (green)
        colour = focused ? 16777215 : 65280;
    else if (focused)
        colour = 65535;
    CallScript(Script::scr_draw_text_exe, self, other,
               {round(GetReal(self, VAR(x))), round(GetReal(self, VAR(y))), Get(self, VAR(default_fa_halign)),
                Get(self, VAR(default_fa_valign)), Get(self, VAR(my_text)), colour, textAlpha, outline, outlineColour,
                Get(self, VAR(my_font)), 1, 1, 0, -1});
    trace.Line(7);
    alpha(1);
}

// Creates a floating text of the given object and fills in its text, font, box, colours and blend mode.
// The gib's Create runs before any of these are set, at (0, 0) and with the object's own scale.
#include "game/gibs/GibCreate.h"

using namespace Game;

GAME_SCRIPT(scr_create_gib_text)
{
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    trace.Line(1);
    const Value child = CreateGib(self, other, argumentCount, arguments, [&] {
        trace.Line(2);
        Set(self, VAR(my_text), Call(BUILTIN(string), self, other, {arg(7)}));
        Set(self, VAR(my_font), arg(8));
        // The box is measured in the font the text is drawn in.
        Call(BUILTIN(draw_set_font), self, other,
             {CallScript(Script::scr_font_scale, self, other, {Get(self, VAR(my_font))})});
        trace.Line(3);
        Set(self, VAR(my_halign), arg(9));
        Set(self, VAR(my_valign), arg(10));
        Set(self, VAR(my_width), arg(11));
        Set(self, VAR(my_height), arg(12));
        if (Equal(GetReal(self, VAR(my_width)), -1))
            Set(self, VAR(my_width),
                Call(BUILTIN(string_width), self, other, {Get(self, VAR(my_text))}).Real() + 0.1 * tiny);
        if (Equal(GetReal(self, VAR(my_height)), -1))
            Set(self, VAR(my_height),
                Call(BUILTIN(string_height), self, other, {Get(self, VAR(my_text))}).Real() + 0.1 * tiny);
        trace.Line(4);
        Set(self, VAR(my_color_font), arg(13));
        Set(self, VAR(my_color_font_outline), arg(14));
        Set(self, VAR(my_blend_mode), arg(15));
    });
    trace.Line(5);
    Set(self, VAR(my_font), 999);
    return Return(result, child);
}

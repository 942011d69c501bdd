// Stand-in for the font and text built-ins until the font module lands: the names hold their places in the
// table, measuring answers 0 and drawing draws nothing.
#include "Files/Function/Function_Graphics.h"
#include "Files/Function/Function_Graphics_Args.h"

using namespace GraphicsArgs;

namespace
{

// Leaves the result untouched, so a script that uses the value of a drawing call sees whatever the
// caller put there.
GRAPHICS_BUILTIN(F_TextNothing) {}
// One body serves the plain and the ext measures, since it reads no argument: a string of any
// length is 0 wide and 0 high.
GRAPHICS_BUILTIN(F_TextMeasure) { SetReal(result, 0.0); }

} // namespace

// These two stand outside the unnamed namespace because GraphicsFunctions_AddTextures registers
// them by name from another source file.
GRAPHICS_BUILTIN(F_FontGetTexture) {}
GRAPHICS_BUILTIN(F_FontGetUvs) {}

void Draw_SetFont(int32_t) {}
void Draw_SetHAlign(int32_t) {}
void Draw_SetVAlign(int32_t) {}

void GraphicsFunctions_AddText()
{
    Function_Add("draw_set_font", F_TextNothing, 1, false);
    Function_Add("draw_set_halign", F_TextNothing, 1, false);
    Function_Add("draw_set_valign", F_TextNothing, 1, false);
    Function_Add("string_width", F_TextMeasure, 1, false);
    Function_Add("string_height", F_TextMeasure, 1, false);
    Function_Add("string_width_ext", F_TextMeasure, 3, false);
    Function_Add("string_height_ext", F_TextMeasure, 3, false);
    Function_Add("draw_text", F_TextNothing, 3, false);
    Function_Add("draw_text_ext", F_TextNothing, 5, false);
    Function_Add("draw_text_transformed", F_TextNothing, 6, true);
    Function_Add("draw_text_ext_transformed", F_TextNothing, 8, true);
    // Both spellings of colour are registered with the same body and count, here and for the three
    // pairs below, so a script may use either.
    Function_Add("draw_text_color", F_TextNothing, 8, true);
    Function_Add("draw_text_colour", F_TextNothing, 8, true);
    Function_Add("draw_text_ext_color", F_TextNothing, 10, true);
    Function_Add("draw_text_ext_colour", F_TextNothing, 10, true);
    Function_Add("draw_text_transformed_color", F_TextNothing, 11, true);
    Function_Add("draw_text_transformed_colour", F_TextNothing, 11, true);
    Function_Add("draw_text_ext_transformed_color", F_TextNothing, 13, true);
    Function_Add("draw_text_ext_transformed_colour", F_TextNothing, 13, true);
}

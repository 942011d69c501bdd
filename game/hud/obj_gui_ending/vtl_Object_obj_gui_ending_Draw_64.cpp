// The dark blue box with a glow, the story so far, the bobbing pointer and the box's bright edges.
#include "game/Game.h"

using namespace Game;

// Paints the banner from back to front: two fills of the same rectangle, the text, the pointer,
// then the top and bottom edges. Position, scale and alpha are read anew each time, so the tweens
// started by the Create and Step events open, close and fade the box without any code here. Blend
// mode and alpha are global drawing state, so they are set before each layer that depends on them.
GAME_EVENT(vtl_Object_obj_gui_ending_Draw_64)
{
    const double alpha = GetReal(self, VAR(image_alpha));
    const double x = GetReal(self, VAR(x)), y = GetReal(self, VAR(y));
    const double xs = GetReal(self, VAR(image_xscale)), ys = GetReal(self, VAR(image_yscale));
    // With y1 at -1.2 * RULER_MEDIUM and ys at 0.5, the top lies 0.6 * RULER_MEDIUM above y.
    const double left = x + GetReal(self, VAR(x1)) * xs, top = y + GetReal(self, VAR(y1)) * ys;
    const double right = x + GetReal(self, VAR(x2)) * xs, bottom = y + GetReal(self, VAR(y2)) * ys;
    const Value box = Get(self, VAR(color_bg));
    auto rectangle = [&]
    { Call(BUILTIN(draw_rectangle_colour), self, other, {left, top, right, bottom, box, box, box, box, 0}); };
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    trace.Line(1);
    Call(BUILTIN(draw_set_blend_mode), self, other, {0});
    Call(BUILTIN(draw_set_alpha), self, other, {alpha * 0.8});
    trace.Line(2);
    rectangle();
    trace.Line(3);
    // Mode 1 adds colour to what is there, so the second fill brightens the first instead of
    // covering it.
    Call(BUILTIN(draw_set_blend_mode), self, other, {1});
    Call(BUILTIN(draw_set_alpha), self, other, {alpha * 0.5});
    rectangle();
    trace.Line(4);
    const Value text = Get(self, VAR(my_text));
    if (!StateIs(text, ""))
    {
        const double scale = GetReal(self, VAR(my_font_scale));
        const double guiLeft = GetGlobalReal(VAR(GUI_LEFT)), guiRight = GetGlobalReal(VAR(GUI_RIGHT));
        // The wrap width is divided by the scale because the text is drawn scaled: a GUI 1000 wide
        // at scale 0.8 gives 1187.5, which is 950 as drawn.
        CallScript(Script::scr_draw_text_exe, self, other,
                   {Call(BUILTIN(round), self, other, {guiLeft + 0.15 * tiny}),
                    Call(BUILTIN(round), self, other, {y - 1.16 * GetGlobalReal(VAR(RULER_MEDIUM))}), 0, 0, text,
                    Get(self, VAR(my_font_color)), 1, 1, 0, "FONT_DEFAULT_MEDIUM", scale, scale, 0,
                    (guiRight - guiLeft) * 0.95 / scale});
    }
    trace.Line(5);
    if (GetReal(self, VAR(more_text)) > 0.5)
        Call(BUILTIN(draw_sprite_ext), self, other,
             {Sprite::spr_pointer_king_001, 1, GetGlobalReal(VAR(GUI_RIGHT)) - 0.3 * tiny,
              GetGlobalReal(VAR(GUI_BOTTOM)) - 1.075 * tiny + GetReal(self, VAR(more_text_y)), 0.75, 0.75, 0, 16777215,
              1});
    trace.Line(6);
    // Ends the additive mode, so the edges cover the glow and later drawing starts from normal
    // blending.
    Call(BUILTIN(draw_set_blend_mode), self, other, {0});
    Call(BUILTIN(draw_set_alpha), self, other, {alpha});
    trace.Line(7);
    const Value edge = Get(self, VAR(color_outline));
    // With ys at 0 both edges fall on y, and the closed box is a single line.
    Call(BUILTIN(draw_line_width_colour), self, other, {left, top, right, top, 0.1 * tiny, edge, edge});
    Call(BUILTIN(draw_line_width_colour), self, other, {left, bottom, right, bottom, 0.1 * tiny, edge, edge});
}

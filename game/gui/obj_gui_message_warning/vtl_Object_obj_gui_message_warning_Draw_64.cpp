// The two lines, additive, dimmed while the stage is paused.
#include "game/Game.h"

using namespace Game;

// Both lines pass through one lambda that varies only offset, text, colour and font. Scale, angle,
// opacity and base position come from the instance, so the lines move and pulse together.
GAME_EVENT(vtl_Object_obj_gui_message_warning_Draw_64)
{
    trace.Line(1);
    Call(BUILTIN(draw_set_blend_mode), self, other, {1});
    trace.Line(2);
    // Paused, an image_alpha of 0.8 draws at 0.12.
    const double alpha =
        GetReal(self, VAR(image_alpha)) * (GetGlobalReal(VAR(PAUSE_GAMEPLAY)) > 0.5 ? 0.15 : 1);
    const double x = GetReal(self, VAR(x)), y = GetReal(self, VAR(y));
    auto line = [&](const VariableSlotRecord& dx, const VariableSlotRecord& dy, const VariableSlotRecord& text,
                    const VariableSlotRecord& colour, const char* font)
    {
        // The stored x1, y1, x2 and y2 are offsets added to the instance's position before
        // rounding, so moving the instance carries both lines.
        CallScript(Script::scr_draw_text_exe, self, other,
                   {Call(BUILTIN(round), self, other, {x + GetReal(self, dx)}),
                    Call(BUILTIN(round), self, other, {y + GetReal(self, dy)}), 1, 1, Get(self, text),
                    Get(self, colour), alpha, 0, 0, font, Get(self, VAR(image_xscale)), Get(self, VAR(image_yscale)),
                    Get(self, VAR(image_angle)), -1});
    };
    trace.Line(3);
    line(VAR(x1), VAR(y1), VAR(my_text1), VAR(my_color1), "FONT_DEFAULT_LARGE");
    trace.Line(4);
    line(VAR(x2), VAR(y2), VAR(my_text2), VAR(my_color2), "FONT_DEFAULT_MEDIUM");
    trace.Line(5);
    // Blend mode is shared draw state; left additive, it would brighten later drawing.
    Call(BUILTIN(draw_set_blend_mode), self, other, {0});
}

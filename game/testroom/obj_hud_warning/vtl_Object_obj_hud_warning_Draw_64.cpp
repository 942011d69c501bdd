// The warning's text, centred on its position and added onto what lies beneath.
#include "game/Game.h"

using namespace Game;

// Draws the text with its stored colour and `image_alpha`, so the fade follows that variable. The
// blend mode applies to all later drawing, so it is put back to normal afterwards; the alignment
// stays as set.
GAME_EVENT(vtl_Object_obj_hud_warning_Draw_64)
{
    trace.Line(1);
    constexpr int32_t kCentre = 1, kMiddle = 1, kAdd = 1, kNormal = 0;
    Call(BUILTIN(draw_set_halign), self, other, {kCentre});
    Call(BUILTIN(draw_set_valign), self, other, {kMiddle});
    Call(BUILTIN(draw_set_blend_mode), self, other, {kAdd});
    const Value colour = Get(self, VAR(my_color));
    Call(BUILTIN(draw_text_colour), self, other,
         {Get(self, VAR(x)), Get(self, VAR(y)), Get(self, VAR(my_text)), colour, colour, colour, colour,
          Get(self, VAR(image_alpha))});
    Call(BUILTIN(draw_set_blend_mode), self, other, {kNormal});
}

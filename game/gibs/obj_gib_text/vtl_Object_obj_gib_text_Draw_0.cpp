// A floating text in the room; one that asks for it turns black while the monster rampages.
#include "game/gibs/Gib.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gib_text_Draw_0)
{
    trace.Line(1);
    if (Get(self, VAR(is_gui)).Truth()) return;
    Call(BUILTIN(draw_set_blend_mode), self, other, {Get(self, VAR(my_blend_mode))});
    const bool black = Get(self, VAR(turns_black)).Truth() && GetGlobal(VAR(GAMEPLAY_IS_RAMPAGING)).Truth();
    GibDrawText(self, other, Get(self, VAR(my_text)), black ? Value(0) : Get(self, VAR(my_color_font)),
                GetGlobal(VAR(GUI_RULER_FONT_SHADOW)), Get(self, VAR(my_width)));
    Call(BUILTIN(draw_set_blend_mode), self, other, {0});
}

// A floating text on the GUI layer, once its mode has started. Warnings turn plain white while the monster
// rampages; a fading text is always drawn additively.
#include "game/gibs/Gib.h"

#include <cstring>

using namespace Game;

GAME_EVENT(vtl_Object_obj_gib_text_Draw_64)
{
    trace.Line(1);
    if (!Get(self, VAR(is_gui)).Truth() || !Get(self, VAR(has_spawned)).Truth()) return;
    const char* state = Get(self, VAR(fsm_state)).Text();
    const bool warning =
        (state != nullptr && std::strstr(state, "WARNING") != nullptr) || StateIs(self, VAR(last_fsm), "WARNING");
    if (warning && GetGlobal(VAR(GAMEPLAY_IS_RAMPAGING)).Truth())
    {
        GibDrawText(self, other, Get(self, VAR(my_text)), 16777215, 0, -1);
        return;
    }
    trace.Line(2);
    Call(BUILTIN(draw_set_blend_mode), self, other, {Get(self, VAR(my_blend_mode))});
    if (Less(GetReal(self, VAR(image_alpha)), 1)) Call(BUILTIN(draw_set_blend_mode), self, other, {1});
    GibDrawText(self, other, Get(self, VAR(my_text)), Get(self, VAR(my_color_font)),
                GetGlobal(VAR(GUI_RULER_FONT_SHADOW)), -1);
    Call(BUILTIN(draw_set_blend_mode), self, other, {0});
}

// The measured frame rate at the right edge of the screen.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_main_Draw_64)
{
    trace.Line(1);
    // The warnings leave the alignment centred both ways; the read-out stays inside the screen and hangs from
    // its line whatever was drawn before, so it does not jump up by half its height while a warning shows.
    constexpr int32_t kRight = 2, kTop = 0;
    Call(BUILTIN(draw_set_halign), self, other, {kRight});
    Call(BUILTIN(draw_set_valign), self, other, {kTop});
    Call(BUILTIN(draw_text), self, other,
         {GetGlobal(VAR(GUI_RIGHT)), GetGlobalReal(VAR(GUI_TOP)) + GetGlobalReal(VAR(RULER_TINY)),
          Get(self, VAR(realFPS))});
}

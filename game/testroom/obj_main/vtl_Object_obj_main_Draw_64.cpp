// The measured frame rate at the right edge of the screen.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_main_Draw_64)
{
    trace.Line(1);
    // The warnings leave the alignment centred; the read-out stays inside the screen whatever was drawn before.
    constexpr int32_t kRight = 2;
    Call(BUILTIN(draw_set_halign), self, other, {kRight});
    Call(BUILTIN(draw_text), self, other,
         {GetGlobal(VAR(GUI_RIGHT)), GetGlobalReal(VAR(GUI_TOP)) + GetGlobalReal(VAR(RULER_TINY)),
          Get(self, VAR(realFPS))});
}

// The meat is drawn twice over (once through the tinting script, once plain) and flashes white between its
// pick-up and the start of its fade; in the rampage look only the black copy shows.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_meat_001_Draw_0)
{
    trace.Line(1);
    CallScript(Script::scr_draw_sprite, self, other);
    trace.Line(2);
    if (!Equal(GetReal(self, VAR(has_spawned)), 1) || GetGlobal(VAR(GAMEPLAY_IS_RAMPAGING)).Truth()) return;
    Call(BUILTIN(draw_self), self, other);
    if (StateIs(self, VAR(fsm_state), "DIE [EXE]") && Equal(GetReal(self, VAR(image_alpha)), 1))
    {
        Call(BUILTIN(draw_set_blend_mode), self, other, {1});
        Call(BUILTIN(draw_self), self, other);
        Call(BUILTIN(draw_set_blend_mode), self, other, {0});
    }
}

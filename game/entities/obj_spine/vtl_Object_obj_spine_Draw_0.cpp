// Draws a skeleton entity on whole pixels. The rounding stays: the next step moves on from the rounded place.
#include "game/Game.h"

#include <cmath>

using namespace Game;

GAME_EVENT(vtl_Object_obj_spine_Draw_0)
{
    trace.Line(1);
    Set(self, VAR(x), std::nearbyint(GetReal(self, VAR(x))));
    Set(self, VAR(y), std::nearbyint(GetReal(self, VAR(y))));
    trace.Line(2);
    Call(BUILTIN(draw_set_blend_mode), self, other, {0});
    CallScript(Script::scr_draw_spine, self, other);
}

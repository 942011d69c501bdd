// A sprite gib made on the GUI layer.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gib_object_Draw_64)
{
    trace.Line(1);
    if (!Get(self, VAR(is_gui)).Truth()) return;
    Call(BUILTIN(draw_set_blend_mode), self, other, {Get(self, VAR(my_blend_mode))});
    Call(BUILTIN(draw_self), self, other);
    Call(BUILTIN(draw_set_blend_mode), self, other, {0});
}

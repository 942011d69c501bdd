// The baby's skeleton, and in debug mode the box of its last attack.
#include "game/monster/Baby.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_baby_001_Draw_0)
{
    trace.Line(1);
    Call(BUILTIN(event_inherited), self, other);
    // A baby first stepped in a pause is shown before its spawn has given it an attack box, and draws none.
    if (!GetGlobal(VAR(DEBUG_MODE)).Truth() || !BabyOn(self, VAR(has_spawned)) || !BabyOn(self, VAR(draw_attack_box)))
        return;
    trace.Line(2);
    const Value x1 = Get(self, VAR(num_attack_x1)), y1 = Get(self, VAR(num_attack_y1));
    const Value x2 = Get(self, VAR(num_attack_x2)), y2 = Get(self, VAR(num_attack_y2));
    Call(BUILTIN(draw_set_blend_mode), self, other, {1});
    Call(BUILTIN(draw_set_alpha), self, other, {0.25});
    Call(BUILTIN(draw_set_colour), self, other, {255});
    Call(BUILTIN(draw_rectangle), self, other, {x1, y1, x2, y2, 0});
    Call(BUILTIN(draw_set_alpha), self, other, {1});
    Call(BUILTIN(draw_set_colour), self, other, {255});
    Call(BUILTIN(draw_rectangle), self, other, {x1, y1, x2, y2, 1});
    Call(BUILTIN(draw_set_blend_mode), self, other, {0});
}

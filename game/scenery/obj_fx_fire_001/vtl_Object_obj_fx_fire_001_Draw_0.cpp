// The blob itself is only its flames; in debug mode its last attack box shows.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_fx_fire_001_Draw_0)
{
    StackTraceScope trace("vtl_Object_obj_fx_fire_001_Draw_0");
    trace.Line(1);
    if (!GetGlobal(VAR(DEBUG_MODE)).Truth() || !Get(self, VAR(draw_attack_box)).Truth()) return;
    const Value box[] = {Get(self, VAR(num_attack_x1)), Get(self, VAR(num_attack_y1)), Get(self, VAR(num_attack_x2)),
                         Get(self, VAR(num_attack_y2))};
    Call(BUILTIN(draw_set_blend_mode), self, other, {1});
    Call(BUILTIN(draw_set_alpha), self, other, {0.5});
    Call(BUILTIN(draw_set_colour), self, other, {65280});
    Call(BUILTIN(draw_rectangle), self, other, {box[0], box[1], box[2], box[3], 0});
    Call(BUILTIN(draw_set_alpha), self, other, {1});
    Call(BUILTIN(draw_set_colour), self, other, {65280});
    Call(BUILTIN(draw_rectangle), self, other, {box[0], box[1], box[2], box[3], 1});
    Call(BUILTIN(draw_set_blend_mode), self, other, {0});
}

// The spike's sprite, and a red flash over it while the monster tramples it.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_floorspike_001_Draw_0)
{
    trace.Line(1);
    Call(BUILTIN(event_inherited), self, other);
    CallScript(Script::scr_draw_sprite, self, other);
    if (GetGlobal(VAR(GAMEPLAY_IS_RAMPAGING)).Truth()) return;
    // A spike first stepped in a pause is shown before its start-up has given it a shake to flash with.
    if (!Get(self, VAR(has_spawned)).Truth()) return;
    trace.Line(2);
    const int32_t spike = ToIndex(GetReal(self, VAR(id)));
    With(ToIndex(GetGlobalReal(VAR(ID_PLAYER))), self, other, [&] {
        With(spike, self, other, [&] {
            if (!CallScript(Script::scr_is_colliding2, self, other, {Get(other, VAR(id)), Get(self, VAR(id)), 0, 0})
                     .Truth() ||
                !Get(self, VAR(is_shaking)).Truth())
                return;
            Call(BUILTIN(draw_set_blend_mode), self, other, {1});
            Call(BUILTIN(draw_sprite_ext), self, other,
                 {Get(self, VAR(sprite_index)), Get(self, VAR(image_index)), Get(self, VAR(x)), Get(self, VAR(y)),
                  Get(self, VAR(image_xscale)), Get(self, VAR(image_yscale)), Get(self, VAR(image_angle)), 255,
                  Get(self, VAR(image_alpha))});
            Call(BUILTIN(draw_set_blend_mode), self, other, {0});
        });
    });
}

// The coin, again plain, its glow added over it, and its attack box in debug mode. The coin has no attack of its
// own: until something gives it one, its box's switch is unset and no box is drawn.
#include "game/pickups/DebugBox.h"

using namespace Game;

GAME_EVENT(vtl_Object_OBJ_BLANK_Draw_0)
{
    trace.Line(1);
    CallScript(Script::scr_draw_sprite, self, other);
    trace.Line(2);
    if (Get(self, VAR(has_spawned)).Truth())
    {
        Call(BUILTIN(draw_self), self, other);
        Call(BUILTIN(draw_set_blend_mode), self, other, {1});
        Call(BUILTIN(draw_sprite_ext), self, other,
             {Get(self, VAR(SPR_default_glow)), Get(self, VAR(image_index)), Get(self, VAR(x)), Get(self, VAR(y)),
              Get(self, VAR(image_xscale)), Get(self, VAR(image_yscale)), Get(self, VAR(draw_image_angle)), 16777215,
              Get(self, VAR(image_alpha))});
        Call(BUILTIN(draw_set_blend_mode), self, other, {0});
    }
    trace.Line(3);
    if (GetGlobal(VAR(DEBUG_MODE)).Truth() && Exists(self, VAR(draw_attack_box)) &&
        Get(self, VAR(draw_attack_box)).Truth())
    {
        DrawDebugBox(self, other, Get(self, VAR(num_attack_x1)), Get(self, VAR(num_attack_y1)),
                     Get(self, VAR(num_attack_x2)), Get(self, VAR(num_attack_y2)), 65280);
    }
}

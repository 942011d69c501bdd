// Draws the caller's skeleton in its current animation and skin with the hit and rampage tints. The monster
// keeps its hit on while it lasts, so its red copy shows on every other frame.
#include "game/drawing/HitFlash.h"

using namespace Game;

GAME_SCRIPT(scr_draw_spine)
{
    trace.Line(1);
    if (!Get(self, VAR(visible)).Truth()) return result;
    trace.Line(2);
    const Value sprite = Get(self, VAR(sprite_index));
    const Value animation = Call(BUILTIN(skeleton_animation_get), self, other);
    const Value skin = Call(BUILTIN(skeleton_skin_get), self, other);
    const Value frame = Get(self, VAR(image_index)), x = Get(self, VAR(x)), y = Get(self, VAR(y));
    const Value xscale = Get(self, VAR(image_xscale)), yscale = Get(self, VAR(image_yscale));
    const Value angle = Get(self, VAR(draw_image_angle)), alpha = Get(self, VAR(image_alpha));
    const auto draw = [&](double tint) {
        Call(BUILTIN(draw_skeleton), self, other,
             {sprite, animation, skin, frame, x, y, xscale, yscale, angle, tint, alpha});
    };
    draw(HitFlashTint(self));
    trace.Line(3);
    if (ToIndex(GetReal(self, VAR(object_index))) != Object::obj_monster_001)
    {
        HitFlashStep(self, other, draw);
        return result;
    }
    trace.Line(4);
    Set(self, VAR(is_hit_flash), Get(self, VAR(is_hit)).Truth() ? 1 : 0);
    if (!Get(self, VAR(is_hit_flash)).Truth()) return result;
    const double left = GetReal(self, VAR(timer_is_hit));
    if (Greater(left, 0))
    {
        Set(self, VAR(timer_is_hit), left - 1);
        Call(BUILTIN(draw_set_blend_mode), self, other, {1});
        draw(kHitFlashRed);
        Call(BUILTIN(draw_set_blend_mode), self, other, {0});
    }
    else
    {
        Set(self, VAR(timer_is_hit), 1);
        Set(self, VAR(is_hit_flash), 0);
    }
    return result;
}

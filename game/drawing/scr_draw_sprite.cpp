// Draws the caller's plain sprite with the hit and rampage tints and the red hit flash.
#include "game/drawing/HitFlash.h"

#include <cmath>

using namespace Game;

// An invisible caller returns at once, so neither the base copy nor the hit flash step runs then.
// The lambda keeps one snapshot of sprite, position, scale and angle, so copies drawn through it
// differ in tint alone.
GAME_SCRIPT(scr_draw_sprite)
{
    trace.Line(1);
    if (!Get(self, VAR(visible)).Truth()) return result;
    trace.Line(2);
    const Value sprite = Get(self, VAR(sprite_index));
    // Drops the fraction: 2.9 draws frame 2.
    const double frame = std::trunc(GetReal(self, VAR(image_index)));
    const Value x = Get(self, VAR(x)), y = Get(self, VAR(y));
    const Value xscale = Get(self, VAR(image_xscale)), yscale = Get(self, VAR(image_yscale));
    const Value angle = Get(self, VAR(image_angle)), alpha = Get(self, VAR(image_alpha));
    const auto draw = [&](double tint) {
        Call(BUILTIN(draw_sprite_ext), self, other, {sprite, frame, x, y, xscale, yscale, angle, tint, alpha});
    };
    draw(HitFlashTint(self));
    trace.Line(3);
    HitFlashStep(self, other, draw);
    return result;
}

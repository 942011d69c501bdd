// The arrow, mirrored when it points left, with a yellow glow added while it is enlarged.
#include "game/Game.h"

using namespace Game;

// One lambda draws the arrow plainly and, while it is enlarged, a second time additively in
// color_outline at half alpha.
GAME_EVENT(vtl_Object_obj_online_ads_button_Draw_75)
{
    const double xscale = GetReal(self, VAR(image_xscale));
    const Value alpha = Get(self, VAR(image_alpha));
    auto draw = [&](const Value& colour, const Value& a)
    {
        Call(BUILTIN(draw_sprite_ext), self, other,
             {Get(self, VAR(sprite_index)), Get(self, VAR(image_index)), Get(self, VAR(x)), Get(self, VAR(y)),
              xscale * GetReal(self, VAR(is_facing)), Get(self, VAR(image_yscale)), Get(self, VAR(image_angle)), colour,
              a});
    };
    trace.Line(1);
    draw(0xFFFFFF, alpha);
    // The test uses the scale before is_facing is applied, so an arrow mirrored to -1.15 still
    // glows.
    if (Greater(xscale, 1))
    {
        trace.Line(2);
        Call(BUILTIN(draw_set_blend_mode), self, other, {1});
        draw(Get(self, VAR(color_outline)), alpha.Real() * 0.5);
        // The blend mode is global draw state: left additive, it would affect whatever is drawn
        // next.
        Call(BUILTIN(draw_set_blend_mode), self, other, {0});
    }
}

// The scaffold in dark grey, hidden while the monster rampages; its invincibility and hover label in debug
// mode.
#include "game/buildings/Building.h"

using namespace Game;

namespace
{
// Draws the site's skeleton itself instead of calling the shared sprite script, so that it can
// tint it. The debug texts are drawn on their own condition and so stay visible during a rampage.
constexpr int32_t kDarkGrey = 4210752;
// Colours are stored as blue, green, red: 16776960 is hexadecimal FFFF00, full blue and green
// without red.
constexpr int32_t kCyan = 16776960;
} // namespace

GAME_EVENT(vtl_Object_obj_construction_001_Draw_0)
{
    trace.Line(1);
    if (!GetGlobal(VAR(GAMEPLAY_IS_RAMPAGING)).Truth())
        Call(BUILTIN(draw_skeleton), self, other,
             {Get(self, VAR(sprite_index)), Call(BUILTIN(skeleton_animation_get), self, other),
              Call(BUILTIN(skeleton_skin_get), self, other), Get(self, VAR(image_index)), Get(self, VAR(x)),
              Get(self, VAR(y)), Get(self, VAR(image_xscale)), Get(self, VAR(image_yscale)),
              Get(self, VAR(draw_image_angle)), kDarkGrey, 1});
    trace.Line(2);
    const bool debug = ToIndex(GetGlobalReal(VAR(DEBUG_MODE))) > 0;
    // The invincibility values are set in the site's start-up, so they are read only after it has
    // run.
    if (debug && ToIndex(GetReal(self, VAR(has_spawned))) > 0)
    {
        const double x = GetReal(self, VAR(x));
        const double top = GetReal(self, VAR(y)) - GetGlobalReal(VAR(RULER_SMALL));
        Call(BUILTIN(draw_set_colour), self, other, {kCyan});
        Call(BUILTIN(draw_text), self, other, {x, top, Get(self, VAR(timer_invincible))});
        Call(BUILTIN(draw_text), self, other, {x, top - 100, Get(self, VAR(is_invincible))});
    }
    if (debug) HoverLabel(self, other);
}

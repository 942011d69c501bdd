// The egg, a white flash at the start of its fade when smashed, and its box in debug mode.
#include "game/pickups/DebugBox.h"

using namespace Game;

// Draws the egg through the script, then adds the extras that need has_spawned. A dying egg still
// at full alpha gets a second, additive pass outside the rampage, which stops as soon as the fade
// lowers the alpha; debug mode draws the bounding box on top.
GAME_EVENT(vtl_Object_obj_egg_001_Draw_0)
{
    trace.Line(1);
    CallScript(Script::scr_draw_sprite, self, other);
    trace.Line(2);
    const bool spawned = Get(self, VAR(has_spawned)).Truth();
    if (!GetGlobal(VAR(GAMEPLAY_IS_RAMPAGING)).Truth() && spawned && StateIs(self, VAR(fsm_state), "DIE [EXE]") &&
        Equal(GetReal(self, VAR(image_alpha)), 1))
    {
        Call(BUILTIN(draw_set_blend_mode), self, other, {1});
        Call(BUILTIN(draw_sprite_ext), self, other,
             {Get(self, VAR(sprite_index)), Get(self, VAR(image_index)), Get(self, VAR(x)), Get(self, VAR(y)),
              Get(self, VAR(image_xscale)), Get(self, VAR(image_yscale)), Get(self, VAR(image_angle)), 16777215,
              Get(self, VAR(image_alpha))});
        // Put back to normal so that the debug box and later drawing do not turn additive.
        Call(BUILTIN(draw_set_blend_mode), self, other, {0});
    }
    trace.Line(3);
    if (GetGlobal(VAR(DEBUG_MODE)).Truth() && spawned)
    {
        DrawDebugBox(self, other, Get(self, VAR(bbox_left)), Get(self, VAR(bbox_top)), Get(self, VAR(bbox_right)),
                     Get(self, VAR(bbox_bottom)), 0 + 255 * 256 + 255 * 65536);
    }
}

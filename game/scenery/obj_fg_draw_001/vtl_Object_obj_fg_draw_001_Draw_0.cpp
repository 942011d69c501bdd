// The 43 pieces of the street, 177 pixels apart whatever the art size, drawn where the view reaches them;
// black while the monster rampages.
#include "game/Game.h"

using namespace Game;

// Reads the view and the instance's own drawing values once, then repeats its sprite on both sides
// of its x. Nothing is drawn until visible is set.
GAME_EVENT(vtl_Object_obj_fg_draw_001_Draw_0)
{
    trace.Line(1);
    if (!Get(self, VAR(visible)).Truth()) return;
    // White leaves the sprite's own colours as they are, while 0 turns it into a black silhouette.
    const double colour = GetGlobal(VAR(GAMEPLAY_IS_RAMPAGING)).Truth() ? 0 : 16777215;
    const double x = GetReal(self, VAR(x)), medium = GetGlobalReal(VAR(RULER_MEDIUM));
    const double left = GetAt(self, VAR(view_xview), 0).Real();
    const double right = left + GetAt(self, VAR(view_wview), 0).Real();
    const Value sprite = Get(self, VAR(sprite_index)), frame = Get(self, VAR(image_index)), y = Get(self, VAR(y));
    const Value xscale = Get(self, VAR(image_xscale)), yscale = Get(self, VAR(image_yscale));
    const Value angle = Get(self, VAR(image_angle)), alpha = Get(self, VAR(image_alpha));
    trace.Line(2);
    for (int32_t tile = -21; tile <= 21; ++tile)
    {
        // Tile 0 sits on the strip's x, and tiles -21 and 21 lie 3717 pixels to either side.
        const double tileX = tile * 177 + x;
        if (Greater(tileX + medium, left) && Less(tileX - medium, right))
            Call(BUILTIN(draw_sprite_ext), self, other,
                 {sprite, frame, tileX, y, xscale, yscale, angle, colour, alpha});
    }
}

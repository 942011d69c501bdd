// The dark sheet over the whole GUI, a little weaker than the menus' dimming.
#include "game/Game.h"

using namespace Game;

// Paints a dark blue rectangle whose opacity follows the fade that Create starts and Destroy
// reverses: at the full 0.8 the sheet is drawn at 0.8 * 0.75 = 0.6.
GAME_EVENT(vtl_Object_obj_gui_menu_game_over_Draw_64)
{
    trace.Line(1);
    Call(BUILTIN(draw_set_alpha), self, other, {GetGlobalReal(VAR(GUI_SHADOW_ALPHA)) * 0.75});
    const Value colour = Call(BUILTIN(make_colour_rgb), self, other, {10, 20, 40});
    Set(self, VAR(COLOR_gui_shadow), colour);
    const double margin = GetGlobalReal(VAR(RULER_TINY));
    Call(BUILTIN(draw_rectangle_colour), self, other,
         {GetGlobalReal(VAR(GUI_LEFT)) - margin, GetGlobalReal(VAR(GUI_TOP)) - margin,
          GetGlobalReal(VAR(GUI_RIGHT)) + margin, GetGlobalReal(VAR(GUI_BOTTOM)) + margin, colour, colour, colour,
          colour, 0});
    // Draw alpha outlasts this event, so later drawing would stay translucent without the reset.
    Call(BUILTIN(draw_set_alpha), self, other, {1});
}

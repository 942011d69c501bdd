// Whether the last measured pointer lies strictly inside the window, bounded by the stage's right and bottom
// edges; it does not measure again.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_mouse_in_window_update)
{
    trace.Line(1);
    const double x = GetReal(self, VAR(mouse_screen_x));
    const double y = GetReal(self, VAR(mouse_screen_y));
    const bool inside = Greater(x, 0) && Less(x, GetGlobalReal(VAR(STAGE_RIGHT))) && Greater(y, 0) &&
                        Less(y, GetGlobalReal(VAR(STAGE_BOTTOM)));
    return Return(result, inside ? 1 : 0);
}

// Hides the caller while it is more than a small ruler beyond either side of the view; height is not looked at.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_visible_offscreen)
{
    trace.Line(1);
    const double x = GetReal(self, VAR(x));
    const double margin = GetGlobalReal(VAR(RULER_SMALL));
    const double left = GetAt(self, VAR(view_xview), 0).Real();
    const double right = left + GetAt(self, VAR(view_wview), 0).Real();
    Set(self, VAR(visible), Greater(x + margin, left) && Less(x - margin, right) ? 1 : 0);
    return result;
}

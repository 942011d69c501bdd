// Whether the caller stands at least a medium ruler inside both sides of the view. Nothing calls it.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_visible_offscreen2)
{
    trace.Line(1);
    const double x = GetReal(self, VAR(x));
    const double margin = GetGlobalReal(VAR(RULER_MEDIUM));
    const double left = GetAt(self, VAR(view_xview), 0).Real();
    const double right = left + GetAt(self, VAR(view_wview), 0).Real();
    return Return(result, Greater(x - margin, left) && Less(x + margin, right) ? 1 : 0);
}

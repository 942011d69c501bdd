// Destroys the caller once it is more than a large ruler outside the room on any side, or once its position is
// no number: such an instance is nowhere in the room, and no edge test would ever remove it.
#include "game/Game.h"

#include <cmath>

using namespace Game;

GAME_SCRIPT(scr_cleanup_offscreen)
{
    trace.Line(1);
    const double x = GetReal(self, VAR(x));
    const double y = GetReal(self, VAR(y));
    const double margin = GetGlobalReal(VAR(RULER_LARGE));
    if (std::isnan(x) || std::isnan(y) || Less(x, GetGlobalReal(VAR(ROOM_LEFT)) - margin) ||
        Greater(x, GetGlobalReal(VAR(ROOM_RIGHT)) + margin) || Less(y, GetGlobalReal(VAR(ROOM_TOP)) - margin) ||
        Greater(y, GetGlobalReal(VAR(ROOM_BOTTOM)) + margin))
    {
        trace.Line(2);
        Call(BUILTIN(instance_destroy), self, other);
    }
    return result;
}

// Destroys the caller once it is more than a large ruler outside the room on any side.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_cleanup_offscreen)
{
    trace.Line(1);
    const double x = GetReal(self, VAR(x));
    const double y = GetReal(self, VAR(y));
    const double margin = GetGlobalReal(VAR(RULER_LARGE));
    if (Less(x, GetGlobalReal(VAR(ROOM_LEFT)) - margin) || Greater(x, GetGlobalReal(VAR(ROOM_RIGHT)) + margin) ||
        Less(y, GetGlobalReal(VAR(ROOM_TOP)) - margin) || Greater(y, GetGlobalReal(VAR(ROOM_BOTTOM)) + margin))
    {
        trace.Line(2);
        Call(BUILTIN(instance_destroy), self, other);
    }
    return result;
}

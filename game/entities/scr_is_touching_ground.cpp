// Whether the caller stands exactly on the ground line; standing there also ends a fall.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_is_touching_ground)
{
    trace.Line(1);
    Set(self, VAR(is_touching_ground), 0);
    trace.Line(2);
    if (Equal(GetReal(self, VAR(y)), GetGlobalReal(VAR(ROOM_GROUND))))
    {
        Set(self, VAR(is_falling), 0);
        Set(self, VAR(is_touching_ground), 1);
    }
    return Return(result, Get(self, VAR(is_touching_ground)));
}

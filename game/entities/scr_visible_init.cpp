// Shows (or keeps hiding) an object as it spawns.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_visible_init)
{
    trace.Line(1);
    Set(self, VAR(visible), Argument(argumentCount, arguments, 0));
    return result;
}

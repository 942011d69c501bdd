// Sets up level scaling: the switch, the current level and the highest level.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_level_init)
{
    trace.Line(1);
    Set(self, VAR(has_level), Argument(argumentCount, arguments, 0));
    Set(self, VAR(num_level), Argument(argumentCount, arguments, 1));
    Set(self, VAR(num_level_max), Argument(argumentCount, arguments, 2));
    return result;
}

// Switches a spawner's gib stacking on or off and starts its counter.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_spawn_gibs_init)
{
    trace.Line(1);
    Set(self, VAR(can_spawn_gibs), Argument(argumentCount, arguments, 0));
    trace.Line(2);
    Set(self, VAR(depth_counter), 0);
    return result;
}

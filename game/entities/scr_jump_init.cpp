// Sets up jumping: the speed range and the speed at the object's level, which needs level scaling set up
// first.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_jump_init)
{
    trace.Line(1);
    Set(self, VAR(can_jump), Argument(argumentCount, arguments, 0));
    Set(self, VAR(num_jump_speed_min), Argument(argumentCount, arguments, 1));
    Set(self, VAR(num_jump_speed_max), Argument(argumentCount, arguments, 2));
    trace.Line(2);
    Set(self, VAR(num_jump_speed),
        CallScript(Script::scr_level_exe, self, other,
                   {Get(self, VAR(num_jump_speed_min)), Get(self, VAR(num_jump_speed_max)), Get(self, VAR(num_level))}));
    return result;
}

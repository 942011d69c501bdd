// What can harm the entity: the monster's bite, physical attacks, fire. Also clears what the last hit left
// behind, so entities call it again with their own settings to reset their hit state.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_weakness_init)
{
    trace.Line(1);
    Set(self, VAR(is_invincible), 0);
    Set(self, VAR(is_hit), 0);
    trace.Line(2);
    Set(self, VAR(can_be_eaten), Argument(argumentCount, arguments, 0));
    Set(self, VAR(can_take_physical), Argument(argumentCount, arguments, 1));
    Set(self, VAR(is_taking_physical), 0);
    Set(self, VAR(is_being_jumped_on), 0);
    Set(self, VAR(can_take_fire), Argument(argumentCount, arguments, 2));
    Set(self, VAR(is_taking_fire), 0);
    trace.Line(3);
    Set(self, VAR(timer_eat), 10);
    return result;
}

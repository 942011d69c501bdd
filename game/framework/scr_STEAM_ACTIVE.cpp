// Asks the platform directly whether its user is logged on.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_STEAM_ACTIVE)
{
    trace.Line(1);
    return Return(result, Call(BUILTIN(steam_is_user_logged_on), self, other).Truth() ? 1 : 0);
}

// Switches the entity's own decision making (walking, fleeing, attacking) on or off.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_ai_init)
{
    trace.Line(1);
    Set(self, VAR(ai_active), Argument(argumentCount, arguments, 0));
    return result;
}

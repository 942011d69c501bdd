// Switches the combo on: the entity's death then counts towards the player's combo.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_combo_init)
{
    trace.Line(1);
    Set(self, VAR(can_combo), Argument(argumentCount, arguments, 0));
    return result;
}

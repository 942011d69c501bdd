// Switches the coin on: a destroyed entity then feeds the combo with a coin sound.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_coin_init)
{
    trace.Line(1);
    Set(self, VAR(gives_coin), Argument(argumentCount, arguments, 0));
    return result;
}

// Left empty: the stage has no tiles to fit together.
#include "game/Game.h"

GAME_SCRIPT(scr_auto_tile)
{
    return result;
}

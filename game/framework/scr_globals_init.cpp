// A start-up hook kept for the master controller's call order; it has nothing to do.
#include "game/Game.h"

GAME_SCRIPT(scr_globals_init)
{
    return result;
}

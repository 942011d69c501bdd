// Kept for the code table; the online data is fetched by the online objects themselves.
#include "game/Game.h"

GAME_SCRIPT(scr_http_load)
{
    return result;
}

// The master controller's per-step debug hook; no debug keys are bound.
#include "game/Game.h"

GAME_SCRIPT(scr_debug_controls)
{
    return result;
}

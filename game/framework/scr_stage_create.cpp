// Kept for its callers; the stage set-up and spawning live in their own objects.
#include "game/Game.h"

GAME_SCRIPT(scr_stage_create)
{
    return result;
}

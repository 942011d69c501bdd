// Freezes the sparks with the game's pause and hides them while their owner is unseen.
#include "game/effects/Effects.h"

GAME_SCRIPT(scr_part_sparks_pause)
{
    trace.Line(1);
    PauseSystems(self, other, {&VAR(part_sparks)});
    return result;
}

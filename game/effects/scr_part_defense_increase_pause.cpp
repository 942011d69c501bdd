// Freezes the aura for the village's defence bonus (green) with the game's pause and hides it while the owner is unseen.
#include "game/effects/Aura.h"

GAME_SCRIPT(scr_part_defense_increase_pause)
{
    trace.Line(1);
    PauseSystems(self, other, {DefenceAura().system});
    return result;
}

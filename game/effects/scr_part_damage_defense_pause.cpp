// Freezes the aura for both of the village's bonuses (blue) with the game's pause and hides it while the owner is unseen.
#include "game/effects/Aura.h"

GAME_SCRIPT(scr_part_damage_defense_pause)
{
    trace.Line(1);
    PauseSystems(self, other, {BothAura().system});
    return result;
}

// Freezes the aura for the village's damage bonus (magenta) with the game's pause and hides it while the owner is unseen.
#include "game/effects/Aura.h"

GAME_SCRIPT(scr_part_damage_increase_pause)
{
    trace.Line(1);
    PauseSystems(self, other, {DamageAura().system});
    return result;
}

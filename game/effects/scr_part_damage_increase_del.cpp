// Destroys the aura for the village's damage bonus (magenta).
#include "game/effects/Aura.h"

GAME_SCRIPT(scr_part_damage_increase_del)
{
    trace.Line(1);
    AuraDel(self, other, DamageAura());
    return result;
}

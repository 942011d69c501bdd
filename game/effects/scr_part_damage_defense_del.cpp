// Destroys the aura for both of the village's bonuses (blue).
#include "game/effects/Aura.h"

GAME_SCRIPT(scr_part_damage_defense_del)
{
    trace.Line(1);
    AuraDel(self, other, BothAura());
    return result;
}

// Destroys the aura for the village's defence bonus (green).
#include "game/effects/Aura.h"

GAME_SCRIPT(scr_part_defense_increase_del)
{
    trace.Line(1);
    AuraDel(self, other, DefenceAura());
    return result;
}

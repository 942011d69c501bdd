// One step of the aura for both of the village's bonuses (blue): it shows only while that bonus is active and the owner is seen, and
// goes for good at game over.
#include "game/effects/Aura.h"

GAME_SCRIPT(scr_part_damage_defense_exe)
{
    trace.Line(1);
    AuraExe(self, other, argumentCount, arguments, BothAura());
    return result;
}

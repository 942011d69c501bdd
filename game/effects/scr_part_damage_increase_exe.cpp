// One step of the aura for the village's damage bonus (magenta): it shows only while that bonus is active and the owner is seen, and
// goes for good at game over.
#include "game/effects/Aura.h"

GAME_SCRIPT(scr_part_damage_increase_exe)
{
    trace.Line(1);
    AuraExe(self, other, argumentCount, arguments, DamageAura());
    return result;
}

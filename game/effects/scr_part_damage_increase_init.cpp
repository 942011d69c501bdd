// Gives the owner its aura for the village's damage bonus (magenta): rising glowing disks.
#include "game/effects/Aura.h"

GAME_SCRIPT(scr_part_damage_increase_init)
{
    trace.Line(1);
    AuraInit(self, other, argumentCount, arguments, DamageAura());
    return result;
}

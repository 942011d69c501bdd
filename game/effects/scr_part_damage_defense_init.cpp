// Gives the owner its aura for both of the village's bonuses (blue): rising glowing disks.
#include "game/effects/Aura.h"

GAME_SCRIPT(scr_part_damage_defense_init)
{
    trace.Line(1);
    AuraInit(self, other, argumentCount, arguments, BothAura());
    return result;
}

// Gives the owner its aura for the village's defence bonus (green): rising glowing disks.
#include "game/effects/Aura.h"

GAME_SCRIPT(scr_part_defense_increase_init)
{
    trace.Line(1);
    AuraInit(self, other, argumentCount, arguments, DefenceAura());
    return result;
}

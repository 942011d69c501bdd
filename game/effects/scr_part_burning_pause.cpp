// Freezes the owner's flames and glow with the game's pause and hides them while the owner is unseen.
#include "game/effects/Effects.h"

GAME_SCRIPT(scr_part_burning_pause)
{
    trace.Line(1);
    PauseSystems(self, other, {&VAR(part_burning_fg), &VAR(part_burning_fg_glow)});
    return result;
}

// Freezes the owner's smoke with the game's pause and hides it while the owner is unseen.
#include "game/effects/Effects.h"

GAME_SCRIPT(scr_part_smoking_pause)
{
    trace.Line(1);
    PauseSystems(self, other, {&VAR(part_smoking_bg), &VAR(part_smoking_fg)});
    return result;
}

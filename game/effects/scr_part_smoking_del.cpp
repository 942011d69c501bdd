// Destroys the owner's smoke systems with their particles.
#include "game/effects/Effects.h"

GAME_SCRIPT(scr_part_smoking_del)
{
    trace.Line(1);
    DestroySystems(self, other, {{&VAR(part_smoking_bg), &VAR(part_smoking_bg_particle1)},
                                  {&VAR(part_smoking_fg), &VAR(part_smoking_fg_particle1)}});
    return result;
}

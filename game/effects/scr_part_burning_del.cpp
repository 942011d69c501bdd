// Destroys the owner's flame and glow systems with their particles.
#include "game/effects/Effects.h"

GAME_SCRIPT(scr_part_burning_del)
{
    trace.Line(1);
    DestroySystems(self, other, {{&VAR(part_burning_fg), &VAR(part_burning_fg_particle1)},
                                  {&VAR(part_burning_fg_glow), &VAR(part_burning_fg_particle1_glow)}});
    return result;
}

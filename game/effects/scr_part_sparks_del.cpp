// Destroys the spark system with its particles.
#include "game/effects/Effects.h"

GAME_SCRIPT(scr_part_sparks_del)
{
    trace.Line(1);
    DestroySystems(self, other, {{&VAR(part_sparks), &VAR(part_sparks_particle1)}});
    return result;
}

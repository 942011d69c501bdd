// Destroys the owner's debris system with its particles.
#include "game/effects/Effects.h"

GAME_SCRIPT(scr_part_debris_del)
{
    trace.Line(1);
    DestroySystems(self, other, {{&VAR(part_debris), &VAR(part_debris_particle1)}});
    return result;
}

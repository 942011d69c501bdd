// Freezes and hides the owner's debris with the pause and its visibility, and blackens new debris while the
// monster rampages.
#include "game/effects/Effects.h"

using namespace Game;

GAME_SCRIPT(scr_part_debris_pause)
{
    trace.Line(1);
    PauseSystems(self, other, {&VAR(part_debris)});
    trace.Line(2);
    if (Get(self, VAR(has_spawned)).Truth() && SystemExists(self, other, VAR(part_debris)))
        Call(BUILTIN(part_type_color1), self, other,
             {Get(self, VAR(part_debris_particle1)),
              GetGlobal(VAR(GAMEPLAY_IS_RAMPAGING)).Truth() ? 0 : Effects::WHITE});
    return result;
}

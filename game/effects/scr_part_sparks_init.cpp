// The spark system glowing sparks drift up in; every burning entity of the stage adds to the foreground's.
#include "game/effects/Effects.h"

using namespace Game;

namespace
{
const ParticleSpec kSparks{-1, false, false, false, Effects::PT_SHAPE_LINE, {0.5, 1, 0, 0}, 3, {65535, 33023, 255},
                           3, {1, 1, 0}, {0.1, 1, 0, 0}, {40, 140, -0.1, 0}, {0, 270}, {0, 359, -1, 0}, true, true,
                           {400, 800}};
} // namespace

GAME_SCRIPT(scr_part_sparks_init)
{
    trace.Line(1);
    Set(self, VAR(part_sparks), Call(BUILTIN(part_system_create), self, other));
    trace.Line(2);
    Set(self, VAR(part_sparks_particle1), NewParticle(self, other, kSparks, 0.1, 0.25));
    trace.Line(3);
    Set(self, VAR(part_sparks_emitter1), Call(BUILTIN(part_emitter_create), self, other, {Get(self, VAR(part_sparks))}));
    return result;
}

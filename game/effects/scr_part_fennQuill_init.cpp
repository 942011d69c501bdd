// The monster's streak: long red streaks rushing leftwards far behind the scene; the monster streams them.
#include "game/effects/Effects.h"

using namespace Game;

// Leaves the system, type and emitter on the owner but sets no region and fires no burst, so
// nothing appears yet. The system comes first because the emitter is created inside it.
GAME_SCRIPT(scr_part_fennQuill_init)
{
    trace.Line(1);
    Set(self, VAR(part_fennQuill), Call(BUILTIN(part_system_create), self, other));
    Call(BUILTIN(part_system_depth), self, other, {Get(self, VAR(part_fennQuill)), 5000});
    trace.Line(2);
    const double darkRed = Call(BUILTIN(make_colour_rgb), self, other, {200, 0, 0}).Real();
    // Colours keep red in the low byte, so 255, 200 and 128 fade from bright to dark red.
    const ParticleSpec streak{Sprite::spr_fenn_001, false, false, false, 0, {16, 20, 0, 0}, 3, {255, darkRed, 128},
                              1, {1, 0, 0}, {50, 100, 0, 0}, {180, 180, 0, 0}, {0, 270}, {0, 0, 0, 0}, true, true,
                              {60, 60}};
    Set(self, VAR(part_fennQuill_particle1), NewParticle(self, other, streak, 1, 0.1));
    trace.Line(3);
    Set(self, VAR(part_fennQuill_emitter1),
        Call(BUILTIN(part_emitter_create), self, other, {Get(self, VAR(part_fennQuill))}));
    return result;
}

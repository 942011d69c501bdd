// Gives a building or prop its debris system: splinters thrown up from an ellipse half the owner's width,
// up from its origin by its full height. The owner fires the bursts and may change the material.
#include "game/effects/Effects.h"

using namespace Game;

namespace
{
const ParticleSpec kDebris{Sprite::spr_debris_wood_25, false, false, true, 0, {0.25, 0.5, 0, 0}, 1,
                           {Effects::WHITE, 0, 0}, 3, {1, 1, 0}, {10, 15, -0.05, 0}, {70, 110, 0, 0}, {0.75, 270},
                           {0, 359, 2, 0}, false, false, {40, 80}};
} // namespace

GAME_SCRIPT(scr_part_debris_init)
{
    trace.Line(1);
    Set(self, VAR(part_debris), Call(BUILTIN(part_system_create), self, other));
    Call(BUILTIN(part_system_depth), self, other, {Get(self, VAR(part_debris)), -10});
    trace.Line(2);
    Set(self, VAR(part_debris_particle1), NewParticle(self, other, kDebris, 1, 1));
    trace.Line(3);
    Set(self, VAR(part_debris_emitter1), Call(BUILTIN(part_emitter_create), self, other, {Get(self, VAR(part_debris))}));
    trace.Line(4);
    const double x = GetReal(self, VAR(x));
    const double y = GetReal(self, VAR(y));
    const double width = GetReal(self, VAR(bbox_right)) - GetReal(self, VAR(bbox_left));
    const double height = GetReal(self, VAR(bbox_bottom)) - GetReal(self, VAR(bbox_top));
    Call(BUILTIN(part_emitter_region), self, other,
         {Get(self, VAR(part_debris)), Get(self, VAR(part_debris_emitter1)), x - width * 0.25, x + width * 0.25,
          y - height, y, Effects::PS_SHAPE_ELLIPSE, Effects::PS_DISTR_GAUSSIAN});
    return result;
}

// Gives the owner its fire: flames just in front of it and a soft glow in front of nearly everything, each
// with a type whose scale (and upside-down flip) is drawn once for this owner.
#include "game/effects/Effects.h"

using namespace Game;

namespace
{
const ParticleSpec kFlames{Sprite::sprite57, true, true, false, 0, {0.005, 0.5, 0.02, 0}, 3,
                           {65535, 4235519, 255}, 3, {1, 0.5, 0.1}, {0.01, 0.05, 0, 0}, {-90, -90, 0, 0},
                           {0, 270}, {-90, -90, 0, 0}, false, true, {20, 40}};
const ParticleSpec kGlow{Sprite::sprite59, false, false, false, 0, {0.5, 2.5, 0.01, 0}, 3, {255, 255, 255}, 3,
                         {0.05, 0.03, 0}, {0, 0, 0, 0}, {-90, -90, 0, 0}, {0, 270}, {-90, -90, 0, 0}, false, true,
                         {40, 80}};
} // namespace

// At global scope: the slot records the helper macros name are global.
static double Flip(CInstance*& self, CInstance*& other)
{
    return Call(BUILTIN(choose), self, other, {-1, 1}).Real();
}

GAME_SCRIPT(scr_part_burning_init)
{
    trace.Line(1);
    Set(self, VAR(sfx_is_burning), TARGET_NOONE);
    trace.Line(2);
    Set(self, VAR(is_burning), Argument(argumentCount, arguments, 0));
    Set(self, VAR(timer_is_burning_init), Argument(argumentCount, arguments, 1));
    Set(self, VAR(timer_is_burning), Argument(argumentCount, arguments, 2));
    trace.Line(3);
    NewSystem(self, other, VAR(part_burning_fg), VAR(part_burning_fg_emitter1), GetReal(self, VAR(depth)) - 2);
    trace.Line(4);
    {
        const double xScale = RandomRange(self, other, 0.38, 0.5);
        const double flip = Flip(self, other);
        const double yScale = flip * RandomRange(self, other, 0.38, 0.5);
        Set(self, VAR(part_burning_fg_particle1), NewParticle(self, other, kFlames, xScale, yScale));
    }
    trace.Line(5);
    NewSystem(self, other, VAR(part_burning_fg_glow), VAR(part_burning_fg_glow_emitter1), -100);
    trace.Line(6);
    const double xScale = RandomRange(self, other, 0.75, 1);
    const double flip = Flip(self, other);
    const double yScale = flip * RandomRange(self, other, 0.75, 1);
    Set(self, VAR(part_burning_fg_particle1_glow), NewParticle(self, other, kGlow, xScale, yScale));
    return result;
}

// Gives the owner its smoke: one system drawn just behind it and one just in front, each with its own type.
#include "game/effects/Smoke.h"

using namespace Game;

// Argument 1 caps the random waits that scr_part_smoking_exe draws later, while argument 2 is only
// the first wait; 0 there lets the first smoking step burst.
GAME_SCRIPT(scr_part_smoking_init)
{
    trace.Line(1);
    Set(self, VAR(is_smoking), Argument(argumentCount, arguments, 0));
    Set(self, VAR(timer_is_smoking_init), Argument(argumentCount, arguments, 1));
    Set(self, VAR(timer_is_smoking), Argument(argumentCount, arguments, 2));
    trace.Line(2);
    // Greater depth is drawn farther back: an owner at 10 gets smoke at 11 and 9.
    NewSystem(self, other, VAR(part_smoking_bg), VAR(part_smoking_bg_emitter1), GetReal(self, VAR(depth)) + 1);
    trace.Line(3);
    {
        // Gives 0.7125 to 0.75, smaller than the front smoke's 0.95 to 1; separate draws vary
        // width and height independently.
        const double xScale = RandomRange(self, other, 0.95, 1) * 0.75;
        const double yScale = RandomRange(self, other, 0.95, 1) * 0.75;
        Set(self, VAR(part_smoking_bg_particle1), NewParticle(self, other, Smoke::Behind(), xScale, yScale));
    }
    trace.Line(4);
    NewSystem(self, other, VAR(part_smoking_fg), VAR(part_smoking_fg_emitter1), GetReal(self, VAR(depth)) - 1);
    trace.Line(5);
    const double xScale = RandomRange(self, other, 0.95, 1);
    const double yScale = RandomRange(self, other, 0.95, 1);
    Set(self, VAR(part_smoking_fg_particle1), NewParticle(self, other, Smoke::InFront(), xScale, yScale));
    return result;
}

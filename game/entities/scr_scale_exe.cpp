// Grows (or shrinks) the object along one axis by an amount, scaled by the game's speed factor where the
// object uses it.
#include "game/entities/ComponentNumbers.h"

using namespace Game;

GAME_SCRIPT(scr_scale_exe)
{
    trace.Line(1);
    Set(self, VAR(is_scaling), 0);
    if (!Get(self, VAR(can_scale)).Truth()) return result;
    trace.Line(2);
    Set(self, VAR(which_dir), Argument(argumentCount, arguments, 0));
    const Value given = arg(1);
    if (given.Text() != nullptr)
    {
        // A scale plus a text is the scale: only the speed factor's product reports.
        Set(self, VAR(num_amount), given);
        if (Get(self, VAR(can_speed_mod)).Truth()) TextMulAssign(given, GetGlobal(VAR(SPEED_MOD)));
        return result;
    }
    double amount = given.Real();
    if (Get(self, VAR(can_speed_mod)).Truth()) amount *= GetGlobalReal(VAR(SPEED_MOD));
    Set(self, VAR(num_amount), amount);
    trace.Line(3);
    const Value direction = Get(self, VAR(which_dir));
    if (StateIs(direction, "VERTICAL") && Get(self, VAR(can_yscale)).Truth())
    {
        Set(self, VAR(image_yscale), GetReal(self, VAR(image_yscale)) + amount);
        Set(self, VAR(is_scaling), 1);
    }
    if (StateIs(direction, "HORIZONTAL") && Get(self, VAR(can_xscale)).Truth())
    {
        Set(self, VAR(image_xscale), GetReal(self, VAR(image_xscale)) + amount);
        Set(self, VAR(is_scaling), 1);
    }
    return result;
}

// Grows (or shrinks) the object along one axis by an amount, scaled by the game's speed factor where the
// object uses it.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_scale_exe)
{
    trace.Line(1);
    Set(self, VAR(is_scaling), 0);
    if (!Get(self, VAR(can_scale)).Truth()) return result;
    trace.Line(2);
    Set(self, VAR(which_dir), Argument(argumentCount, arguments, 0));
    double amount = Argument(argumentCount, arguments, 1).Real();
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

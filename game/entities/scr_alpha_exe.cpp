// One opacity step, the counterpart of the scale step: "UP" makes the object more opaque by the amount,
// "DOWN" less, within 0 to 1, scaled by the game's speed factor where the object uses it. Nothing in the
// game calls it.
#include "game/Game.h"

#include <algorithm>

using namespace Game;

GAME_SCRIPT(scr_alpha_exe)
{
    trace.Line(1);
    Set(self, VAR(is_alphaing), 0);
    if (!Get(self, VAR(can_alpha)).Truth()) return result;
    trace.Line(2);
    Set(self, VAR(which_dir), Argument(argumentCount, arguments, 0));
    double amount = Argument(argumentCount, arguments, 1).Real();
    if (Get(self, VAR(can_speed_mod)).Truth()) amount *= GetGlobalReal(VAR(SPEED_MOD));
    Set(self, VAR(num_amount), amount);
    const Value direction = Get(self, VAR(which_dir));
    double sign = 0;
    if (StateIs(direction, "UP")) sign = 1;
    if (StateIs(direction, "DOWN")) sign = -1;
    if (sign == 0) return result;
    trace.Line(3);
    Set(self, VAR(image_alpha), std::clamp(GetReal(self, VAR(image_alpha)) + sign * amount, 0.0, 1.0));
    Set(self, VAR(is_alphaing), 1);
    return result;
}

// One step of a shake: a push along one random axis, to alternating sides. An ordinary object is held at its
// shake origin plus the push; the camera takes the push on top of wherever it has moved this step.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_shake_update)
{
    trace.Line(1);
    if (!Get(self, VAR(can_shake)).Truth() || !Get(self, VAR(is_shaking)).Truth()) return result;
    const double amount = GetReal(self, VAR(shake_amount));
    if (Equal(Call(BUILTIN(choose), self, other, {0, 1}).Real(), 1))
    {
        const double side = GetReal(self, VAR(shake_direction_x));
        Set(self, VAR(shake_offset_x), side * amount);
        Set(self, VAR(shake_offset_y), 0);
        Set(self, VAR(shake_direction_x), -side);
    }
    else
    {
        const double side = GetReal(self, VAR(shake_direction_y));
        Set(self, VAR(shake_offset_x), 0);
        Set(self, VAR(shake_offset_y), side * amount);
        Set(self, VAR(shake_direction_y), -side);
    }
    trace.Line(2);
    if (!Greater(amount, 0))
    {
        Set(self, VAR(is_shaking), 0);
        Set(self, VAR(shake_offset_x), 0);
        Set(self, VAR(shake_offset_y), 0);
    }
    trace.Line(3);
    const double offsetX = GetReal(self, VAR(shake_offset_x)), offsetY = GetReal(self, VAR(shake_offset_y));
    if (Equal(GetReal(self, VAR(id)), GetGlobalReal(VAR(ID_CAMERA))))
    {
        Set(self, VAR(x), GetReal(self, VAR(x)) + offsetX);
        Set(self, VAR(y), GetReal(self, VAR(y)) + offsetY);
    }
    else
    {
        Set(self, VAR(x), GetReal(self, VAR(shake_x_init)) + offsetX);
        Set(self, VAR(y), GetReal(self, VAR(shake_y_init)) + offsetY);
    }
    return result;
}

// Turns the object by an amount of degrees, scaled by the game's speed factor where the object uses it.
#include "game/entities/ComponentNumbers.h"

using namespace Game;

GAME_SCRIPT(scr_rotate_exe)
{
    trace.Line(1);
    Set(self, VAR(is_rotating), 0);
    if (!Get(self, VAR(can_rotate)).Truth()) return result;
    trace.Line(2);
    Set(self, VAR(is_rotating), 1);
    const Value given = arg(0);
    if (given.Text() != nullptr)
    {
        // The angle plus a text is the angle: only the speed factor's product reports.
        Set(self, VAR(num_amount), given);
        if (Get(self, VAR(can_speed_mod)).Truth()) TextMulAssign(given, GetGlobal(VAR(SPEED_MOD)));
        return result;
    }
    double amount = given.Real();
    if (Get(self, VAR(can_speed_mod)).Truth()) amount *= GetGlobalReal(VAR(SPEED_MOD));
    Set(self, VAR(num_amount), amount);
    Set(self, VAR(image_angle), GetReal(self, VAR(image_angle)) + amount);
    return result;
}

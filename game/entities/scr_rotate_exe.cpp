// Turns the object by an amount of degrees, scaled by the game's speed factor where the object uses it.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_rotate_exe)
{
    trace.Line(1);
    Set(self, VAR(is_rotating), 0);
    if (!Get(self, VAR(can_rotate)).Truth()) return result;
    trace.Line(2);
    Set(self, VAR(is_rotating), 1);
    double amount = Argument(argumentCount, arguments, 0).Real();
    if (Get(self, VAR(can_speed_mod)).Truth()) amount *= GetGlobalReal(VAR(SPEED_MOD));
    Set(self, VAR(num_amount), amount);
    Set(self, VAR(image_angle), GetReal(self, VAR(image_angle)) + amount);
    return result;
}

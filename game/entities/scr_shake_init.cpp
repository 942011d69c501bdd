// Switches the shake on or off and starts it at rest on the current position, each axis on a random side.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_shake_init)
{
    trace.Line(1);
    Set(self, VAR(can_shake), Argument(argumentCount, arguments, 0));
    Set(self, VAR(is_shaking), 0);
    Set(self, VAR(shake_offset_x), 0);
    Set(self, VAR(shake_offset_y), 0);
    Set(self, VAR(shake_x_init), Get(self, VAR(x)));
    Set(self, VAR(shake_y_init), Get(self, VAR(y)));
    trace.Line(2);
    Set(self, VAR(shake_direction_x), Call(BUILTIN(choose), self, other, {-1, 1}));
    Set(self, VAR(shake_direction_y), Call(BUILTIN(choose), self, other, {-1, 1}));
    return result;
}

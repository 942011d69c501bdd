// Sets up rotation and turns the object to its starting angle at once.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_rotate_init)
{
    trace.Line(1);
    Set(self, VAR(can_rotate), Argument(argumentCount, arguments, 0));
    Set(self, VAR(rotate_init), Argument(argumentCount, arguments, 1));
    Set(self, VAR(rotate_speed), Argument(argumentCount, arguments, 2));
    Set(self, VAR(image_angle), Get(self, VAR(rotate_init)));
    Set(self, VAR(num_rotate), Get(self, VAR(rotate_init)));
    Set(self, VAR(is_rotating), 0);
    return result;
}

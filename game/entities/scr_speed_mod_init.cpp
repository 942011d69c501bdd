// Sets the object's normal animation speed and applies the game's speed factor to it at once.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_speed_mod_init)
{
    trace.Line(1);
    Set(self, VAR(can_speed_mod), Argument(argumentCount, arguments, 0));
    Set(self, VAR(image_speed_default), Argument(argumentCount, arguments, 1));
    Set(self, VAR(image_speed), Get(self, VAR(image_speed_default)));
    trace.Line(2);
    CallScript(Script::scr_speed_mod_exe, self, other);
    return result;
}

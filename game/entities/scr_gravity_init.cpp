// Sets up gravity: its switch, strength, starting speeds and whether the object starts on the ground.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_gravity_init)
{
    trace.Line(1);
    Set(self, VAR(has_gravity), arg(0));
    Set(self, VAR(num_gravity), arg(1));
    Set(self, VAR(num_hspeed), arg(2));
    Set(self, VAR(num_vspeed), arg(3));
    Set(self, VAR(num_vspeed_max), arg(4));
    Set(self, VAR(is_touching_ground), arg(5));
    Set(self, VAR(num_gravity_mod), 1);
    return result;
}

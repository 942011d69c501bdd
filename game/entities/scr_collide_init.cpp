// Records on which sides the object collides, and from them whether it collides vertically and horizontally.
#include "game/entities/ComponentFlags.h"

using namespace Game;

GAME_SCRIPT(scr_collide_init)
{
    trace.Line(1);
    Set(self, VAR(can_collide_up), arg(0));
    Set(self, VAR(can_collide_down), arg(1));
    Set(self, VAR(can_collide_left), arg(2));
    Set(self, VAR(can_collide_right), arg(3));
    trace.Line(2);
    Set(self, VAR(can_collide_vertical), IntegerPartOn(arg(0)) || IntegerPartOn(arg(1)) ? 1 : 0);
    Set(self, VAR(can_collide_horizontal), IntegerPartOn(arg(2)) || IntegerPartOn(arg(3)) ? 1 : 0);
    return result;
}

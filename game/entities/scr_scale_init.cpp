// Sets up scaling and gives the object its starting scales at once, whether or not it may scale later.
#include "game/entities/ComponentFlags.h"

using namespace Game;

GAME_SCRIPT(scr_scale_init)
{
    trace.Line(1);
    Set(self, VAR(can_xscale), arg(0));
    Set(self, VAR(can_yscale), arg(1));
    Set(self, VAR(xscale_init), arg(2));
    Set(self, VAR(yscale_init), arg(3));
    Set(self, VAR(xscale_speed), arg(4));
    Set(self, VAR(yscale_speed), arg(5));
    Set(self, VAR(can_scale), IntegerPartOn(arg(0)) || IntegerPartOn(arg(1)) ? 1 : 0);
    trace.Line(2);
    Set(self, VAR(image_xscale), Get(self, VAR(xscale_init)));
    Set(self, VAR(image_yscale), Get(self, VAR(yscale_init)));
    Set(self, VAR(is_scaling), 0);
    Set(self, VAR(is_xscaling), 0);
    Set(self, VAR(is_yscaling), 0);
    return result;
}

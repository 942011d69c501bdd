// Turns the object right (1) or left (-1) by the sign of its horizontal scale, keeping its size.
#include "game/Game.h"

#include <cmath>

using namespace Game;

GAME_SCRIPT(scr_face_exe)
{
    trace.Line(1);
    Set(self, VAR(which_direction), Argument(argumentCount, arguments, 0));
    if (!Get(self, VAR(can_face)).Truth()) return result;
    trace.Line(2);
    Set(self, VAR(is_facing), Get(self, VAR(which_direction)));
    const double facing = std::trunc(GetReal(self, VAR(is_facing)));
    const double scale = GetReal(self, VAR(image_xscale));
    if ((facing == 1 && !Greater(scale, 0)) || (facing == -1 && !Less(scale, 0)))
        Set(self, VAR(image_xscale), -scale);
    return result;
}

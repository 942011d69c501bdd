// One step of falling onto the ground line: speed up while above it, move, snap to whole pixels, and stand
// on the line on reaching it. Only the object's own code sends it upwards.
#include "game/entities/ComponentNumbers.h"

#include <cmath>

using namespace Game;

GAME_SCRIPT(scr_gravity_exe)
{
    trace.Line(1);
    if (!Get(self, VAR(has_gravity)).Truth()) return result;
    Set(self, VAR(num_vspeed_mod), Argument(argumentCount, arguments, 0));
    const double ground = GetGlobalReal(VAR(ROOM_GROUND));
    trace.Line(2);
    if (Less(GetReal(self, VAR(y)), ground))
    {
        Set(self, VAR(is_touching_ground), 0);
        const Value gravity = Get(self, VAR(num_gravity));
        if (TextMulAssign(gravity, Get(self, VAR(num_vspeed_mod)))) return result;
        const double pull = gravity.Real() * GetReal(self, VAR(num_vspeed_mod));
        if (TextAddAssign(self, VAR(num_vspeed), pull)) return result;
        Set(self, VAR(num_vspeed), GetReal(self, VAR(num_vspeed)) + pull);
    }
    trace.Line(3);
    // A number plus a text leaves the number, as the language's operator does.
    const Value speed = Get(self, VAR(num_vspeed));
    double y = std::nearbyint(GetReal(self, VAR(y)) + (speed.Text() != nullptr ? 0 : speed.Real()));
    if (Greater(y, ground)) y = ground;
    Set(self, VAR(y), y);
    trace.Line(4);
    if (!Less(GetReal(self, VAR(y)), ground))
    {
        Set(self, VAR(y), ground);
        Set(self, VAR(is_touching_ground), 1);
        if (Greater(GetReal(self, VAR(num_vspeed)), 0)) Set(self, VAR(num_vspeed), 0);
    }
    return result;
}

// A value of a range at a level: the minimum at level 0, the maximum at the highest level, in equal steps
// between and beyond. Without level scaling there is no value.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_level_exe)
{
    trace.Line(1);
    if (!Get(self, VAR(has_level)).Truth()) return result;
    Set(self, VAR(num_level_mod_min), Argument(argumentCount, arguments, 0));
    Set(self, VAR(num_level_mod_max), Argument(argumentCount, arguments, 1));
    Set(self, VAR(num_level_mod_value), Argument(argumentCount, arguments, 2));
    trace.Line(2);
    const double min = GetReal(self, VAR(num_level_mod_min));
    const double highest = GetReal(self, VAR(num_level_max));
    // A highest level of 0 has no steps: every level gives the minimum rather than a value that is no number.
    const double increment = Equal(highest, 0) ? 0.0 : (GetReal(self, VAR(num_level_mod_max)) - min) / highest;
    Set(self, VAR(num_level_mod_increment), increment);
    Set(self, VAR(num_level_mod_current), min + increment * GetReal(self, VAR(num_level_mod_value)));
    return Return(result, Get(self, VAR(num_level_mod_current)));
}

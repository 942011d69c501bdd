// Sets up movement: which axes may move, the speed ranges, and the speeds to use, levelled when the object
// has set up level scaling before this.
#include "game/entities/ComponentFlags.h"

using namespace Game;

GAME_SCRIPT(scr_move_init)
{
    trace.Line(1);
    Set(self, VAR(can_move_x), arg(0));
    Set(self, VAR(can_move_y), arg(3));
    Set(self, VAR(can_move), IntegerPartOn(arg(0)) || IntegerPartOn(arg(3)) ? 1 : 0);
    Set(self, VAR(is_moving), 0);
    Set(self, VAR(is_moving_x), 0);
    Set(self, VAR(is_moving_y), 0);
    trace.Line(2);
    Set(self, VAR(move_speed_x_min), arg(1));
    Set(self, VAR(move_speed_x_max), arg(2));
    Set(self, VAR(move_speed_y_min), arg(4));
    Set(self, VAR(move_speed_y_max), arg(5));
    trace.Line(3);
    if (Get(self, VAR(has_level)).Truth())
    {
        const Value level = Get(self, VAR(num_level));
        Set(self, VAR(move_speed_x),
            CallScript(Script::scr_level_exe, self, other,
                       {Get(self, VAR(move_speed_x_min)), Get(self, VAR(move_speed_x_max)), level}));
        Set(self, VAR(move_speed_y),
            CallScript(Script::scr_level_exe, self, other,
                       {Get(self, VAR(move_speed_y_min)), Get(self, VAR(move_speed_y_max)), level}));
    }
    else
    {
        Set(self, VAR(move_speed_x), Get(self, VAR(move_speed_x_min)));
        Set(self, VAR(move_speed_y), Get(self, VAR(move_speed_y_min)));
    }
    return result;
}

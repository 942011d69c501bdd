// One movement step in a named direction; "HORIZONTAL" and "VERTICAL" follow the sign of the speed. A
// horizontal step that would end past the stage's edge (less a share of the sprite) is taken back.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_move_exe)
{
    trace.Line(1);
    Set(self, VAR(is_moving), 0);
    Set(self, VAR(is_moving_x), 0);
    Set(self, VAR(is_moving_y), 0);
    if (!Get(self, VAR(can_move)).Truth()) return result;
    trace.Line(2);
    Set(self, VAR(which_dir), Argument(argumentCount, arguments, 0));
    Set(self, VAR(num_amount), 0);
    const Value direction = Get(self, VAR(which_dir));
    const auto start = [&](double sign, const VariableSlotRecord& axisAllowed, const VariableSlotRecord& axisMoving) {
        if (!Get(self, axisAllowed).Truth()) return;
        Set(self, VAR(num_amount), sign);
        Set(self, VAR(is_moving), 1);
        Set(self, axisMoving, 1);
    };
    if (StateIs(direction, "UP")) start(-1, VAR(can_move_y), VAR(is_moving_y));
    if (StateIs(direction, "DOWN") || StateIs(direction, "VERTICAL")) start(1, VAR(can_move_y), VAR(is_moving_y));
    if (StateIs(direction, "LEFT")) start(-1, VAR(can_move_x), VAR(is_moving_x));
    if (StateIs(direction, "RIGHT") || StateIs(direction, "HORIZONTAL")) start(1, VAR(can_move_x), VAR(is_moving_x));
    trace.Line(3);
    double amount = GetReal(self, VAR(num_amount)) * Argument(argumentCount, arguments, 1).Real();
    if (Get(self, VAR(can_speed_mod)).Truth()) amount *= GetGlobalReal(VAR(SPEED_MOD));
    Set(self, VAR(num_amount), amount);
    trace.Line(4);
    if (Get(self, VAR(is_moving_x)).Truth())
    {
        const double before = GetReal(self, VAR(x));
        const double x = before + amount;
        Set(self, VAR(x), x);
        if (Get(self, VAR(can_bump_wall)).Truth())
        {
            const double margin = GetReal(self, VAR(sprite_width)) * 0.15 * GetReal(self, VAR(is_facing));
            if ((Less(x, GetGlobalReal(VAR(ROOM_LEFT)) + margin) && Less(amount, 0)) ||
                (Greater(x, GetGlobalReal(VAR(ROOM_RIGHT)) - margin) && Greater(amount, 0)))
            {
                // Taking the step back puts the object where it stood: a step too long for a real to hold
                // beside the position would come back elsewhere (0, or no number for an infinite one).
                Set(self, VAR(has_bumped_wall), 1);
                Set(self, VAR(x), before);
            }
        }
    }
    trace.Line(5);
    if (Get(self, VAR(is_moving_y)).Truth()) Set(self, VAR(y), GetReal(self, VAR(y)) + amount);
    return result;
}

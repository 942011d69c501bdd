// A change of the monster's health meter. Changes are measured on a meter of 1000 and scaled to the meter's
// size, which grows with the score; a full meter refills the reserve, restores the timer and counts a
// rampage; the level and the speeds that follow it are recomputed from the new health.
#include "game/Game.h"

#include <cmath>

using namespace Game;

GAME_SCRIPT(scr_health_update)
{
    trace.Line(1);
    if (!Get(self, VAR(has_health)).Truth()) return result;
    trace.Line(2);
    if (Less(GetReal(self, VAR(num_health_max)), 1000))
    {
        double size = std::floor(GetGlobalReal(VAR(GAMEPLAY_SCORE)) * 4 / 100) * 100 + 500;
        if (Greater(size, 1000)) size = 1000;
        Set(self, VAR(num_health_max), size);
    }
    trace.Line(3);
    const double amount = Argument(argumentCount, arguments, 0).Real();
    Set(self, VAR(num_health_mod), amount / (1000 / GetReal(self, VAR(num_health_max))));
    trace.Line(4);
    Set(self, VAR(num_health), GetReal(self, VAR(num_health)) + GetReal(self, VAR(num_health_mod)));
    trace.Line(5);
    if (!Greater(GetReal(self, VAR(num_health)), 0)) Set(self, VAR(num_health), 0);
    trace.Line(6);
    if (!Less(GetReal(self, VAR(num_health)), GetReal(self, VAR(num_health_max))))
    {
        Set(self, VAR(num_health), Get(self, VAR(num_health_max)));
        Set(self, VAR(num_hp), Get(self, VAR(num_hp_max)));
        Set(self, VAR(timer_max), Get(self, VAR(timer_max_init)));
        Set(self, VAR(num_rampages), GetReal(self, VAR(num_rampages)) + 1);
    }
    trace.Line(7);
    const Value level = CallScript(Script::scr_level_exe, self, other,
                                   {0, Get(self, VAR(num_health_max)), Get(self, VAR(num_health))});
    Set(self, VAR(num_level), std::ceil(level.Real() * 0.0001));
    trace.Line(8);
    const Value current = Get(self, VAR(num_level));
    const struct
    {
        const VariableSlotRecord *target, *low, *high;
    } levelled[] = {
        {&VAR(num_jump_speed), &VAR(num_jump_speed_min), &VAR(num_jump_speed_max)},
        {&VAR(move_speed_x), &VAR(move_speed_x_min), &VAR(move_speed_x_max)},
        {&VAR(move_speed_y), &VAR(move_speed_y_min), &VAR(move_speed_y_max)},
    };
    for (const auto& l : levelled)
        Set(self, *l.target, CallScript(Script::scr_level_exe, self, other, {Get(self, *l.low), Get(self, *l.high), current}));
    Set(self, VAR(image_speed_default), CallScript(Script::scr_level_exe, self, other, {10, 15, current}));
    return result;
}

// A prototype monster: its sprite, a step divider, and the wander cycle starting idle.
#include "game/Game.h"

using namespace Game;

// Prepares what the monster's step event reads, so x_next and timer_step must be set before the
// first step in play. RULER_TINY must already hold its value, since walk_speed is a tenth of it.
GAME_EVENT(vtl_Object_obj_monster_Create_0)
{
    trace.Line(1);
    constexpr int32_t kOther = 7, kUser0 = 10;
    Call(BUILTIN(event_perform), self, other, {kOther, kUser0});
    Set(self, VAR(timer_step_init), 5);
    // Starting at 0 makes the first step in play wander; the reload to 5 then puts the next ones
    // at steps 7 and 13.
    Set(self, VAR(timer_step), 0);
    Set(self, VAR(alarm_idle_min), 20);
    Set(self, VAR(alarm_idle_max), 50);
    Set(self, VAR(alarm_walk_min), 20);
    Set(self, VAR(alarm_walk_max), 100);
    Set(self, VAR(image_speed), 10);
    Set(self, VAR(walk_speed), GetGlobalReal(VAR(RULER_TINY)) * 0.1);
    Set(self, VAR(x_next), Get(self, VAR(x)));
    Set(self, VAR(FSM_Movement), "IDLE [INI]");
    Set(self, VAR(is_active), 1);
    for (const VariableSlotRecord* modifier : {&VAR(image_xscale_mod), &VAR(image_yscale_mod), &VAR(image_angle_mod)})
        Set(self, *modifier, 0.1);
}

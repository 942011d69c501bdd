// While flying from a hit: drift sideways, let gravity come back, and end the state on landing (dead or
// not). A flight that never lands is ended after 100 steps and reported so it can be fixed.
#include "game/Game.h"

#include <algorithm>
#include <string>

using namespace Game;

GAME_SCRIPT(scr_state_being_hit_exe)
{
    trace.Line(1);
    Set(self, VAR(is_taking_physical), 0);
    Set(self, VAR(is_taking_fire), 0);
    CallScript(Script::scr_move_exe, self, other, {"HORIZONTAL", Get(self, VAR(num_hspeed))});
    trace.Line(2);
    const double gravity = GetReal(self, VAR(num_gravity_mod));
    Set(self, VAR(num_gravity_mod), std::min(gravity * (1 + 0.1 * gravity), 1.0));
    trace.Line(3);
    const bool landed =
        Get(self, VAR(is_touching_ground)).Truth() && !Less(GetReal(self, VAR(num_vspeed)), 0);
    const double abort = GetReal(self, VAR(timer_state_being_hit_abort));
    if (landed || !Greater(abort, 0))
    {
        Set(self, VAR(num_gravity_mod), 1);
        Set(self, VAR(num_hspeed), 0);
        if (!Greater(GetReal(self, VAR(num_health)), 0))
            Set(self, VAR(fsm_state), "DIE [INI]");
        else
            Set(self, VAR(is_invincible), 0);
    }
    trace.Line(4);
    if (Greater(abort, 0))
    {
        Set(self, VAR(timer_state_being_hit_abort), abort - 1);
        return result;
    }
    trace.Line(5);
    const Value name = Call(BUILTIN(object_get_name), self, other, {Get(self, VAR(object_index))});
    const std::string object = name.Text() != nullptr ? name.Text() : "";
    Call(BUILTIN(show_message), self, other, {("FIX THIS - " + object + " HAD TO ABORT BEING HIT!").c_str()});
    Call(BUILTIN(show_debug_message), self, other, {(object + " HAD TO ABORT BEING HIT!").c_str()});
    return result;
}

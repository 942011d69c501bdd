// An attack that strikes the priestesses' shield bubbles instead of what stands behind them: a shield the
// attacker touches is hurt and starts its hit reaction, and the attacker is stopped as if it hit the ground.
#include "game/components/Attack.h"

using namespace Game;

GAME_SCRIPT(scr_attack_magic_shield_exe)
{
    trace.Line(1);
    if (!Get(self, VAR(can_attack)).Truth()) return result;
    trace.Line(2);
    StoreAttack(self, argumentCount, arguments);
    trace.Line(3);
    const Value which = Get(self, VAR(which_object));
    With(which.IsNumber() ? WithTarget(which.Real()) : TARGET_NOONE, self, other, [&] {
        const Value touched = Call(BUILTIN(collision_circle), self, other,
                                   {Get(self, VAR(x)), Get(self, VAR(y)),
                                    GetGlobalReal(VAR(RULER_MEDIUM)) * GetReal(self, VAR(image_xscale)),
                                    Get(other, VAR(id)), 0, 0});
        if (!touched.IsNumber() || ToIndex(touched.Real()) < 0) return;
        // A spent bubble fading out still stops what reaches it, but is not hit back out of its fade: hit on
        // every step of a stream of flames, it would stand at full strength and keep its priestess safe.
        if (Get(self, VAR(has_spawned)).Truth() && !TextHas(Get(self, VAR(fsm_state)), "DIE"))
        {
            Set(self, VAR(fsm_state), "BEING HIT [INI]");
            Set(self, VAR(num_health),
                GetReal(self, VAR(num_health)) -
                    GetReal(other, VAR(num_damage)) * GetGlobalReal(VAR(GAMEPLAY_NUM_DEFENSE_MOD)));
        }
        Set(other, VAR(is_smoking), 0);
        Set(other, VAR(timer_part_fx), 5);
        Set(other, VAR(timer_part), 105);
        Set(other, VAR(speed), 0.5);
        Set(other, VAR(fsm_state), "HIT GROUND [EXE]");
    });
    return result;
}

// The first form of the shield attack, kept for reference: it takes the hit on the attacker itself and
// reports it in message boxes.
#include "game/components/Attack.h"

using namespace Game;

// Records the attack on the caller, then visits each instance of which_object and runs a collision
// test with the caller as the running instance. The result travels through the caller's
// id_attack_target, which decides whether that visit costs the caller health. Nothing happens
// unless can_attack is set.
GAME_SCRIPT(scr_attack_magic_shield_exe_REF)
{
    trace.Line(1);
    if (!Get(self, VAR(can_attack)).Truth()) return result;
    trace.Line(2);
    StoreAttack(self, argumentCount, arguments);
    trace.Line(3);
    const Value which = Get(self, VAR(which_object));
    // With rebinds self to the visited instance, so the caller is kept under its own name for the
    // writes inside.
    CInstance* attacker = self;
    With(which.IsNumber() ? ToIndex(which.Real()) : TARGET_NOONE, self, other, [&] {
        CInstance* shield = self;
        // Cleared on each visit, so a result from the previous instance cannot count for this one.
        Set(attacker, VAR(id_attack_target), TARGET_NOONE);
        CInstance* running = attacker;
        CInstance* previous = shield;
        With(ToIndex(GetReal(attacker, VAR(id))), running, previous, [&] {
            Set(running, VAR(id_attack_target),
                Call(BUILTIN(collision_circle), running, previous,
                     {Get(shield, VAR(x)), Get(shield, VAR(y)),
                      GetGlobalReal(VAR(RULER_MEDIUM)) * GetReal(shield, VAR(image_xscale)), Get(shield, VAR(id)),
                      0, 0}));
        });
        const Value touched = Get(attacker, VAR(id_attack_target));
        // No hit ends only this visit; the remaining instances are still tested.
        if (!touched.IsNumber() || ToIndex(touched.Real()) < 0) return;
        Set(attacker, VAR(is_hitting), 0);
        Set(attacker, VAR(is_hit), 1);
        Set(attacker, VAR(fsm_state), "BEING HIT [INI]");
        // With health 10, damage 4 and a modifier of 0.5, 8 is left. Each further instance that
        // passes the test subtracts again.
        Set(attacker, VAR(num_health),
            GetReal(attacker, VAR(num_health)) -
                GetReal(attacker, VAR(num_damage)) * GetGlobalReal(VAR(GAMEPLAY_NUM_DEFENSE_MOD)));
        Call(BUILTIN(show_message), self, other, {"this happens"});
        Call(BUILTIN(show_message), self, other, {Call(BUILTIN(string), self, other, {Get(attacker, VAR(num_health))})});
    });
    trace.Line(4);
    if (GetGlobal(VAR(DEBUG_MODE)).Truth()) Set(self, VAR(draw_attack_box), 1);
    return result;
}

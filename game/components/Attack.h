// One attack of an entity: every instance of the target object whose box meets the attack rectangle is
// tested against its weaknesses, invincibility and magic shield, may be swallowed by the monster's bite,
// loses health and is sent into the state the attacker names. The earlier form differs in a few rules,
// chosen by the flag.
#pragma once

#include "game/Game.h"

#include <cstring>
#include <initializer_list>
#include <string>

// At global scope: the slot records the helper macros name are global.

// The eight arguments of an attack, kept on the attacker.
inline void StoreAttack(CInstance* self, int32_t argumentCount, RValue** arguments)
{
    using namespace Game;
    const VariableSlotRecord* slots[] = {&VAR(num_attack_x1), &VAR(num_attack_y1), &VAR(num_attack_x2),
                                         &VAR(num_attack_y2), &VAR(which_object),  &VAR(num_damage),
                                         &VAR(which_state),   &VAR(type_damage)};
    for (int32_t i = 0; i < 8; ++i)
        Set(self, *slots[i], Argument(argumentCount, arguments, i));
}

inline bool TextIs(const Game::Value& v, const char* text)
{
    return v.Text() != nullptr && std::strcmp(v.Text(), text) == 0;
}

inline bool TextHas(const Game::Value& v, const char* part)
{
    return v.Text() != nullptr && std::strstr(v.Text(), part) != nullptr;
}

inline bool IsObject(CInstance* instance, std::initializer_list<int32_t> objects)
{
    const double object = Game::GetReal(instance, VAR(object_index));
    for (int32_t o : objects)
        if (Game::Equal(object, o)) return true;
    return false;
}

// The first landed hit of a stage counts a game played.
inline void CountGamePlayed(CInstance*& self, CInstance*& other)
{
    using namespace Game;
    if (Get(self, VAR(first_attack)).Truth()) return;
    Set(self, VAR(first_attack), 1);
    for (const char* stat : {"STAT_GAMES_PLAYED", "GLOBAL_STAT_GAMES_PLAYED"})
        Call(BUILTIN(steam_set_stat_int), self, other,
             {stat, Call(BUILTIN(steam_get_stat_int), self, other, {stat}).Real() + 1});
    if (Call(BUILTIN(steam_get_achievement), self, other, {"ACHIEVEMENT_GLOBAL_GAMES_PLAYED"}).Truth())
        CallScript(Script::scr_achievement_set, self, other, {12});
}

// The hit on one target, run with the target as self and the attacker as other.
inline void HitTarget(CInstance*& self, CInstance*& other, bool earlier)
{
    using namespace Game;
    CInstance* attacker = other;
    if (!Get(self, VAR(has_spawned)).Truth()) return;
    const Value state = Get(attacker, VAR(which_state));
    const bool bite = TextIs(state, "EAT");
    if (bite && !Get(self, VAR(can_be_eaten)).Truth()) return;
    Set(self, VAR(is_hit), 0);
    const Value kind = Get(attacker, VAR(type_damage));
    if (TextIs(kind, "PHYSICAL") && Get(self, VAR(can_take_physical)).Truth())
    {
        Set(self, VAR(is_hit), 1);
        Set(self, VAR(is_taking_physical), 1);
    }
    if (TextIs(kind, "FIRE") && Get(self, VAR(can_take_fire)).Truth())
    {
        Set(self, VAR(is_hit), 1);
        Set(self, VAR(is_taking_fire), 1);
    }
    // A raging monster does not knock down what the village builds, walls apart.
    if (TextHas(Get(attacker, VAR(fsm_attack)), "RAGE") &&
        IsObject(self, {Object::obj_construction_001, Object::obj_house_001, Object::obj_barracks_001,
                        Object::obj_tower_001, Object::obj_turret_001}))
    {
        Set(self, VAR(is_hit), 0);
        Set(self, VAR(is_taking_physical), 0);
    }
    if (!Get(self, VAR(is_hit)).Truth()) return;
    Set(self, VAR(is_being_hit_by), Get(attacker, VAR(id)));
    if (Get(self, VAR(is_invincible)).Truth()) return;
    // Held in the monster's jaws, an entity is reached by the bite alone: no blow or fire throws it out of
    // the meal. (The bite still takes it again while it holds it, each time from the bite's budget.)
    if (!bite && TextIs(Get(self, VAR(fsm_state)), "EAT [INI]")) return;
    // A shield stops everything but a bite.
    if (Get(self, VAR(is_in_magic_shield)).Truth() && (earlier || !bite || !Get(self, VAR(can_be_eaten)).Truth()))
        return;
    Set(attacker, VAR(is_hitting), 1);
    const double player = GetGlobalReal(VAR(ID_PLAYER));
    const bool attackerIsPlayer = Equal(GetReal(attacker, VAR(id)), player);
    if (attackerIsPlayer && bite && Get(self, VAR(can_be_eaten)).Truth())
    {
        if (!Get(attacker, VAR(first_eat)).Truth()) Set(attacker, VAR(first_eat), 1);
        if (!earlier)
        {
            Set(self, VAR(depth), GetReal(self, VAR(depth)) + Call(BUILTIN(random), self, other, {100}).Real());
            Set(attacker, VAR(num_can_eat), GetReal(attacker, VAR(num_can_eat)) - 1);
            Set(self, VAR(num_health), 0);
        }
        Set(attacker, VAR(num_damage), 10000);
    }
    Set(self, VAR(num_damage_taken), Get(attacker, VAR(num_damage)));
    const double damage = GetReal(attacker, VAR(num_damage));
    if (!Equal(GetReal(self, VAR(id)), player))
    {
        if (!earlier)
            With(ToIndex(player) >= 0 ? ToIndex(player) : TARGET_NOONE, self, other,
                 [&] { CountGamePlayed(self, other); });
        double loss = damage * GetGlobalReal(VAR(GAMEPLAY_NUM_DEFENSE_MOD));
        if (IsObject(self, {Object::obj_peasant_001}))
            loss = damage;
        else if (IsObject(self, {Object::obj_egg_001}))
            loss = damage * 0.5;
        Set(self, VAR(num_health), GetReal(self, VAR(num_health)) - loss);
        if (!Greater(GetReal(self, VAR(num_health)), 0)) Set(self, VAR(num_health), 0);
        // The state is text by contract; a caller that broke it leaves the target's state alone.
        if (!IsObject(self, {Object::obj_baby_001}) && state.Text() != nullptr)
            Set(self, VAR(fsm_state), (std::string(state.Text()) + " [INI]").c_str());
        return;
    }
    if (Get(self, VAR(is_rampaging)).Truth() && GetGlobal(VAR(GAMEPLAY_IS_RAMPAGING)).Truth()) return;
    Set(self, VAR(timer_is_hit_meter), 3);
    if (Greater(GetReal(self, VAR(num_health)), 0))
        CallScript(Script::scr_health_update, self, other, {-damage});
    else
    {
        Set(self, VAR(num_hp), GetReal(self, VAR(num_hp)) - damage);
        if (!Greater(GetReal(self, VAR(num_hp)), 0))
        {
            Set(self, VAR(num_hp), 0);
            if (earlier) Call(BUILTIN(show_message), self, other, {"GAME OVER"});
        }
    }
}

inline void Attack(CInstance*& self, CInstance*& other, int32_t argumentCount, RValue** arguments,
                   StackTraceScope& trace, bool earlier)
{
    using namespace Game;
    trace.Line(1);
    if (!Get(self, VAR(can_attack)).Truth()) return;
    trace.Line(2);
    StoreAttack(self, argumentCount, arguments);
    trace.Line(3);
    const Value which = Get(self, VAR(which_object));
    // A target that is no integer (NaN, an infinity, one beyond the range) names no instance, not the attacker.
    const int32_t target = which.IsNumber() ? WithTarget(which.Real()) : TARGET_NOONE;
    CInstance* attacker = self;
    With(target, self, other, [&] {
        CInstance* candidate = self;
        if (earlier) Set(attacker, VAR(is_hitting), 0);
        Set(attacker, VAR(id_attack_target),
            Call(BUILTIN(collision_rectangle), attacker, candidate,
                 {Get(attacker, VAR(num_attack_x1)), Get(attacker, VAR(num_attack_y1)),
                  Get(attacker, VAR(num_attack_x2)), Get(attacker, VAR(num_attack_y2)), Get(candidate, VAR(id)), 0,
                  0}));
        const Value hit = Get(attacker, VAR(id_attack_target));
        const int32_t found = hit.IsNumber() ? ToIndex(hit.Real()) : TARGET_NOONE;
        if (found < 0) return;
        CInstance* running = attacker;
        CInstance* previous = candidate;
        With(found, running, previous, [&] { HitTarget(running, previous, earlier); });
    });
    trace.Line(4);
    if (GetGlobal(VAR(DEBUG_MODE)).Truth()) Set(self, VAR(draw_attack_box), 1);
}

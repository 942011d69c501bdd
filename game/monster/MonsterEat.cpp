// The bite: up to five victims early in the animation, a chew and a swallow timed on its frames, and once
// the monster has finished a first bite, a way to cut the animation short.
#include "game/monster/Monster.h"

using namespace Game;

static bool MoveKeyHeld()
{
    return MonsterGlobalOn(VAR(INPUT_LEFT_HELD)) || MonsterGlobalOn(VAR(INPUT_RIGHT_HELD)) ||
           MonsterGlobalOn(VAR(INPUT_ACTION1_HELD)) || MonsterGlobalOn(VAR(INPUT_ACTION3_HELD));
}

static void BackToIdle(CInstance* self)
{
    Set(self, VAR(fsm_anim), "IDLE [INI]");
    Set(self, VAR(fsm_attack), "IDLE [INI]");
}

void MonsterEatEntry(CInstance*& self, CInstance*& other)
{
    Set(self, VAR(timer_input_dash), 0);
    Set(self, VAR(num_hspeed_target), 0);
    Set(self, VAR(has_hit), 0);
    Set(self, VAR(is_playing_sfx_chew_001), 0);
    Set(self, VAR(is_playing_sfx_swallow_001), 0);
    Set(self, VAR(SFX_short_chew), -4);
    Set(self, VAR(image_index), 0);
    Set(self, VAR(num_can_eat), 5);
    MonsterSnarl(self, other);
    Set(self, VAR(fsm_anim), "EAT [INI]");
    Set(self, VAR(fsm_attack), "EAT [EXE]");
}

static void Chew(CInstance* self, CInstance* other, const Value& volume)
{
    Set(self, VAR(is_playing_sfx_chew_001), 1);
    SetGlobalAt(VAR(ARRAY_SFX), 2, 1, volume);
    Set(self, VAR(SFX_short_chew), MonsterPlay(self, other, Sound::sfx_chew_001, 0.9, 1.1));
}

static void Swallow(CInstance* self, CInstance* other)
{
    Set(self, VAR(is_playing_sfx_swallow_001), 1);
    MonsterPlay(self, other, Sound::sfx_swallow_001, 0.9, 1.1);
}

void MonsterEat(CInstance*& self, CInstance*& other)
{
    const double frame = MonsterReal(self, VAR(image_index));
    bool bitten = false;
    if (Greater(MonsterReal(self, VAR(num_can_eat)), 0.5) && Less(frame, 200))
    {
        // The catch is what the jaws take: a landing's stomp earlier in the step leaves its own hit behind.
        Set(self, VAR(is_hitting), 0);
        const double small = GetGlobalReal(VAR(RULER_SMALL));
        const double facing = MonsterReal(self, VAR(is_facing));
        const double x = MonsterReal(self, VAR(x));
        const double y = MonsterReal(self, VAR(y));
        CallScript(Script::scr_attack_exe, self, other,
                   {x + 0.25 * small * facing, y - small, x + small * facing,
                    y + 0.01 * GetGlobalReal(VAR(RULER_TINY)), Object::obj_playerCanHit, Get(self, VAR(num_attack)),
                    "EAT", "PHYSICAL"});
        bitten = MonsterOn(self, VAR(is_hitting));
    }
    if (bitten) Set(self, VAR(has_hit), 1);
    const bool caught = MonsterOn(self, VAR(has_hit));
    const bool moving = MoveKeyHeld();

    if (MonsterIs(self, VAR(fsm_anim), "EAT [EXE]") &&
        CallScript(Script::scr_is_animation_done, self, other).Truth())
        BackToIdle(self);
    // Once a first bite is done a catch may be cut short by moving, and a miss ends at once.
    if (MonsterIs(self, VAR(fsm_anim), "EAT [EXE]") && MonsterOn(self, VAR(first_eat_done)) && Greater(frame, 200))
    {
        if (!caught || (Greater(frame, 300) && moving)) BackToIdle(self);
    }
    if (MonsterGlobalOn(VAR(INPUT_ACTION2_PRESSED))) Set(self, VAR(fsm_attack), "ATTACK FIRE [INI]");
    if (!MonsterHolds(self, VAR(fsm_attack), "EAT"))
    {
        if (MonsterGlobalOn(VAR(GAMEPLAY_FIRST_EAT)))
            SetGlobal(VAR(GAMEPLAY_FIRST_EAT), GetGlobalReal(VAR(GAMEPLAY_FIRST_EAT)) - 2);
        Set(self, VAR(first_eat_done), 1);
    }
    // A first bite that catches nothing does not count as the first eat.
    if (!caught && MonsterIs(self, VAR(fsm_anim), "EAT [EXE]") && !MonsterOn(self, VAR(first_eat_done)) &&
        Greater(frame, 200))
    {
        Set(self, VAR(first_eat), 0);
        Set(self, VAR(first_eat_done), 0);
        BackToIdle(self);
    }

    if (!MonsterOn(self, VAR(is_playing_sfx_chew_001)))
    {
        if (!caught)
            Chew(self, other, 0.25);
        else if (Greater(frame, 200))
            Chew(self, other, Call(BUILTIN(random_range), self, other, {0.15, 0.75}));
    }
    const bool done = MonsterOn(self, VAR(first_eat_done));
    if (Greater(frame, 300) && done && moving && !MonsterOn(self, VAR(is_playing_sfx_swallow_001)))
        Swallow(self, other);
    if (Greater(frame, 250) && done && caught && moving &&
        Less(Call(BUILTIN(irandom), self, other, {100}).Real(), 50))
        Call(BUILTIN(audio_sound_gain), self, other, {Get(self, VAR(SFX_short_chew)), 0, 50});
    if (Greater(frame, 600) && !MonsterOn(self, VAR(is_playing_sfx_swallow_001))) Swallow(self, other);
    if (!caught && Greater(frame, 75))
        Call(BUILTIN(audio_sound_gain), self, other, {Get(self, VAR(SFX_short_chew)), 0, 50});
}

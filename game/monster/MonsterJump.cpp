// The monster's jump machine: take-off, flapping and the costly climb in the air, the landing stomp, and
// the camera's height and zoom while it flies.
#include "game/monster/Monster.h"

#include <algorithm>
#include <cmath>

using namespace Game;

// Runs the jump as a two-state machine on fsm_action, where an "[INI]" value is an entry that
// falls through to its "[EXE]" step within the same call. OnGround requests a jump, TakeOff gives
// the launch speed on the next run, and Airborne works until MonsterLanding sends both fsm_action
// and fsm_state back to their entries. A negative num_vspeed is upward motion throughout.
// num_attack_mod carries the fall speed into the landing, whose attack TouchDown then resets on
// the machine's following run.
static void TouchDown(CInstance*& self, CInstance*& other)
{
    MonsterAttackReset(self, other);
    // With makes self the camera target inside the block and the monster again after it, so the
    // same name writes to two different instances here.
    With(MonsterInstanceOf(GetGlobal(VAR(ID_CAMERA_TARGET))), self, other,
         [&]
         {
             if (!StateHolds(self, VAR(fsm_state), "MOVE TO TARGET")) Set(self, VAR(fsm_state), "FOLLOW TARGET [EXE]");
         });
    Set(self, VAR(fsm_action), "IDLE [EXE]");
}

static void TakeOff(CInstance*& self, CInstance*& other)
{
    // The tutorial reads first_jump and first_dash_jump to learn which instructions have been
    // followed. The dash flag has to be tested before is_dashing is cleared below, or a dash jump
    // would go unnoticed.
    Set(self, VAR(first_jump), 1);
    if (MonsterOn(self, VAR(is_dashing))) Set(self, VAR(first_dash_jump), 1);
    Set(self, VAR(is_dashing), 0);

    // With the power-up running outside a rampage, the launch speed is worked out afresh from its
    // minimum and maximum; otherwise num_jump_speed keeps the value it had.
    if (Greater(MonsterReal(self, VAR(timer_unlimited_jump)), 0) && !MonsterGlobalOn(VAR(GAMEPLAY_IS_RAMPAGING)))
    {
        Set(self, VAR(num_jump_speed),
            CallScript(Script::scr_level_exe, self, other,
                       {Get(self, VAR(num_jump_speed_min)), Get(self, VAR(num_jump_speed_max)), 6}));
        Set(self, VAR(num_vspeed), -MonsterReal(self, VAR(num_jump_speed)));
    }
    else
    {
        const double launch = MonsterReal(self, VAR(num_jump_speed));
        // With num_health at zero the leap is doubled: a num_jump_speed of 10 gives -20 instead of
        // -10. num_jump_speed itself stays at 10, so flaps and the cut on release still reckon
        // with the single launch.
        Set(self, VAR(num_vspeed), Equal(MonsterReal(self, VAR(num_health)), 0) ? -2 * launch : -launch);
    }

    // The camera keeps following the monster's x but holds its height, unless it is gliding elsewhere.
    CInstance* monster = self;
    // Inside the block self is the camera target, which is why the monster's pointer was saved
    // first. A target that follows another instance is left alone.
    With(MonsterInstanceOf(GetGlobal(VAR(ID_CAMERA_TARGET))), self, other, [&] {
        if (!Equal(GetReal(self, VAR(my_target)), Instance_GetID(monster))) return;
        if (StateHolds(self, VAR(fsm_state), "MOVE TO TARGET"))
            Set(self, VAR(target_y), GetGlobal(VAR(ROOM_GROUND)));
        else
        {
            Set(self, VAR(target_y), Get(self, VAR(y)));
            Set(self, VAR(fsm_state), "LOCK Y [EXE]");
        }
    });
    // Closes the double-tap window, so that a tap before take-off cannot pair with one after
    // landing.
    Set(self, VAR(timer_input_dash), 0);
    Set(self, VAR(audio_id_jump), MonsterPlay(self, other, Sound::sfx_dash, 0.3, 0.45));
    Set(self, VAR(fsm_anim), "JUMP [INI]");
    Set(self, VAR(fsm_action), "JUMP [EXE]");
    Set(self, VAR(fsm_attack), "IDLE [INI]");
}

static void OnGround(CInstance*& self, CInstance*& other)
{
    // This test grants can_jump but does not withdraw it, so a later attack does not take the jump
    // away here; the request below bars a rage by itself.
    if (MonsterHolds(self, VAR(fsm_attack), "IDLE") &&
        (MonsterHolds(self, VAR(fsm_state), "IDLE") || MonsterHolds(self, VAR(fsm_state), "WALK")))
        Set(self, VAR(can_jump), 1);
    // The zoom is the spawned camera's: before its spawn step it has none.
    With(MonsterInstanceOf(GetGlobal(VAR(ID_CAMERA))), self, other, [&] {
        if (!Get(self, VAR(has_spawned)).Truth()) return;
        if (!Equal(GetReal(self, VAR(zoom_target)), 1)) MonsterEaseZoom(self, 1, 0.025);
    });
    // The request is acted on at the next run, because MonsterJumpMachine has already passed its
    // entry tests by now.
    if (!MonsterHolds(self, VAR(fsm_attack), "RAGE") && MonsterOn(self, VAR(can_jump)) &&
        MonsterGlobalOn(VAR(INPUT_ACTION1_PRESSED)) && MonsterOn(self, VAR(is_touching_ground)))
        Set(self, VAR(fsm_action), "JUMP [INI]");
}

static void Airborne(CInstance*& self, CInstance*& other)
{
    const bool pressed = MonsterGlobalOn(VAR(INPUT_ACTION1_PRESSED));
    const bool held = MonsterGlobalOn(VAR(INPUT_ACTION1_HELD));
    const bool rampaging = MonsterGlobalOn(VAR(GAMEPLAY_IS_RAMPAGING));
    const bool unlimited = Greater(MonsterReal(self, VAR(timer_unlimited_jump)), 0);
    const double launch = MonsterReal(self, VAR(num_jump_speed));
    // A press sounds the flap even while rising, but changes the speed only when the monster
    // falls. With a launch of 10 the power-up sets -5, while an ordinary flap sets max(-1, -10), a
    // slow rise of 1.
    if (MonsterOn(self, VAR(can_jump)) && pressed)
    {
        Set(self, VAR(audio_id_flap), MonsterPlay(self, other, Sound::sfx_dash, 0.4, 0.7));
        if (Greater(MonsterReal(self, VAR(num_vspeed)), 0))
        {
            if (unlimited && !rampaging)
            {
                // The power-up lifts by half a launch, but not near the top of the room.
                if (Greater(MonsterReal(self, VAR(y)), GetGlobalReal(VAR(ROOM_TOP)) + GetGlobalReal(VAR(RULER_SMALL))))
                    Set(self, VAR(num_vspeed), -0.5 * launch);
            }
            else
                Set(self, VAR(num_vspeed), std::max(-1.0, -launch));
        }
    }
    // Holding the button while rising costs health step by step: at num_level 2 and a cost of 1
    // the update is -(2 + 1) * 1 = -3. The step of the press itself is free, as are the power-up
    // and a rampage.
    if (held && !Greater(MonsterReal(self, VAR(timer_unlimited_jump)), 0) && !rampaging && !pressed &&
        Less(MonsterReal(self, VAR(num_vspeed)), 0))
        CallScript(Script::scr_health_update, self, other,
                   {-(MonsterReal(self, VAR(num_level)) + 1) * MonsterReal(self, VAR(num_health_cost_jump))});
    const double ground = GetGlobalReal(VAR(ROOM_GROUND));
    const double small = GetGlobalReal(VAR(RULER_SMALL));
    // Letting go cuts the climb short: at a launch of 10, a speed of -10 becomes -2, while -1
    // stays as it is. Within RULER_SMALL of the ground nothing is cut, which leaves even a brief
    // tap a small hop.
    if (Less(MonsterReal(self, VAR(num_vspeed)), 0) && Less(MonsterReal(self, VAR(y)), ground - small) && !held)
        Set(self, VAR(num_vspeed), std::max(MonsterReal(self, VAR(num_vspeed)), -0.2 * launch));
    // Remembers the last downward speed, since num_vspeed may already be zero when the landing is
    // noticed.
    if (Greater(MonsterReal(self, VAR(num_vspeed)), 0)) Set(self, VAR(num_attack_mod), Get(self, VAR(num_vspeed)));

    // The speed test keeps a monster that has just launched, and may still touch the ground, from
    // landing at once.
    if (!Less(MonsterReal(self, VAR(num_vspeed)), 0) && MonsterOn(self, VAR(is_touching_ground)))
    {
        MonsterLanding(self, other);
        return;
    }
    const double height = std::fabs(MonsterReal(self, VAR(y)) - ground);
    if (Greater(height, small))
    {
        // A height of 500 gives a zoom of 1.5. The value is stored on the monster as well as on
        // the camera, and below RULER_SMALL both keep what they had.
        const double zoom = height / 1000 + 1;
        Set(self, VAR(zoom_target), zoom);
        With(MonsterInstanceOf(GetGlobal(VAR(ID_CAMERA))), self, other, [&] { Set(self, VAR(zoom_target), zoom); });
    }
    MonsterCameraTargetAirborne(self, other);
}

// The entries are tested in a separate chain ahead of the steps, so a fresh state does its first
// step without losing a call. A rage sets fsm_action to "NONE", which matches no branch and halts
// the machine.
void MonsterJumpMachine(CInstance*& self, CInstance*& other)
{
    if (MonsterIs(self, VAR(fsm_action), "IDLE [INI]"))
        TouchDown(self, other);
    else if (MonsterIs(self, VAR(fsm_action), "JUMP [INI]"))
        TakeOff(self, other);
    if (MonsterIs(self, VAR(fsm_action), "IDLE [EXE]"))
        OnGround(self, other);
    else if (MonsterIs(self, VAR(fsm_action), "JUMP [EXE]"))
        Airborne(self, other);
}

void MonsterLanding(CInstance*& self, CInstance*& other)
{
    const double fall = MonsterReal(self, VAR(num_attack_mod));
    const double size = std::max(fall * 0.075, 1.0);
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    const double small = GetGlobalReal(VAR(RULER_SMALL));
    Set(self, VAR(num_hspeed_target), 0);
    With(MonsterInstanceOf(GetGlobal(VAR(ID_CAMERA))), self, other,
         [&] { CallScript(Script::scr_shake_exe, self, other, {tiny * 0.2 * size, 6 * size}); });
    Call(BUILTIN(show_debug_message), self, other, {"-----"});

    // The harder the fall, the deeper and louder the smash and the harder the stomp.
    const double attack = MonsterReal(self, VAR(num_attack));
    const double k = fall * 0.08;
    // The impact grows with the cube of the fall: at a num_attack of 2 and a fall of 20, k is 1.6
    // and 2 * 4.096 rounds to 8. That gives a pitch of 0.98 and a gain of 0.24; the bounds are 1
    // and 75.
    const double impact = std::clamp(std::nearbyint(attack * k * k * k), 1.0, 75.0);
    Set(self, VAR(jumpsound_pitch_raw), impact);
    Set(self, VAR(jumpsound_pitch), 1 - impact * 0.0025);
    Set(self, VAR(jumpsound_gain), std::clamp(impact * 0.03, 0.03, 1.0));
    Set(self, VAR(sfx_smash), CallScript(Script::scr_audio_play, self, other, {Sound::sfx_smash_001}));
    Call(BUILTIN(audio_sound_gain), self, other, {Get(self, VAR(sfx_smash)), Get(self, VAR(jumpsound_gain)), 0});
    Call(BUILTIN(audio_sound_pitch), self, other, {Get(self, VAR(sfx_smash)), Get(self, VAR(jumpsound_pitch))});
    for (const VariableSlotRecord* value : {&VAR(jumpsound_gain), &VAR(jumpsound_pitch)})
    {
        const Value text = Call(BUILTIN(string), self, other, {Get(self, *value)});
        Call(BUILTIN(show_debug_message), self, other,
             {(std::string("BOOM: ") + (text.Text() != nullptr ? text.Text() : "")).c_str()});
    }

    const double x = MonsterReal(self, VAR(x));
    const double y = MonsterReal(self, VAR(y));
    // The box reaches equally far to both sides and widens with the fall: a fall of 20 makes size
    // 1.5, and up to about 13.3 it stays at 1.
    const double x1 = x - small * size, y1 = y - 0.05 * tiny, x2 = x + small * size, y2 = y + small;
    CallScript(Script::scr_attack_exe, self, other,
               {x1, y1, x2, y2, Object::obj_playerCanHit, impact, "BEING HIT", "PHYSICAL"});
    // Shields get a milder curve: the same fall of 20 gives 1.4 cubed times 2, rounded to 5, with
    // a ceiling of 20.
    const double k2 = fall * 0.07;
    // A bubble stops its attacker as it stops a missile, by slowing the runner's own motion, which the monster
    // does not move by: it keeps the motion it had, or it would creep on by that speed for the rest of the stage.
    const Value speed = Get(self, VAR(speed));
    CallScript(Script::scr_attack_magic_shield_exe, self, other,
               {x1, y1, x2, y2, Object::obj_magic_shield_001, std::clamp(std::nearbyint(attack * k2 * k2 * k2), 1.0, 20.0),
                "BEING HIT", "PHYSICAL"});
    Set(self, VAR(speed), speed);
    SetGlobal(VAR(ACHIEVEMENT_RAIN), 0);
    Set(self, VAR(fsm_action), "IDLE [INI]");
    Set(self, VAR(fsm_state), "IDLE [INI]");
}

void MonsterCameraTargetAirborne(CInstance*& self, CInstance*& other)
{
    CInstance* monster = self;
    With(MonsterInstanceOf(GetGlobal(VAR(ID_CAMERA_TARGET))), self, other, [&] {
        if (!Equal(GetReal(self, VAR(my_target)), Instance_GetID(monster)))
        {
            Set(self, VAR(target_y), GetGlobal(VAR(ROOM_GROUND)));
            return;
        }
        // Rising: the camera target holds the height it had at take-off.
        if (!Greater(GetReal(monster, VAR(num_vspeed)), 0)) return;
        // One tween at a time: firing another during the fall would start the ease over from the
        // current height at each step.
        if (CallScript(Script::TweenExists, self, other, {Get(self, VAR(tween_move_y))}).Truth()) return;
        Set(self, VAR(tween_move_y),
            CallScript(Script::TweenFire, self, other,
                       {Get(self, VAR(id)), Script::y__, 0, Script::EaseInOutSine, Get(self, VAR(y)),
                        Get(self, VAR(target_y)), 100}));
    });
}

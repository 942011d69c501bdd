// The copies' attacks: the dash that drains health as it goes, the bite with its chewing and swallowing,
// the fire breath that spits one fireball, and the rage with its widening smash.
#include "game/variants/Variant.h"

#include <algorithm>
#include <cmath>

using namespace Game;

// Runs the attacks of the monster copies as a string state machine in fsm_attack, where an [INI]
// state sets an attack up and its [EXE] state carries it on step by step. Input, the frame in
// image_index and a few timers decide when a state hands over to the next, and an attack that ends
// goes back through the idle entry. Damage goes out through scr_attack_exe, or through the
// fireball that the breath creates. The contact damage of a dash is a separate call that reads the
// flags and speed the machine leaves behind.
bool VariantColliding(CInstance* self, CInstance* other, double dx, double dy)
{
    return CallScript(Script::scr_is_colliding, self, other, {Get(self, VAR(id)), Object::obj_ground, dx, dy}).Truth();
}

// The ground is tested RULER_TINY further down, so a bite can start just above the ground but not
// high in the air.
static bool EatPressed(CInstance* self, CInstance* other)
{
    return IntegerPartOn(GetGlobal(VAR(INPUT_ACTION3_PRESSED))) &&
           VariantColliding(self, other, 0, GetGlobalReal(VAR(RULER_TINY)));
}

// These keys mean the player wants to move on. The fire key is left out because Eat answers its
// press directly.
static bool CancelHeld()
{
    for (const VariableSlotRecord* held :
         {&VAR(INPUT_LEFT_HELD), &VAR(INPUT_RIGHT_HELD), &VAR(INPUT_ACTION1_HELD), &VAR(INPUT_ACTION3_HELD)})
        if (IntegerPartOn(GetGlobal(*held))) return true;
    return false;
}

// Changing fsm_anim matters as much as the attack: Eat tests it for EAT [EXE] several times in a
// row, and once it is idle the later tests fail and cannot end the same bite again.
static void BackToIdle(CInstance* self)
{
    Set(self, VAR(fsm_anim), "IDLE [INI]");
    Set(self, VAR(fsm_attack), "IDLE [INI]");
}

static void IdleEntry(CInstance*& self, CInstance*& other, const MonsterVariant&)
{
    MonsterAttackReset(self, other);
    // Only a breath winding up holds the jump back; one cut short by a freeze or the rage key is over too.
    Set(self, VAR(can_jump), 1);
    Set(self, VAR(fsm_attack), "IDLE [EXE]");
}

static void Idle(CInstance*& self, CInstance*& other, const MonsterVariant& variant)
{
    // A bite or breath that interrupts a dash does not go through EndDash, so is_dashing can still
    // be set when the flightless copy comes back to idle.
    if (!variant.old) Set(self, VAR(is_dashing), 0);
    if (EatPressed(self, other))
    {
        Set(self, VAR(fsm_attack), "EAT [INI]");
        // No bite on the way up.
        if (MonsterIs(self, VAR(fsm_action), "JUMP [EXE]") && Less(MonsterReal(self, VAR(num_vspeed)), 0))
            Set(self, VAR(fsm_attack), "IDLE [EXE]");
    }
    // Tested after the bite, so fire wins when both keys are pressed in the same step.
    if (MonsterGlobalOn(VAR(INPUT_ACTION2_PRESSED))) Set(self, VAR(fsm_attack), "ATTACK FIRE [INI]");
}

static void EndDash(CInstance* self)
{
    Set(self, VAR(is_flashing), 0);
    Set(self, VAR(is_dashing), 0);
    // Only the wanted speed is cleared; num_hspeed, the actual speed, is not touched here.
    Set(self, VAR(num_hspeed_target), 0);
    BackToIdle(self);
}

static void Dash(CInstance*& self, CInstance*& other, const MonsterVariant& variant)
{
    With(MonsterInstanceOf(GetGlobal(VAR(ID_CAMERA))), self, other, [&] { MonsterEaseZoom(self, 1.5, 0.1); });
    const double target = MonsterReal(self, VAR(num_hspeed_target));
    // The dash lasts while the key of its own direction is held. Releasing it, or a target of 0,
    // ends the dash.
    if ((Less(target, 0) && IntegerPartOn(GetGlobal(VAR(INPUT_LEFT_HELD)))) ||
        (Greater(target, 0) && IntegerPartOn(GetGlobal(VAR(INPUT_RIGHT_HELD)))))
    {
        if (!variant.old)
        {
            // Pushing against the room's edge is no dash, though it still costs.
            const double x = MonsterReal(self, VAR(x));
            const double small = GetGlobalReal(VAR(RULER_SMALL));
            const bool edge = (Less(x, GetGlobalReal(VAR(ROOM_LEFT)) + small) && target < 0) ||
                              (Greater(x, GetGlobalReal(VAR(ROOM_RIGHT)) - small) && target > 0);
            // With the flag at 0, VariantDashContact resets the attack instead of striking, so
            // pushing against the edge hurts nothing.
            Set(self, VAR(is_dashing), edge ? 0 : 1);
        }
        Set(self, VAR(is_flashing), 1);
        // Free steps in timer_dash are used up first, even while the unlimited timer runs; after
        // that each step costs health by level. At level 2 with a cost of 1 that is (2 + 1) * 1 =
        // 3 per step. A rampage pays nothing and leaves the free steps alone.
        if (!MonsterOn(self, VAR(is_rampaging)))
        {
            const double free = MonsterReal(self, VAR(timer_dash));
            if (Greater(free, 0))
                Set(self, VAR(timer_dash), free - 1);
            else if (!Greater(MonsterReal(self, VAR(timer_unlimited_dash)), 0))
                CallScript(Script::scr_health_update, self, other,
                           {-(MonsterReal(self, VAR(num_level)) + 1) * MonsterReal(self, VAR(num_health_cost_dash))});
        }
        if (!Greater(MonsterReal(self, VAR(num_health)), 0) && !Greater(MonsterReal(self, VAR(timer_dash)), 0) &&
            !Greater(MonsterReal(self, VAR(timer_unlimited_dash)), 0))
            EndDash(self);
    }
    else
        EndDash(self);
    // Checked after the dash may have ended, so a press in that same step still turns into a bite,
    // or into fire, instead of idle.
    if (EatPressed(self, other))
    {
        Set(self, VAR(num_hspeed_target), 0);
        Set(self, VAR(fsm_attack), "EAT [INI]");
    }
    if (MonsterGlobalOn(VAR(INPUT_ACTION2_PRESSED)))
    {
        Set(self, VAR(num_hspeed_target), 0);
        Set(self, VAR(fsm_attack), "ATTACK FIRE [INI]");
    }
}

static void EatEntry(CInstance*& self, CInstance*&, const MonsterVariant&)
{
    Set(self, VAR(timer_input_dash), 0);
    Set(self, VAR(num_hspeed_target), 0);
    // first_eat_done is not cleared with these: it has to outlast the single bite.
    Set(self, VAR(has_hit), 0);
    Set(self, VAR(is_playing_sfx_chew_001), 0);
    Set(self, VAR(is_playing_sfx_swallow_001), 0);
    Set(self, VAR(SFX_short_chew), -4);
    Set(self, VAR(SFX_swallow), -4);
    // Eat runs in this same step and reads the frame. A high frame left from the last animation
    // would put the bite past its strike at once.
    Set(self, VAR(image_index), 0);
    Set(self, VAR(fsm_anim), "EAT [INI]");
    Set(self, VAR(fsm_attack), "EAT [EXE]");
}

static void Chew(CInstance* self, CInstance* other, const Value& volume)
{
    // The flag allows one chew per bite, until EatEntry clears it. The sound is kept so that Eat
    // can fade it out.
    Set(self, VAR(is_playing_sfx_chew_001), 1);
    SetGlobalAt(VAR(ARRAY_SFX), 2, 1, volume);
    Set(self, VAR(SFX_short_chew), MonsterPlay(self, other, Sound::sfx_chew_001, 0.9, 1.1));
}

static void Swallow(CInstance* self, CInstance* other)
{
    Set(self, VAR(is_playing_sfx_swallow_001), 1);
    Set(self, VAR(SFX_swallow), MonsterPlay(self, other, Sound::sfx_swallow_001, 0.9, 1.1));
}

static void Eat(CInstance*& self, CInstance*& other, const MonsterVariant&)
{
    const double frame = MonsterReal(self, VAR(image_index));
    if (Less(frame, 200))
    {
        const double small = GetGlobalReal(VAR(RULER_SMALL));
        const double facing = MonsterReal(self, VAR(is_facing));
        const double x = MonsterReal(self, VAR(x));
        const double y = MonsterReal(self, VAR(y));
        // The box lies in front of the mouth and mirrors with the facing. With RULER_SMALL at 100
        // and x at 500 it spans 525 to 600 facing right, and 475 to 400 facing left, so the first
        // x may be the larger one.
        CallScript(Script::scr_attack_exe, self, other,
                   {x + small * 0.25 * facing, y - small, x + small * facing, y + GetGlobalReal(VAR(RULER_TINY)) * 0.01,
                    Object::obj_playerCanHit, Get(self, VAR(num_attack)), "EAT", "PHYSICAL"});
    }
    // is_hitting is copied into has_hit, which keeps the catch for the rest of the bite.
    if (MonsterOn(self, VAR(is_hitting))) Set(self, VAR(has_hit), 1);
    const bool caught = MonsterOn(self, VAR(has_hit));
    const bool cancel = CancelHeld();
    // Before EAT [EXE] the frame and length may still belong to the previous animation, so its end
    // must not count as the end of the bite.
    if (MonsterIs(self, VAR(fsm_anim), "EAT [EXE]") && CallScript(Script::scr_is_animation_done, self, other).Truth())
        BackToIdle(self);
    // After a first full meal a bite can be cut short: a miss at once, a catch by moving on.
    if (MonsterIs(self, VAR(fsm_anim), "EAT [EXE]") && IntegerPartOn(Get(self, VAR(first_eat_done))) &&
        Greater(frame, 200) && (!caught || (Greater(frame, 300) && cancel)))
        BackToIdle(self);
    if (MonsterGlobalOn(VAR(INPUT_ACTION2_PRESSED))) Set(self, VAR(fsm_attack), "ATTACK FIRE [INI]");
    // This has to stand before the missed first bite below: that one also goes back to idle, and
    // tested afterwards it would count as a finished meal.
    if (!MonsterHolds(self, VAR(fsm_attack), "EAT")) Set(self, VAR(first_eat_done), 1);
    // A first bite that catches nothing does not count.
    if (!caught && MonsterIs(self, VAR(fsm_anim), "EAT [EXE]") && !MonsterOn(self, VAR(first_eat_done)) &&
        Greater(frame, 200))
    {
        Set(self, VAR(first_eat), 0);
        Set(self, VAR(first_eat_done), 0);
        BackToIdle(self);
    }
    if (caught)
    {
        // A catch waits for the strike frames to pass before the chew. Without a catch the chew
        // starts at once at a fixed 0.25.
        if (Greater(frame, 200) && !MonsterOn(self, VAR(is_playing_sfx_chew_001)))
            Chew(self, other, Call(BUILTIN(random_range), self, other, {0.15, 0.75}));
    }
    else if (!MonsterOn(self, VAR(is_playing_sfx_chew_001)))
        Chew(self, other, 0.25);
    const bool done = IntegerPartOn(Get(self, VAR(first_eat_done)));
    // Moving on after a finished first meal brings the swallow forward; otherwise it waits for
    // frame 600 below.
    if (Greater(frame, 300) && done && cancel && !MonsterOn(self, VAR(is_playing_sfx_swallow_001)))
        Swallow(self, other);
    // irandom(100) draws from 0 to 100, so 50 of 101 results fade the chew. The draw is repeated
    // in each step that meets the other conditions, so a key held for three steps fades it about
    // 87 times in 100.
    if (Greater(frame, 250) && done && IntegerPartOn(Get(self, VAR(has_hit))) && cancel &&
        !Greater(Call(BUILTIN(irandom), self, other, {100}).Real(), 49))
        Call(BUILTIN(audio_sound_gain), self, other, {Get(self, VAR(SFX_short_chew)), 0, 50});
    if (Greater(frame, 600) && !MonsterOn(self, VAR(is_playing_sfx_swallow_001))) Swallow(self, other);
    // A miss fades its chew over 50 milliseconds.
    if (!caught && Greater(frame, 75))
        Call(BUILTIN(audio_sound_gain), self, other, {Get(self, VAR(SFX_short_chew)), 0, 50});
}

static void FireEntry(CInstance*& self, CInstance*& other, const MonsterVariant&)
{
    if (!MonsterOn(self, VAR(first_attack))) Set(self, VAR(first_attack), 1);
    Set(self, VAR(timer_input_dash), 0);
    // In the air the monster drifts on while it breathes.
    if (!MonsterHolds(self, VAR(fsm_action), "JUMP")) Set(self, VAR(num_hspeed_target), 0);
    // Cleared so that Fire can release one fireball for this breath.
    Set(self, VAR(has_attacked), 0);
    Set(self, VAR(can_jump), 0);
    Set(self, VAR(image_index), 0);
    CallScript(Script::scr_audio_play, self, other, {Sound::sfx_fire_001});
    Set(self, VAR(fsm_anim), "ATTACK FIRE [INI]");
    Set(self, VAR(fsm_attack), "ATTACK FIRE [EXE]");
}

static void Release(CInstance*& self, CInstance*& other)
{
    Set(self, VAR(is_flashing), 0);
    Set(self, VAR(can_jump), 1);
    Set(self, VAR(has_attacked), 1);
    if (!Greater(MonsterReal(self, VAR(timer_unlimited_attack_fire)), 0))
    {
        // Saved before the health cost is taken: the fireball's size follows the level at the
        // moment of firing, whatever the health update does to num_level.
        Set(self, VAR(old_num_level), Get(self, VAR(num_level)));
        // The breath costs half its listed price for each level step: at level 2 with a cost of 10
        // it takes 3 * 5 = 15 health.
        if (!MonsterOn(self, VAR(is_rampaging)))
            CallScript(Script::scr_health_update, self, other,
                       {(MonsterReal(self, VAR(num_level)) + 1) *
                        (MonsterReal(self, VAR(num_health_cost_attack_fire)) * -0.5)});
    }
    if (Greater(MonsterReal(self, VAR(timer_unlimited_attack_fire)), 0))
    {
        Set(self, VAR(num_level), 2);
        Set(self, VAR(old_num_level), Get(self, VAR(num_level)));
    }
    const double small = GetGlobalReal(VAR(RULER_SMALL));
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    const double facing = MonsterReal(self, VAR(is_facing));
    const double x = MonsterReal(self, VAR(x));
    const double y = MonsterReal(self, VAR(y));
    const double height = GetGlobalReal(VAR(ROOM_GROUND)) - y;
    const Value fire = Call(BUILTIN(instance_create), self, other,
                            {x + small * 1.15 * facing, y - 0.95 * small, Object::obj_fx_fire_001});
    Set(self, VAR(my_fx_fire), fire);
    // Height 50 gives 5 degrees; from height 100 upwards it stays at 10.
    const double angleMod = std::min(10.0, height * 0.1);
    Set(self, VAR(angle_mod), angleMod);
    // The higher the monster, the steeper the fireball.
    const bool right = Equal(facing, 1);
    // Directions run counter-clockwise from the right, with 270 straight down. Facing right the
    // shot goes at 310 from the ground and at 300 from height 100; facing left it mirrors to 230
    // and 240.
    const double direction = (right ? 300 - angleMod : 240 + angleMod) + 10 * facing;
    // Facing left the scale below is negative on both axes, which turns the sprite by 180 degrees.
    // The angle is therefore 180 less than the direction: 50 for a shot at 230.
    const double angle = (right ? 300 - angleMod : 60 + angleMod) + 10 * facing;
    const double scale =
        facing * 0.4 *
        CallScript(Script::scr_level_exe, self, other, {1, 8, MonsterReal(self, VAR(old_num_level)) + 1}).Real();
    const double attack = std::min(MonsterReal(self, VAR(num_level)) + 1, 5.0);
    const double xscale = MonsterReal(self, VAR(image_xscale));
    // The language's clamp: the lower bound first, so it wins when the bounds cross.
    const double low = tiny * 0.25, high = tiny * 0.25 * attack, wanted = height * 0.5;
    // With RULER_TINY at 40 and an attack of 3 the bounds are 10 and 30: height 10 gives 10,
    // height 50 gives 25 and height 100 gives 30.
    const double speed = wanted < low ? low : wanted > high ? high : wanted;
    // Inside the block self is the fireball and other the monster, so the monster's values are
    // worked out beforehand.
    With(MonsterInstanceOf(fire), self, other,
         [&]
         {
             Set(self, VAR(direction), direction);
             Set(self, VAR(image_angle), angle);
             Set(self, VAR(image_xscale), scale);
             Set(self, VAR(image_yscale), scale);
             Set(self, VAR(num_attack), attack);
             Set(self, VAR(is_facing), xscale > 0 ? 1 : xscale < 0 ? -1 : 0);
             Set(self, VAR(speed), speed);
             Set(self, VAR(pause_speed), speed);
             Set(self, VAR(my_parent), Get(other, VAR(id)));
         });
    Set(self, VAR(num_level), Get(self, VAR(old_num_level)));
}

static void Fire(CInstance*& self, CInstance*& other, const MonsterVariant&)
{
    if (!MonsterOn(self, VAR(has_attacked)))
    {
        Set(self, VAR(is_flashing), 1);
        // The wind-up flashes until frame 120. Release then sets has_attacked, which keeps this
        // from firing again.
        if (!Less(MonsterReal(self, VAR(image_index)), 120)) Release(self, other);
    }
    // After the shot the state holds until the animation is over, though Release has already given
    // the jump back.
    if (!MonsterOn(self, VAR(has_attacked)) || !CallScript(Script::scr_is_animation_done, self, other).Truth()) return;
    Set(self, VAR(is_flashing), 0);
    Set(self, VAR(has_attacked), 0);
    // A breath ended in the air returns to the jump's animation, not to standing.
    Set(self, VAR(fsm_anim), MonsterHolds(self, VAR(fsm_action), "JUMP") ? "JUMP [INI]" : "IDLE [INI]");
    Set(self, VAR(fsm_attack), "IDLE [INI]");
}

static void RageEntry(CInstance*& self, CInstance*&, const MonsterVariant&)
{
    Set(self, VAR(timer_rage), 100);
    Set(self, VAR(attack_width), GetGlobalReal(VAR(RULER_TINY)) * 0.1);
    double target = GetGlobalReal(VAR(RULER_MEDIUM));
    // The deeper the crisis, the wider the smash.
    const double critical = std::trunc(MonsterReal(self, VAR(num_critical)));
    // Level 1 triples the reach and level 2 doubles it; any other value keeps RULER_MEDIUM. The
    // fraction is cut off first, so 1.7 counts as 1.
    if (critical == 1)
        target *= 3;
    else if (critical == 2)
        target *= 2;
    Set(self, VAR(attack_width_target), target);
    Set(self, VAR(timer_is_being_hit), 0);
    Set(self, VAR(timer_is_critical), 100);
    // Overwritten only now, because the width above depends on the old value.
    Set(self, VAR(num_critical), 4);
    // State and action stay parked at NONE until Rage puts both back to idle.
    Set(self, VAR(fsm_state), "NONE");
    Set(self, VAR(fsm_action), "NONE");
    Set(self, VAR(fsm_attack), "RAGE [EXE]");
    Set(self, VAR(fsm_anim), "RAGE [INI]");
}

static void Smash(CInstance*& self, CInstance*& other)
{
    // The entry sets 100 and this runs in the same step, so the first value is 99. The sound comes
    // at 80, the strikes from 79 down to 61, the camera shake at 72, and from 60 on the attack is
    // reset.
    const double left = MonsterReal(self, VAR(timer_rage)) - 1;
    Set(self, VAR(timer_rage), left);
    if (Equal(left, 80))
        Set(self, VAR(sfx_rage_smash),
            CallScript(Script::scr_audio_play, self, other, {Sound::sfx_smash_001, 50, 0, 1, 0}));
    if (Greater(left, 60))
    {
        if (Less(left, 80))
        {
            const double width = MonsterReal(self, VAR(attack_width));
            const double x = MonsterReal(self, VAR(x));
            const double y = MonsterReal(self, VAR(y));
            CallScript(Script::scr_attack_exe, self, other,
                       {x - width, y - GetGlobalReal(VAR(RULER_TINY)) * 0.9, x + width,
                        y + GetGlobalReal(VAR(RULER_SMALL)), Object::obj_playerCanHit, 1, "BEING HIT", "PHYSICAL"});
            // Each strike closes a fifth of the remaining gap, after striking with the current
            // width: from 10 towards 110 the widths go 10, 30, 46.
            Set(self, VAR(attack_width), width + (MonsterReal(self, VAR(attack_width_target)) - width) * 0.2);
        }
    }
    else
        MonsterAttackReset(self, other);
    const int32_t camera = MonsterInstanceOf(GetGlobal(VAR(ID_CAMERA)));
    if (Equal(left, 72))
    {
        const double tiny = GetGlobalReal(VAR(RULER_TINY));
        With(camera, self, other, [&] { CallScript(Script::scr_shake_exe, self, other, {tiny, 75}); });
    }
    if (Less(left, 100))
        With(camera, self, other,
             [&]
             {
                 if (!Equal(GetReal(self, VAR(zoom_target)), 0.75)) MonsterEaseZoom(self, 0.75, 0.5);
             });
}

static void Rage(CInstance*& self, CInstance*& other, const MonsterVariant&)
{
    if (Greater(MonsterReal(self, VAR(timer_rage)), 0.5))
        Smash(self, other);
    else
        Set(self, VAR(fsm_attack), "IDLE [INI]");
    // The end of the rage's own animation, which starts after the entry: in the entry step the frame and
    // length are still those of the animation the rage cut off, whose loop may be about to wrap.
    if (MonsterIs(self, VAR(fsm_anim), "RAGE [EXE]") && CallScript(Script::scr_is_animation_done, self, other).Truth())
        Set(self, VAR(fsm_attack), "IDLE [INI]");
    // Both ways out, the timer and the animation, meet here; a rage still running leaves before
    // the reset.
    if (!MonsterIs(self, VAR(fsm_attack), "IDLE [INI]")) return;
    MonsterAttackReset(self, other);
    Set(self, VAR(fsm_state), "IDLE [INI]");
    Set(self, VAR(fsm_action), "IDLE [INI]");
}

namespace
{
using Handler = void (*)(CInstance*&, CInstance*&, const MonsterVariant&);
// One row pairs the two strings of a state with their handlers. They share one signature to fit
// the table, which is why several leave a parameter unnamed.
struct AttackState
{
    const char* entry;
    Handler enter;
    const char* running;
    Handler run;
};
} // namespace

static void DashEntry(CInstance*& self, CInstance*& other, const MonsterVariant& variant)
{
    VariantDashStart(self, other, variant);
}

void VariantAttackMachine(CInstance*& self, CInstance*& other, const MonsterVariant& variant)
{
    static const AttackState states[] = {
        {"IDLE [INI]", IdleEntry, "IDLE [EXE]", Idle}, {"DASH [INI]", DashEntry, "DASH [EXE]", Dash},
        {"EAT [INI]", EatEntry, "EAT [EXE]", Eat},     {"ATTACK FIRE [INI]", FireEntry, "ATTACK FIRE [EXE]", Fire},
        {"RAGE [INI]", RageEntry, "RAGE [EXE]", Rage},
    };
    for (const AttackState& state : states)
        if (MonsterIs(self, VAR(fsm_attack), state.entry))
        {
            state.enter(self, other, variant);
            break;
        }
    // A second pass over the fresh fsm_attack lets a state entered above run in the same step. An
    // [INI] state chosen by a running handler waits for the next step.
    for (const AttackState& state : states)
        if (MonsterIs(self, VAR(fsm_attack), state.running))
        {
            state.run(self, other, variant);
            break;
        }
}

void VariantDashContact(CInstance*& self, CInstance*& other)
{
    // A rage leaves before the reset below, so the attack made by Smash stays as it is.
    if (MonsterHolds(self, VAR(fsm_attack), "RAGE") ||
        !VariantColliding(self, other, 0, GetGlobalReal(VAR(RULER_COLLISION))))
        return;
    const double hspeed = MonsterReal(self, VAR(num_hspeed));
    // Contact hurts only above walking speed: at exactly move_speed_x, or during a bite, the
    // attack is reset instead.
    if (MonsterHolds(self, VAR(fsm_attack), "EAT") || !IntegerPartOn(Get(self, VAR(is_dashing))) ||
        !Greater(std::fabs(hspeed), MonsterReal(self, VAR(move_speed_x))))
    {
        MonsterAttackReset(self, other);
        return;
    }
    // The side comes from the actual speed, not from is_facing, so the box leads in the direction
    // of travel.
    const double side = hspeed > 0 ? 1 : hspeed < 0 ? -1 : 0;
    const double small = GetGlobalReal(VAR(RULER_SMALL));
    const double x = MonsterReal(self, VAR(x));
    const double y = MonsterReal(self, VAR(y));
    CallScript(Script::scr_attack_exe, self, other,
               {x + small * 0.25 * side, y - small, x + small * side, y + GetGlobalReal(VAR(RULER_TINY)) * 0.01,
                Object::obj_playerCanHit, 1, "BEING HIT", "PHYSICAL"});
}

// The copies' jump: take-off from the ground only, a held button that keeps the rise going at a cost, the
// landing stomp, and the camera that holds its height in the air and zooms out with the height. Also the
// dash start, which the older copy uses while rampaging.
#include "game/variants/Variant.h"

#include <algorithm>
#include <cmath>

using namespace Game;

static int32_t CameraTarget()
{
    return MonsterInstanceOf(GetGlobal(VAR(ID_CAMERA_TARGET)));
}

static int32_t Camera()
{
    return MonsterInstanceOf(GetGlobal(VAR(ID_CAMERA)));
}

// Entered after spawning, a landing or a thaw. It releases the camera target from the height lock
// that TakeOff set, but leaves a target that is still moving to its goal alone.
static void StandIdle(CInstance*& self, CInstance*& other)
{
    MonsterAttackReset(self, other);
    With(CameraTarget(), self, other,
         [&]
         {
             if (!StateHolds(self, VAR(fsm_state), "MOVE TO TARGET")) Set(self, VAR(fsm_state), "FOLLOW TARGET [EXE]");
         });
    Set(self, VAR(fsm_action), "IDLE [EXE]");
}

static void Standing(CInstance*& self, CInstance*& other)
{
    // Inside With, self stands for the camera instance, not the monster. The zoom that
    // AirborneCamera raised is eased back to 1 here, once the monster stands again.
    With(Camera(), self, other,
         [&]
         {
             if (Get(self, VAR(has_spawned)).Truth() && !Equal(GetReal(self, VAR(zoom_target)), 1))
                 MonsterEaseZoom(self, 1, 0.025);
         });
    // The request is written after the first half of VariantJumpMachine has run, so TakeOff
    // answers it on the next step.
    if (!MonsterHolds(self, VAR(fsm_attack), "RAGE") && MonsterOn(self, VAR(can_jump)) &&
        MonsterGlobalOn(VAR(INPUT_ACTION1_PRESSED)) && MonsterOn(self, VAR(is_touching_ground)))
        Set(self, VAR(fsm_action), "JUMP [INI]");
}

// Turns a jump request into upward speed, which is negative because y grows downwards, and then
// locks the camera target's height.
static void TakeOff(CInstance*& self, CInstance*& other, const MonsterVariant& variant)
{
    if (!MonsterOn(self, VAR(first_jump))) Set(self, VAR(first_jump), 1);
    // This has to read is_dashing before the next line clears it, or a jump out of a dash would go
    // unnoticed.
    if (!variant.old && MonsterOn(self, VAR(is_dashing))) Set(self, VAR(first_dash_jump), 1);
    Set(self, VAR(is_dashing), 0);
    if (Greater(MonsterReal(self, VAR(timer_unlimited_jump)), 0))
    {
        // The speed for level 6 is stored, not just used, because Jumping later takes its cut-off
        // for a released button from num_jump_speed.
        Set(self, VAR(num_jump_speed),
            CallScript(Script::scr_level_exe, self, other,
                       {Get(self, VAR(num_jump_speed_min)), Get(self, VAR(num_jump_speed_max)), 6}));
        Set(self, VAR(num_vspeed), -MonsterReal(self, VAR(num_jump_speed)));
    }
    else
    {
        // An empty monster leaps twice as high.
        const double launch = MonsterReal(self, VAR(num_jump_speed));
        // With a jump speed of 30, a monster with health starts at -30 and one at exactly 0 health
        // at -60.
        Set(self, VAR(num_vspeed), Equal(MonsterReal(self, VAR(num_health)), 0) ? -2 * launch : -launch);
    }
    // With rebinds self to the camera target, so the monster is kept under its own name for the
    // comparison inside.
    CInstance* monster = self;
    With(CameraTarget(), self, other,
         [&]
         {
             // A camera target that follows something else is left alone. The return leaves just
             // this block, and the rest of the take-off still runs.
             if (!Equal(GetReal(self, VAR(my_target)), Instance_GetID(monster))) return;
             if (StateHolds(self, VAR(fsm_state), "MOVE TO TARGET"))
                 Set(self, VAR(target_y), GetGlobal(VAR(ROOM_GROUND)));
             else
             {
                 // The target's own present height becomes its goal, which holds the view still
                 // while the monster rises out of it.
                 Set(self, VAR(target_y), Get(self, VAR(y)));
                 Set(self, VAR(fsm_state), "LOCK Y [EXE]");
             }
         });
    Set(self, VAR(timer_input_dash), 0);
    Set(self, VAR(fsm_anim), "JUMP [INI]");
    Set(self, VAR(fsm_action), "JUMP [EXE]");
    Set(self, VAR(fsm_attack), "IDLE [INI]");
}

// Everything about the landing is scaled by num_attack_mod, the last falling speed on record,
// since num_vspeed itself may already be 0 on the ground.
static void Land(CInstance*& self, CInstance*& other, const MonsterVariant& variant)
{
    const double fall = MonsterReal(self, VAR(num_attack_mod));
    // A fall of 40 gives a size of 3; below about 13.3 the size stays at 1, so the shake and the
    // strike keep a minimum.
    const double size = std::max(0.075 * fall, 1.0);
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    const double small = GetGlobalReal(VAR(RULER_SMALL));
    Set(self, VAR(is_flashing), 0);
    Set(self, VAR(num_hspeed_target), 0);
    With(Camera(), self, other, [&] { CallScript(Script::scr_shake_exe, self, other, {tiny * 0.2 * size, 6 * size}); });

    // A harder fall is louder and deeper.
    double gain = fall / 1200;
    // The two passes bend the curve upwards. A fall of 30 goes 0.025, 0.0375, 0.0656 and ends at a
    // gain of about 0.46; a fall of 20 ends at the floor of 0.35 and one of 40 at the ceiling of
    // 0.7.
    gain *= gain * 20 + 1;
    gain *= gain * 20 + 1;
    gain = std::clamp(gain * 10, 0.5, 1.0) * 0.7;
    Set(self, VAR(num_gain_mod), gain);
    // The pitch runs against the gain: 0.35 gives the upper limit of 1.3, and 0.7 gives the lower
    // limit of 1.
    double pitch = (0.75 - gain) * 0.5;
    pitch *= pitch + 1;
    pitch = std::clamp(pitch * 10, 1.0, 1.3);
    Set(self, VAR(num_pitch_mod), pitch);
    Set(self, VAR(sfx_smash), CallScript(Script::scr_audio_play, self, other, {Sound::sfx_smash_001, 50, 0, gain, 0}));
    Call(BUILTIN(audio_sound_pitch), self, other, {Get(self, VAR(sfx_smash)), pitch});

    const double attack = MonsterReal(self, VAR(num_attack));
    const auto damage = [&](double factor, double most)
    {
        // Damage grows with the cube of the fall. With an attack of 1 and a fall of 40, the factor
        // 0.07 gives 2.8 cubed, about 22, cut to 20, while 0.08 gives 3.2 cubed, about 33, which
        // is under its limit of 35. The least damage is 1.
        const double k = factor * fall;
        return std::clamp(std::nearbyint(attack * k * k * k), 1.0, most);
    };
    const double x = MonsterReal(self, VAR(x));
    const double y = MonsterReal(self, VAR(y));
    // The strike box widens to both sides with the size but keeps its height, from just above the
    // monster's y to one RULER_SMALL below it.
    const double x1 = x - small * size, y1 = y - 0.05 * tiny, x2 = x + small * size, y2 = y + small;
    CallScript(Script::scr_attack_exe, self, other,
               {x1, y1, x2, y2, Object::obj_playerCanHit, variant.old ? damage(0.07, 20) : damage(0.08, 35),
                "BEING HIT", "PHYSICAL"});
    // A bubble stops its attacker as it stops a missile, by slowing the runner's own motion, which the monster
    // does not move by: it keeps the motion it had, or it would creep on by that speed for the rest of the stage.
    const Value speed = Get(self, VAR(speed));
    CallScript(Script::scr_attack_magic_shield_exe, self, other,
               {x1, y1, x2, y2, Object::obj_magic_shield_001, damage(0.07, 20), "BEING HIT", "PHYSICAL"});
    Set(self, VAR(speed), speed);
    // StandIdle picks this up on the next step, as the first half of VariantJumpMachine is already
    // past.
    Set(self, VAR(fsm_action), "IDLE [INI]");
    Set(self, VAR(fsm_state), "IDLE [INI]");
}

static void AirborneCamera(CInstance*& self, CInstance*& other)
{
    const double ground = GetGlobalReal(VAR(ROOM_GROUND));
    const double height = std::fabs(ground - MonsterReal(self, VAR(y)));
    if (Greater(height - GetGlobalReal(VAR(RULER_SMALL)), 0))
    {
        // A height of 500 gives a zoom of 1.5. Up to one RULER_SMALL the zoom is left as it is, so
        // a small hop does not move it.
        const double zoom = height / 1000 + 1;
        Set(self, VAR(zoom_target), zoom);
        With(Camera(), self, other, [&] { Set(self, VAR(zoom_target), zoom); });
    }
    CInstance* monster = self;
    With(CameraTarget(), self, other,
         [&]
         {
             if (!Equal(GetReal(self, VAR(my_target)), Instance_GetID(monster)))
             {
                 Set(self, VAR(target_y), ground);
                 return;
             }
             // Rising: the camera target holds the height it had at take-off, and the monster rises by its
             // own speed; halving its distance to that height would throw it across the stage.
             if (!Greater(GetReal(monster, VAR(num_vspeed)), 0)) return;
             // While a tween runs no second one is started, or each falling step would begin the
             // 100-step descent anew.
             if (CallScript(Script::TweenExists, self, other, {Get(self, VAR(tween_move_y))}).Truth()) return;
             Set(self, VAR(tween_move_y),
                 CallScript(Script::TweenFire, self, other,
                            {Get(self, VAR(id)), Script::y__, 0, Script::EaseInOutSine, Get(self, VAR(y)),
                             Get(self, VAR(target_y)), 100}));
         });
}

// Runs on each airborne step, the take-off step included: charges for the held button, trims the
// rise, records the falling speed, and then either lands or moves the camera.
static void Jumping(CInstance*& self, CInstance*& other, const MonsterVariant& variant)
{
    const bool held = MonsterGlobalOn(VAR(INPUT_ACTION1_HELD));
    if (held)
    {
        Set(self, VAR(is_flashing), 1);
        // Spawn sets the cost to 1, so a monster of level 2 pays 3 health for each step the button
        // is held, falling as well as rising. A rampage or an unlimited jump waives it.
        if (!Greater(MonsterReal(self, VAR(timer_unlimited_jump)), 0) && !MonsterOn(self, VAR(is_rampaging)))
            CallScript(Script::scr_health_update, self, other,
                       {-(MonsterReal(self, VAR(num_level)) + 1) * MonsterReal(self, VAR(num_health_cost_jump))});
    }
    else
        Set(self, VAR(is_flashing), 0);
    // Letting go high enough cuts the rise short.
    if (Less(MonsterReal(self, VAR(num_vspeed)), 0) &&
        Less(MonsterReal(self, VAR(y)), GetGlobalReal(VAR(ROOM_GROUND)) - GetGlobalReal(VAR(RULER_SMALL))) && !held)
        Set(self, VAR(num_vspeed),
            std::max(MonsterReal(self, VAR(num_vspeed)), -0.2 * MonsterReal(self, VAR(num_jump_speed))));
    // Just a positive speed is recorded, so a speed already back at 0 on landing leaves the last
    // falling speed for Land.
    if (Greater(MonsterReal(self, VAR(num_vspeed)), 0)) Set(self, VAR(num_attack_mod), Get(self, VAR(num_vspeed)));
    // The speed must not be upward, because the ground flag can still be set on the take-off step
    // and would end the jump at once.
    if (!Less(MonsterReal(self, VAR(num_vspeed)), 0) && MonsterOn(self, VAR(is_touching_ground)))
        Land(self, other, variant);
    else
        AirborneCamera(self, other);
}

// The starting states are tested apart from the running ones, so TakeOff flows into Jumping and
// StandIdle into Standing within one step. Joined into one chain, they would lose a step at each
// change.
void VariantJumpMachine(CInstance*& self, CInstance*& other, const MonsterVariant& variant)
{
    if (MonsterIs(self, VAR(fsm_action), "IDLE [INI]"))
        StandIdle(self, other);
    else if (MonsterIs(self, VAR(fsm_action), "JUMP [INI]"))
        TakeOff(self, other, variant);
    if (MonsterIs(self, VAR(fsm_action), "IDLE [EXE]"))
        Standing(self, other);
    else if (MonsterIs(self, VAR(fsm_action), "JUMP [EXE]"))
        Jumping(self, other, variant);
}

void VariantDashStart(CInstance*& self, CInstance*& other, const MonsterVariant& variant)
{
    if (!MonsterOn(self, VAR(first_dash))) Set(self, VAR(first_dash), 1);
    Set(self, VAR(is_dashing), 1);
    // An unlimited dash counts as level 9, whatever level the monster has.
    const Value level = Greater(MonsterReal(self, VAR(timer_unlimited_dash)), 0) ? Value(9) : Get(self, VAR(num_level));
    Set(self, VAR(num_dash_distance), CallScript(Script::scr_level_exe, self, other, {4, 10, level}));
    const double rush = MonsterReal(self, VAR(move_speed_x_min)) * MonsterReal(self, VAR(num_dash_distance));
    Set(self, VAR(num_hspeed_target), rush * MonsterReal(self, VAR(is_facing)));
    Set(self, VAR(timer_input_dash), 0);
    // The older copy rushes twice as fast in a held direction while rampaging.
    const double held = variant.old && MonsterGlobalOn(VAR(GAMEPLAY_IS_RAMPAGING)) ? rush * 2 : rush;
    // Without a held direction the dash follows the facing set above. With both held, the right
    // one wins because it is written last.
    if (MonsterGlobalOn(VAR(INPUT_LEFT_HELD)))
    {
        Set(self, VAR(num_hspeed_target), -held);
        MonsterWallStop(self, other);
    }
    if (MonsterGlobalOn(VAR(INPUT_RIGHT_HELD)))
    {
        Set(self, VAR(num_hspeed_target), held);
        MonsterWallStop(self, other);
    }
    // The target is read back from the variable, so a change made to it by MonsterWallStop counts.
    // The dash starts at nine tenths of it, 45 for a target of 50, and Walk eases in the rest.
    Set(self, VAR(num_hspeed), MonsterReal(self, VAR(num_hspeed_target)) * 0.9);
    Set(self, VAR(timer_dash), Greater(MonsterReal(self, VAR(num_health)), 0) ? 0 : 10);
    Set(self, VAR(fsm_anim), "DASH [INI]");
    Set(self, VAR(fsm_attack), "DASH [EXE]");
}

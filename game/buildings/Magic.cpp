// The missiles fly by the runner's built-in motion (speed and direction): they go straight up for a while,
// then steer towards their target with a growing speed and turn rate until they hit it, reach the ground
// or give up and bend away downwards.
#include "game/buildings/Magic.h"

#include "game/buildings/Projectile.h"

#include <cmath>
#include <numbers>

using namespace Game;

namespace
{
// Drives a missile through three states: Spawn sets speed, heading and attack once, Seek counts
// down the straight climb and then lets Chase and Steer bend the flight, and a hit or the ground
// leads to BurstOnImpact and DieAwayAfterImpact in Projectile.cpp. The state string, timers and
// speeds live on the instance, and the functions share them through self. The ice flag comes in
// anew with every step, so a missile must be given the same one all its life.
constexpr double kStraightSteps = 25;
// Chase counts before it compares, so calls 1 to 75 may steer, call 76 gives up, and the bend
// downwards starts with call 77.
constexpr double kIceChaseSteps = 75;
} // namespace

// The player is only the default target: Spawn reads my_target in the first unpaused step, so a
// target written before then is the one the attack gets.
void MissileCreate(CInstance*& self, CInstance*& other)
{
    CallScript(Script::scr_components_init, self, other);
    Set(self, VAR(fsm_state), "SPAWN [INI]");
    Set(self, VAR(my_target), GetGlobal(VAR(ID_PLAYER)));
}

// Does its work only in a step where change_graphics_scale is set. One sprite stands in for all
// four art sizes, so the size has to come from the scale instead.
static void Rebuild(CInstance*& self, CInstance*& other)
{
    if (!Get(self, VAR(change_graphics_scale)).Truth()) return;
    const int32_t sprite = Sprite::spr_boulder_001_25;
    Set(self, VAR(SPR_default),
        CallScript(Script::scr_skeleton_init, self, other,
                   {sprite, sprite, sprite, sprite, GetGlobal(VAR(ASSET_SCALE))}));
    // The scale is multiplied, not set, so the result depends on what scr_skeleton_init left
    // there: 1 becomes 0.25. Both axes take the same factor to keep the proportions.
    Set(self, VAR(image_xscale), GetReal(self, VAR(image_xscale)) * 0.25);
    Set(self, VAR(image_yscale), GetReal(self, VAR(image_yscale)) * 0.25);
    Set(self, VAR(sprite_index), Get(self, VAR(SPR_default)));
    const double xscale = GetReal(self, VAR(image_xscale));
    const double facing = GetReal(self, VAR(is_facing));
    if ((xscale < 0) != (facing < 0)) Set(self, VAR(image_xscale), xscale * facing);
}

// The handle goes into id_sfx_wizard of whichever instance is self. When Freeze calls this inside
// its With, that is the creature hit and not the missile.
static void PlayPitched(CInstance*& self, CInstance*& other, int32_t sound, double low, double high)
{
    Set(self, VAR(id_sfx_wizard), CallScript(Script::scr_audio_play, self, other, {sound}));
    Call(BUILTIN(audio_sound_pitch), self, other,
         {Get(self, VAR(id_sfx_wizard)), Call(BUILTIN(random_range), self, other, {low, high})});
}

static void Spawn(CInstance*& self, CInstance*& other, bool ice)
{
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    CallScript(Script::scr_visible_init, self, other, {1});
    CallScript(Script::scr_speed_mod_init, self, other, {1, 15});
    CallScript(Script::scr_face_init, self, other, {1, Get(self, VAR(is_facing))});
    CallScript(Script::scr_move_init, self, other, {1, tiny * 0.1, tiny * 0.2, 1, tiny * 0.1, tiny * 0.2});
    CallScript(
        Script::scr_rotate_init, self, other,
        {1, Call(BUILTIN(random), self, other, {360}), -Call(BUILTIN(irandom_range), self, other, {3, 10}).Real()});
    // The homing missile's Trail takes its direction of travel from this pair, and it can already
    // run later in this same step.
    Set(self, VAR(x_last), Get(self, VAR(x)));
    Set(self, VAR(y_last), Get(self, VAR(y)));
    CallScript(Script::scr_attack_init, self, other, {1, 10, Get(self, VAR(my_target))});
    Set(self, VAR(which_type), Call(BUILTIN(choose), self, other, {1, 1}));
    CallScript(Script::scr_part_burning_init, self, other, {Get(self, VAR(which_type)), 0, 0});
    CallScript(Script::scr_part_damage_increase_init, self, other, {0, 0, 0});
    CallScript(Script::scr_part_damage_defense_init, self, other, {0, 0, 0});
    Set(self, VAR(can_bump_wall), 0);
    // The runner moves the instance by speed and direction on its own, and direction 90 is
    // straight up. Both speeds are fractions of RULER_TINY, and the limit is twice the starting
    // speed.
    Set(self, VAR(speed), tiny * 0.1);
    Set(self, VAR(speed_max), tiny * 0.2);
    Set(self, VAR(seek_curve), 1);
    Set(self, VAR(seek_curve_max), 10);
    Set(self, VAR(direction_init), 90);
    Set(self, VAR(direction), Get(self, VAR(direction_init)));
    // Counted down by one in each Seek: the spawning step takes it from 25 to 24, the 25th step
    // from 1 to 0, and the 26th is the first to chase.
    Set(self, VAR(timer_seek_target), kStraightSteps);
    Set(self, VAR(can_chase), 1);
    if (ice) Set(self, VAR(timer_seeking), 0);
    Set(self, VAR(has_spawned), 1);
    if (ice)
    {
        PlayPitched(self, other, Sound::sfx_wizard, 0.97, 1.03);
        CallScript(Script::scr_audio_distance, self, other, {Get(self, VAR(id_sfx_wizard))});
    }
    // MissileStep reads the state again after this call, so the first Seek follows in the same
    // step.
    Set(self, VAR(fsm_state), "SEEK TARGET [EXE]");
}

// Raises speed and turn rate first and then turns the heading with the new rate. Chase calls it
// only for a target that exists, since the target's position and box are read here without a
// further test.
static void Steer(CInstance*& self, CInstance*& other, const Value& target)
{
    // The built-in speed is held in single precision: the limit is compared there, or a speed set to the
    // limit would count as below it.
    const double speed = GetReal(self, VAR(speed));
    const double speedMax = GetReal(self, VAR(speed_max));
    // Growth is 5% a call and the limit is tested before growing, so one call can overshoot: from
    // half the limit, 15 calls reach about 1.04 times the limit and the next sets it exactly.
    Set(self, VAR(speed), Less(static_cast<float>(speed), static_cast<float>(speedMax)) ? speed * 1.05 : speedMax);
    const double curve = GetReal(self, VAR(seek_curve));
    const double curveMax = GetReal(self, VAR(seek_curve_max));
    // Same pattern with 10%: from 1 the rate passes 10 on the 25th call, at about 10.8, and the
    // 26th brings it back to 10.
    Set(self, VAR(seek_curve), Less(curve, curveMax) ? curve * 1.1 : curveMax);
    const double aimX = GetOn(target, VAR(x)).Real();
    // Aims half a box height above the target's y: with y 400 and a box from 300 to 400, the aim
    // is 350.
    const double aimY = GetOn(target, VAR(y)).Real() -
                        (GetOn(target, VAR(bbox_bottom)).Real() - GetOn(target, VAR(bbox_top)).Real()) * 0.5;
    const double heading = GetReal(self, VAR(direction));
    const double toAim =
        Call(BUILTIN(point_direction), self, other, {Get(self, VAR(x)), Get(self, VAR(y)), aimX, aimY}).Real();
    // The sine limits the turn to seek_curve degrees and picks the shorter way across 0. Heading
    // 350, aim 10 and rate 10 give sin(-340) = 0.34, so the missile turns by +3.4 and not back
    // through 340 degrees. An aim exactly behind gives almost no turn.
    Set(self, VAR(direction),
        heading + std::sin((toAim - heading) * std::numbers::pi / 180) * GetReal(self, VAR(seek_curve)));
    Set(self, VAR(image_angle), Get(self, VAR(direction)));
}

static void Chase(CInstance*& self, CInstance*& other, bool ice)
{
    if (ice) Set(self, VAR(timer_seeking), GetReal(self, VAR(timer_seeking)) + 1);
    if (!Get(self, VAR(can_chase)).Truth())
    {
        // Given up: bend away towards straight down.
        const double heading = GetReal(self, VAR(direction));
        // Covers 5% of the remaining angle each step: 90 becomes 99, then 107.55, so the bend is
        // strong at first and flattens out near 270.
        Set(self, VAR(direction), heading + (270 - heading) * 0.05);
        Set(self, VAR(image_angle), Get(self, VAR(direction)));
        return;
    }
    const Value target = Get(self, VAR(my_target));
    // With the target gone the missile keeps its speed and heading, and can_chase stays as it is.
    // Seek still tests for the ground afterwards.
    if (!Call(BUILTIN(instance_exists), self, other, {target}).Truth()) return;
    const double heading = GetReal(self, VAR(direction));
    // A missile already diving within 10 degrees of straight down stops steering, so it does not
    // pull up again from just above the ground.
    const bool headingDown = Less(heading, 280) && Greater(heading, 260);
    const bool tooFarAside =
        Greater(std::fabs(GetReal(self, VAR(x)) - GetOn(target, VAR(x)).Real()), GetGlobalReal(VAR(RULER_LARGE)));
    const bool tooLong = ice && Greater(GetReal(self, VAR(timer_seeking)), kIceChaseSteps);
    // Giving up is final, because only Spawn sets can_chase to 1. This step neither steers nor
    // bends; the bend begins with the next call.
    if (headingDown || tooFarAside || tooLong)
        Set(self, VAR(can_chase), 0);
    else
        Steer(self, other, target);
}

// A direct hit of the ice missile freezes the creature it hits, unless that is the rampaging monster; hits on
// a frozen creature add to its time.
static void Freeze(CInstance*& self, CInstance*& other)
{
    const int32_t player = ToIndex(GetGlobalReal(VAR(ID_PLAYER)));
    // Inside With, self is the target, so the marks, timers and speeds below are the creature's
    // own.
    With(ToIndex(GetReal(self, VAR(my_target))), self, other,
         [&]
         {
             Set(self, VAR(do_freeze), 1);
             With(player, self, other,
                  [&]
                  {
                      // Here self is the player, so this clears the player's do_freeze. It stops
                      // the freeze only when the target is the player too; another target keeps
                      // its 1.
                      if (Get(self, VAR(is_rampaging)).Truth()) Set(self, VAR(do_freeze), 0);
                  });
             if (!Get(self, VAR(do_freeze)).Truth()) return;
             PlayPitched(self, other, Sound::sfx_wizard, 2, 2.5);
             With(player, self, other,
                  [&]
                  {
                      // Must come before the timer is raised below. A player who is the target
                      // would otherwise already look frozen, and the new freeze would not be
                      // counted.
                      if (!Greater(GetReal(self, VAR(timer_is_frozen)), 0))
                          Set(self, VAR(num_times_frozen), GetReal(self, VAR(num_times_frozen)) + 1);
                  });
             // Read before the 25 steps are added, since afterwards the timer no longer tells a
             // first hit from a repeated one. A second hit with 10 left makes 35.
             const bool wasFrozen = Greater(GetReal(self, VAR(timer_is_frozen)), 0);
             Set(self, VAR(timer_is_frozen), GetReal(self, VAR(timer_is_frozen)) + 25);
             Set(self, VAR(can_anim_change), 0);
             // The thaw gives back both speeds, the base one and the one the animation was running at. A hit on
             // a creature already frozen keeps what the first hit saved: its speeds are held at 0 by now, and
             // saving those would leave it frozen in place after the thaw.
             if (!wasFrozen)
             {
                 Set(self, VAR(frozen_image_speed_default), Get(self, VAR(image_speed_default)));
                 Set(self, VAR(frozen_image_speed), Get(self, VAR(image_speed)));
             }
             Set(self, VAR(image_speed_default), 0);
             Set(self, VAR(image_speed), 0);
             Set(self, VAR(num_hspeed), 0);
             Set(self, VAR(num_vspeed), 0);
         });
}

static void Seek(CInstance*& self, CInstance*& other, bool ice)
{
    const double straight = GetReal(self, VAR(timer_seek_target));
    // During the climb neither the ground nor the attack is tested, so the missile cannot burst or
    // hit before the countdown is over.
    if (Greater(straight, 0))
    {
        Set(self, VAR(timer_seek_target), straight - 1);
        return;
    }
    Chase(self, other, ice);
    // Below the ground line the missile bursts without its attack being tried.
    const bool grounded =
        Greater(GetReal(self, VAR(y)), GetGlobalReal(VAR(ROOM_GROUND)) + GetGlobalReal(VAR(RULER_SMALL)));
    if (!grounded && !CallScript(Script::scr_state_attack_exe, self, other).Truth()) return;
    if (ice && Get(self, VAR(is_hitting)).Truth()) Freeze(self, other);
    BurstOnImpact(self, other);
}

// Sets up the particle types anew on each call, and scr_part_burning_exe comes last so that it
// runs with these settings.
static void Trail(CInstance*& self, CInstance*& other, bool ice)
{
    const Value x = Get(self, VAR(x));
    const Value y = Get(self, VAR(y));
    const Value particle = Get(self, VAR(part_burning_fg_particle1));
    const Value glow = Get(self, VAR(part_burning_fg_particle1_glow));
    Set(self, VAR(timer_is_burning_init), 0);
    Set(self, VAR(timer_is_burning_freq),
        ice ? Call(BUILTIN(irandom_range), self, other, {5, 10}) : Call(BUILTIN(irandom_range), self, other, {10, 20}));
    Set(self, VAR(part_fx_size_min), ice ? 0.05 : 0.5);
    Set(self, VAR(part_fx_size_max), 1);
    Set(self, VAR(part_fx_size_min_glow), Get(self, VAR(part_fx_size_max)));
    Set(self, VAR(part_fx_size_max_glow), Get(self, VAR(part_fx_size_max)));
    FlamesAtOrigin(self);
    Call(BUILTIN(part_type_life), self, other, {particle, 10, 20});
    if (ice)
    {
        Call(BUILTIN(part_type_sprite), self, other, {particle, Sprite::spr_freeze_001, 1, 0, 0});
        // Drawn once and kept, so that both axes get the same random scale; two draws would
        // distort the sprite.
        Set(self, VAR(blah), Call(BUILTIN(random_range), self, other, {1, 2}));
        Call(BUILTIN(part_type_scale), self, other, {particle, Get(self, VAR(blah)), Get(self, VAR(blah))});
        Call(BUILTIN(part_type_colour3), self, other, {particle, 16777215, 16776960, 16711680});
    }
    else
    {
        Call(BUILTIN(part_type_shape), self, other, {particle, 1});
        const Value along =
            Call(BUILTIN(point_direction), self, other, {Get(self, VAR(x_last)), Get(self, VAR(y_last)), x, y});
        // Least and greatest angle are equal, so the streak lies exactly along the way travelled
        // since the last call. The position is stored only after it has been used.
        Call(BUILTIN(part_type_orientation), self, other, {particle, along, along, 0, 0, 0});
        Set(self, VAR(x_last), x);
        Set(self, VAR(y_last), y);
    }
    Call(BUILTIN(part_type_life), self, other, {glow, 10, 30});
    Call(BUILTIN(part_type_shape), self, other, {glow, 11});
    if (ice) Call(BUILTIN(part_type_colour3), self, other, {glow, 16711680, 16711680, 16711680});
    CallScript(Script::scr_part_burning_exe, self, other);
}

// Returns early once the missile has been destroyed, so nothing after that touches it. The calls
// after the pause branch run in paused steps too.
void MissileStep(CInstance*& self, CInstance*& other, bool ice)
{
    Rebuild(self, other);
    if (GetGlobal(VAR(PAUSE_GAMEPLAY)).Truth())
    {
        const Value speed = Get(self, VAR(speed));
        // Only a moving missile is saved: the second paused step finds speed 0, and saving that
        // would lose the real speed.
        if (!Equal(speed.Real(), 0))
        {
            Set(self, VAR(pause_speed), speed);
            Set(self, VAR(speed), 0);
        }
    }
    else
    {
        // A speed of exactly 0 is taken as the mark of a pause. Code that wants a missile to stand
        // still has to leave a little speed, as BurstOnImpact does with 0.1.
        if (Equal(GetReal(self, VAR(speed)), 0)) Set(self, VAR(speed), Get(self, VAR(pause_speed)));
        if (StateIs(self, VAR(fsm_state), "SPAWN [INI]")) Spawn(self, other, ice);
        // Read after Spawn but before Seek, so a missile that bursts in this step starts dying
        // away in the next one.
        const Value state = Get(self, VAR(fsm_state));
        if (StateIs(state, "SEEK TARGET [EXE]"))
            Seek(self, other, ice);
        else if (StateIs(state, "HIT GROUND [EXE]") &&
                 !DieAwayAfterImpact(self, other,
                                     {{&VAR(part_burning_fg), &VAR(part_burning_fg_emitter1)},
                                      {&VAR(part_burning_fg_glow), &VAR(part_burning_fg_glow_emitter1)}}))
            return;
        if (Get(self, VAR(is_burning)).Truth()) Trail(self, other, ice);
        ProjectileAuras(self, other);
        CallScript(Script::scr_speed_mod_exe, self, other);
    }
    CallScript(Script::scr_visible_offscreen, self, other);
    CallScript(Script::scr_cleanup_offscreen, self, other);
    CallScript(Script::scr_part_burning_pause, self, other);
    CallScript(Script::scr_part_damage_increase_pause, self, other);
    CallScript(Script::scr_part_damage_defense_pause, self, other);
    // Finds "HIT" in "HIT GROUND [EXE]" but not in the spawn and seek states. It stands last so
    // that it overrides what the calls above did to visible.
    if (Call(BUILTIN(string_pos), self, other, {"HIT", Get(self, VAR(fsm_state))}).Truth()) Set(self, VAR(visible), 0);
}

void MissileDraw(CInstance*& self, CInstance*& other)
{
    CallScript(Script::scr_draw_sprite, self, other);
    // Before Spawn there is no attack box to show. The sprite is drawn first so that the box lies
    // over it.
    if (ToIndex(GetReal(self, VAR(has_spawned))) > 0 && ToIndex(GetGlobalReal(VAR(DEBUG_MODE))) > 0)
        DebugAttackBox(self, other);
}

// Counterpart of the three particle init scripts in Spawn: particle systems do not go away with
// the instance that made them.
void MissileDestroy(CInstance*& self, CInstance*& other)
{
    CallScript(Script::scr_part_burning_del, self, other);
    CallScript(Script::scr_part_damage_increase_del, self, other);
    CallScript(Script::scr_part_damage_defense_del, self, other);
}

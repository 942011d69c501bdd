// The catapult's stone: half of them thrown burning, all spinning on their way; on striking the target or the
// ground it vanishes at once and waits for its smoke and flames to die away before it goes.
#include "game/buildings/Projectile.h"

#include <string>

using namespace Game;

// Carries the stone through fsm_state: SPAWN [INI] leads to flight in IDLE [EXE], and
// BurstOnImpact ends that in HIT GROUND [EXE], where it waits for its effects to end. The step
// event rebuilds the skeleton if asked, runs the state, then feeds smoke, fire, auras and sound at
// the position the state left. which_type, drawn once at start-up, decides both the sprite and the
// burning. While gameplay is paused only the rebuild and the closing visibility, clean-up and
// effect-pause scripts run.
static void Spawn(CInstance*& self, CInstance*& other)
{
    // No collision component: the boulder only ever meets its target or the ground.
    ProjectileFlightInit(self, other, false);
    // The speed is drawn as 3 to 10 and negated; Fly multiplies rotate_speed by is_facing, so
    // throws to the left and to the right spin opposite ways.
    CallScript(
        Script::scr_rotate_init, self, other,
        {1, Call(BUILTIN(random), self, other, {360}), -Call(BUILTIN(irandom_range), self, other, {3, 10}).Real()});
    // Gives Fire a starting point for the direction of travel. Flight begins in this same step, so
    // the first measurement already spans one move.
    Set(self, VAR(x_last), Get(self, VAR(x)));
    Set(self, VAR(y_last), Get(self, VAR(y)));
    CallScript(Script::scr_attack_init, self, other, {1, Get(self, VAR(num_attack)), Get(self, VAR(my_target))});
    Set(self, VAR(which_type), Call(BUILTIN(choose), self, other, {1, 0}));
    // Only a burning boulder asks for a rebuild. The rebuild block of this step has already been
    // passed, so its other sprite comes on the next step.
    Set(self, VAR(change_graphics_scale), Get(self, VAR(which_type)));
    const Value burning = Get(self, VAR(which_type));
    CallScript(Script::scr_part_smoking_init, self, other, {burning, 0, 0});
    CallScript(Script::scr_part_burning_init, self, other, {burning, 0, 0});
    const auto behind = [&](const VariableSlotRecord& system, double by)
    {
        if (burning.Truth() && Call(BUILTIN(part_system_exists), self, other, {Get(self, system)}).Truth())
            Call(BUILTIN(part_system_depth), self, other, {Get(self, system), GetReal(self, VAR(depth)) + by});
    };
    // A larger depth is drawn further back: for a boulder at depth 10 the flames go to 12 and the
    // smoke to 11, so the smoke covers the flames and the stone covers both.
    behind(VAR(part_burning_fg), 2);
    behind(VAR(part_smoking_fg), 1);
    CallScript(Script::scr_part_damage_increase_init, self, other, {0, 0, 0});
    CallScript(Script::scr_part_damage_defense_init, self, other, {0, 0, 0});
    Set(self, VAR(can_bump_wall), 0);
    Set(self, VAR(has_spawned), 1);
    Set(self, VAR(id_sfx_boulder), CallScript(Script::scr_audio_play, self, other, {Sound::sfx_catapult}));
    Call(BUILTIN(audio_sound_pitch), self, other,
         {Get(self, VAR(id_sfx_boulder)), Call(BUILTIN(random_range), self, other, {0.6, 1})});
    CallScript(Script::scr_audio_distance, self, other, {Get(self, VAR(id_sfx_boulder))});
    Set(self, VAR(fsm_anim), "IDLE [INI]");
    Set(self, VAR(fsm_state), "IDLE [EXE]");
}

static void Fly(CInstance*& self, CInstance*& other)
{
    // irandom(100) gives 0 to 100, so 10 of 101 results pass: about one step in ten, or 96% over
    // 30 steps. Only my_target changes; the speeds stay, so the boulder does not turn towards the
    // baby monster.
    if (Call(BUILTIN(instance_exists), self, other, {Object::obj_baby_001}).Truth() &&
        !Greater(Call(BUILTIN(irandom), self, other, {100}).Real(), 9))
        Set(self, VAR(my_target),
            Call(BUILTIN(instance_nearest), self, other, {Get(self, VAR(x)), Get(self, VAR(y)), Object::obj_baby_001}));
    CallScript(Script::scr_move_exe, self, other, {"HORIZONTAL", Get(self, VAR(num_hspeed))});
    // Gravity is added before the move, so this step already falls by the new speed: -20 with
    // gravity 2 and a modifier of 0.5 moves by -19. Negative is upwards.
    Set(self, VAR(num_vspeed),
        GetReal(self, VAR(num_vspeed)) + GetReal(self, VAR(num_gravity)) * GetReal(self, VAR(num_gravity_mod)));
    CallScript(Script::scr_move_exe, self, other, {"VERTICAL", Get(self, VAR(num_vspeed))});
    CallScript(Script::scr_rotate_exe, self, other, {GetReal(self, VAR(rotate_speed)) * GetReal(self, VAR(is_facing))});
    // The ground comes first: a boulder that lands as it touches its target deals nothing.
    const bool grounded =
        Greater(GetReal(self, VAR(y)), GetGlobalReal(VAR(ROOM_GROUND)) + GetGlobalReal(VAR(RULER_SMALL)));
    if (!grounded && !CallScript(Script::scr_state_attack_exe, self, other).Truth()) return;
    BurstOnImpact(self, other);
}

static void Smoke(CInstance*& self, CInstance*& other)
{
    const double x = GetReal(self, VAR(x));
    const double y = GetReal(self, VAR(y));
    const double w = BoxWidth(self);
    const double h = BoxHeight(self);
    // Written anew each step and before the smoking script runs, because the region must follow
    // the boulder: at x 400 with a box 80 wide, smoke rises between 360 and 440.
    Set(self, VAR(timer_is_smoking_init), 1);
    Set(self, VAR(timer_is_smoking_freq), 3);
    Set(self, VAR(part_fx_size_min), 0.25);
    Set(self, VAR(part_fx_size_max), 0.5);
    Set(self, VAR(part_fx_region_left), x - 0.5 * w);
    Set(self, VAR(part_fx_region_right), x + 0.5 * w);
    Set(self, VAR(part_fx_region_top), y - 0.5 * h);
    Set(self, VAR(part_fx_region_bottom), y + 0.5 * h);
    Set(self, VAR(part_fx_region_width), w);
    Set(self, VAR(part_fx_region_height), h);
    Call(BUILTIN(part_type_life), self, other, {Get(self, VAR(part_smoking_bg_particle1)), 20, 40});
    Call(BUILTIN(part_type_life), self, other, {Get(self, VAR(part_smoking_fg_particle1)), 20, 40});
    CallScript(Script::scr_part_smoking_exe, self, other);
}

static void Fire(CInstance*& self, CInstance*& other)
{
    const Value x = Get(self, VAR(x));
    const Value y = Get(self, VAR(y));
    Set(self, VAR(timer_is_burning_init), 1);
    Set(self, VAR(timer_is_burning_freq), 2);
    Set(self, VAR(part_fx_size_min), 0.4);
    Set(self, VAR(part_fx_size_max), 0.5);
    Set(self, VAR(part_fx_size_min_glow), 0.5);
    Set(self, VAR(part_fx_size_max_glow), 0.5);
    FlamesAtOrigin(self);
    // The flames are turned along the path: from (100, 200) to (110, 190) is 45 degrees, as y
    // grows downwards. Minimum and maximum are the same angle, so the particles line up.
    const Value along =
        Call(BUILTIN(point_direction), self, other, {Get(self, VAR(x_last)), Get(self, VAR(y_last)), x, y});
    Call(BUILTIN(part_type_orientation), self, other,
         {Get(self, VAR(part_burning_fg_particle1)), along, along, 0, 0, 0});
    // Stored only after the direction is taken; earlier, both points would be the same and there
    // would be no direction.
    Set(self, VAR(x_last), x);
    Set(self, VAR(y_last), y);
    Call(BUILTIN(part_type_life), self, other, {Get(self, VAR(part_burning_fg_particle1_glow)), 20, 40});
    CallScript(Script::scr_part_burning_exe, self, other);
}

GAME_EVENT(vtl_Object_obj_boulder_001_Step_0)
{
    trace.Line(1);
    if (Get(self, VAR(change_graphics_scale)).Truth())
    {
        const int32_t sprite =
            Get(self, VAR(which_type)).Truth() ? Sprite::spr_boulder_002_25 : Sprite::spr_boulder_001_25;
        Set(self, VAR(SPR_default),
            CallScript(Script::scr_skeleton_init, self, other,
                       {sprite, sprite, sprite, sprite, GetGlobal(VAR(ASSET_SCALE))}));
        Set(self, VAR(sprite_index), Get(self, VAR(SPR_default)));
        const double xscale = GetReal(self, VAR(image_xscale));
        const double facing = GetReal(self, VAR(is_facing));
        if ((xscale < 0) != (facing < 0)) Set(self, VAR(image_xscale), xscale * facing);
    }
    if (!GetGlobal(VAR(PAUSE_GAMEPLAY)).Truth())
    {
        trace.Line(2);
        if (StateIs(self, VAR(fsm_state), "SPAWN [INI]")) Spawn(self, other);
        // The state is read again after start-up, so a new boulder flies in its first unpaused
        // step.
        const Value state = Get(self, VAR(fsm_state));
        // A false answer from DieAwayAfterImpact means the boulder no longer exists, so the event
        // must end there: everything below works on self.
        if (StateIs(state, "IDLE [EXE]"))
            Fly(self, other);
        else if (StateIs(state, "HIT GROUND [EXE]") &&
                 !DieAwayAfterImpact(self, other,
                                     {{&VAR(part_smoking_bg), &VAR(part_smoking_bg_emitter1)},
                                      {&VAR(part_smoking_fg), &VAR(part_smoking_fg_emitter1)},
                                      {&VAR(part_burning_fg), &VAR(part_burning_fg_emitter1)},
                                      {&VAR(part_burning_fg_glow), &VAR(part_burning_fg_glow_emitter1)}}))
            return;
        trace.Line(3);
        if (StateIs(self, VAR(fsm_anim), "FIX THIS IDLE [INI]"))
            Call(BUILTIN(skeleton_animation_set), self, other, {"idle_001"});
        Set(self, VAR(fsm_anim), "NONE");
        if (Get(self, VAR(is_smoking)).Truth()) Smoke(self, other);
        if (Get(self, VAR(is_burning)).Truth()) Fire(self, other);
        ProjectileAuras(self, other);
        // Frame 0 is left out, so an animation that has only just begun does not count as
        // finished. Once it has played through, a default speed of 0 keeps it from looping.
        if (Greater(GetReal(self, VAR(image_index)), 0) &&
            CallScript(Script::scr_is_animation_done, self, other).Truth())
            Set(self, VAR(image_speed_default), 0);
        CallScript(Script::scr_speed_mod_exe, self, other);
        CallScript(Script::scr_burning_sfx, self, other);
        if (Get(self, VAR(is_burning)).Truth())
            Call(BUILTIN(audio_sound_gain), self, other,
                 {Get(self, VAR(sfx_is_burning)), Call(BUILTIN(random_range), self, other, {0.8, 1}), 0});
    }
    trace.Line(4);
    CallScript(Script::scr_visible_offscreen, self, other);
    CallScript(Script::scr_cleanup_offscreen, self, other);
    CallScript(Script::scr_part_smoking_pause, self, other);
    CallScript(Script::scr_part_burning_pause, self, other);
    CallScript(Script::scr_part_damage_increase_pause, self, other);
    CallScript(Script::scr_part_damage_defense_pause, self, other);
    // string_pos counts from 1 and gives 0 when nothing is found, so "HIT GROUND [EXE]" gives 1
    // and hides the stone. It follows the visibility script in order to have the last word, and
    // runs during a pause too.
    if (Call(BUILTIN(string_pos), self, other, {"HIT", Get(self, VAR(fsm_state))}).Truth()) Set(self, VAR(visible), 0);
}

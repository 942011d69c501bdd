// The blob flies along its breath, burning every hittable entity and shield it passes through; once below the
// ground line or on a shield it stops burning, crawls, lets its smoke and sparks thin out, and goes.
#include "game/Game.h"

#include <algorithm>
#include <cmath>

using namespace Game;

// Moves the blob through its states: Spawn sizes it and sets up its attack and particles, Fly
// deals the damage until it is below the ground line, and Landed waits for the emitters to go
// before destroying it. Smoke and Burn then run on the is_smoking and is_burning flags, feeding
// their scripts sizes derived from num_attack. Spawn has to come first, since the others use the
// strength and start position it stores. A pause stops all of this and parks the speed in
// pause_speed.
static bool EmitterExists(CInstance*& self, CInstance*& other, const VariableSlotRecord& system,
                          const VariableSlotRecord& emitter)
{
    return Call(BUILTIN(part_emitter_exists), self, other, {Get(self, system), Get(self, emitter)}).Truth();
}

static void Spawn(CInstance*& self, CInstance*& other)
{
    CallScript(Script::scr_visible_init, self, other, {1});
    CallScript(Script::scr_speed_mod_init, self, other, {1, 0.25});
    CallScript(Script::scr_attack_init, self, other, {1, Get(self, VAR(num_attack)), 2});
    CallScript(Script::scr_part_smoking_init, self, other, {1, 0, 0});
    CallScript(Script::scr_part_burning_init, self, other, {1, 0, 0});
    Set(self, VAR(spawn_x_init), Get(self, VAR(x)));
    Set(self, VAR(spawn_y_init), Get(self, VAR(y)));
    // The modifier can only strengthen: up to 12.5 its factor stays 1. Strength 3 with a modifier
    // of 20 gives 3 * 1.6 = 4.8, rounded to 5.
    const double attack =
        std::nearbyint(GetReal(self, VAR(num_attack)) * std::max(1.0, GetReal(self, VAR(num_attack_mod)) * 0.08));
    Set(self, VAR(num_attack), attack);
    // Strength 5 gives a scale of 2.5; strengths up to 2 stay at 1, and those from 10 up stay at
    // 5.
    const double scale = std::clamp(attack * 0.5, 1.0, 5.0);
    Set(self, VAR(image_yscale), scale);
    // A facing of -1 makes the horizontal scale negative, which mirrors the sprite to the left.
    Set(self, VAR(image_xscale), scale * GetReal(self, VAR(is_facing)));
    Set(self, VAR(timer_part_fx), 0);
    Set(self, VAR(has_spawned), 1);
    Set(self, VAR(fsm_state), "IDLE [EXE]");
}

static void Fly(CInstance*& self, CInstance*& other)
{
    const double x = GetReal(self, VAR(x)), y = GetReal(self, VAR(y));
    // Once away from the mouth the flames come in front of the entities.
    if (Greater(Call(BUILTIN(point_distance), self, other,
                     {x, y, Get(self, VAR(spawn_x_init)), Get(self, VAR(spawn_y_init))})
                    .Real(),
                GetGlobalReal(VAR(RULER_SMALL))))
    {
        // A lower depth is drawn further in front, so the glow at -101 lies over the flames at
        // -100. Each system is touched only if its emitter still exists.
        if (EmitterExists(self, other, VAR(part_burning_fg), VAR(part_burning_fg_emitter1)))
            Call(BUILTIN(part_system_depth), self, other, {Get(self, VAR(part_burning_fg)), -100});
        if (EmitterExists(self, other, VAR(part_burning_fg_glow), VAR(part_burning_fg_glow_emitter1)))
            Call(BUILTIN(part_system_depth), self, other, {Get(self, VAR(part_burning_fg_glow)), -101});
    }
    // The box is pushed one step ahead, twice as far down as along.
    const auto box = [&](int32_t script, int32_t target)
    {
        // Speed 10 straight down, direction 270, shifts the box by 0 across and 20 down; straight
        // right it shifts by 10 across and 0 down.
        const Value speed = Get(self, VAR(speed)), direction = Get(self, VAR(direction));
        const double dx = Call(BUILTIN(lengthdir_x), self, other, {speed, direction}).Real();
        const double dy = 2 * Call(BUILTIN(lengthdir_y), self, other, {speed, direction}).Real();
        // Strength 3 deals 6, and anything from 5 up deals the most, 10.
        const double damage = std::clamp(GetReal(self, VAR(num_attack)) * 2, 2.0, 10.0);
        CallScript(script, self, other,
                   {GetReal(self, VAR(bbox_left)) + dx, GetReal(self, VAR(bbox_top)) + dy,
                    GetReal(self, VAR(bbox_right)) + dx, GetReal(self, VAR(bbox_bottom)) + dy, target, damage,
                    "BEING HIT", "FIRE"});
    };
    box(Script::scr_attack_exe, Object::obj_playerCanHit);
    box(Script::scr_attack_magic_shield_exe, Object::obj_magic_shield_001);
    // y grows downwards, so this holds once the blob is more than a small ruler below the ground
    // line. The boxes above have already been applied, so the landing step still burns.
    if (Greater(GetReal(self, VAR(y)), GetGlobalReal(VAR(ROOM_GROUND)) + GetGlobalReal(VAR(RULER_SMALL))))
    {
        CallScript(Script::scr_attack_init, self, other,
                   {Get(self, VAR(can_attack)), Get(self, VAR(num_attack)), Get(self, VAR(my_target))});
        Set(self, VAR(is_smoking), 0);
        Set(self, VAR(is_burning), 0);
        Set(self, VAR(timer_part), 100);
        // The speed must not be 0 here: the event takes a speed of 0 outside a pause as a sign to
        // restore pause_speed, which could send the blob flying again.
        Set(self, VAR(speed), 0.1);
        Set(self, VAR(fsm_state), "HIT GROUND [EXE]");
    }
}

// Counts the landed blob down, removes its emitters, and destroys it once none of the four is
// left.
static void Landed(CInstance*& self, CInstance*& other)
{
    if (Greater(GetReal(self, VAR(timer_part_fx)), 0))
        Set(self, VAR(timer_part_fx), GetReal(self, VAR(timer_part_fx)) - 1);
    else
        Set(self, VAR(is_burning), 0);
    const struct
    {
        const VariableSlotRecord &system, &emitter;
    } emitters[] = {{VAR(part_smoking_bg), VAR(part_smoking_bg_emitter1)},
                    {VAR(part_smoking_fg), VAR(part_smoking_fg_emitter1)},
                    {VAR(part_burning_fg), VAR(part_burning_fg_emitter1)},
                    {VAR(part_burning_fg_glow), VAR(part_burning_fg_glow_emitter1)}};
    // With the 100 set by Fly, a hundred steps pass before the emitters are destroyed, leaving
    // that time for the effects to thin out.
    if (Greater(GetReal(self, VAR(timer_part)), 0))
        Set(self, VAR(timer_part), GetReal(self, VAR(timer_part)) - 1);
    else
        for (const auto& e : emitters)
            if (EmitterExists(self, other, e.system, e.emitter))
                Call(BUILTIN(part_emitter_destroy), self, other, {Get(self, e.system), Get(self, e.emitter)});
    // Checked after the removal, so the blob can go in the same step as its last emitter. If none
    // exists to begin with, it goes without waiting for timer_part.
    bool any = false;
    for (const auto& e : emitters)
        any = any || EmitterExists(self, other, e.system, e.emitter);
    if (!any) Call(BUILTIN(instance_destroy), self, other);
}

// Both effects emit from the blob's centre.
static void PointRegion(CInstance* self)
{
    const Value x = Get(self, VAR(x)), y = Get(self, VAR(y));
    Set(self, VAR(part_fx_region_left), x);
    Set(self, VAR(part_fx_region_right), x);
    Set(self, VAR(part_fx_region_top), y);
    Set(self, VAR(part_fx_region_bottom), y);
    Set(self, VAR(part_fx_region_width), 0);
    Set(self, VAR(part_fx_region_height), 0);
}

// Sets this step's smoke sizes before the script that uses them. With frequency 1, strength 5 and
// size 1, the range is 1.02 * 0.25 * 5 = 1.275 to 1.01 * 0.75 * 5 = 3.7875.
static void Smoke(CInstance*& self, CInstance*& other)
{
    Set(self, VAR(timer_is_smoking_init), 1);
    Set(self, VAR(timer_is_smoking_freq), Get(self, VAR(my_freq_mod)));
    const double freq = GetReal(self, VAR(timer_is_smoking_freq));
    const double attack = GetReal(self, VAR(num_attack)), size = GetReal(self, VAR(my_size_mod));
    Set(self, VAR(part_fx_size_min), (freq * 0.02 + 1) * 0.5 / 2 * attack * size);
    Set(self, VAR(part_fx_size_max), (freq * 0.01 + 1) * 1.5 / 2 * attack * size);
    PointRegion(self);
    Call(BUILTIN(part_type_life), self, other, {Get(self, VAR(part_smoking_bg_particle1)), 20, 40});
    Call(BUILTIN(part_type_life), self, other, {Get(self, VAR(part_smoking_fg_particle1)), 20, 40});
    CallScript(Script::scr_part_smoking_exe, self, other);
}

static void Burn(CInstance*& self, CInstance*& other)
{
    Set(self, VAR(timer_is_burning_init), 1);
    Set(self, VAR(timer_is_burning_freq), Get(self, VAR(my_freq_mod)));
    const double attack = GetReal(self, VAR(num_attack)), size = GetReal(self, VAR(my_size_mod));
    // With frequency 1, strength 5 and size 1, low is 1.5 * 0.1 * 5 = 0.75 and high is 1.02 * 5 =
    // 5.1. The glow gets high for both ends, so its size does not vary.
    const double low = (GetReal(self, VAR(my_freq_mod)) * 0.5 + 1) * 0.05 * 2 * attack * size;
    const double high = (GetReal(self, VAR(timer_is_burning_freq)) * 0.02 + 1) * 0.5 * 2 * attack * size;
    Set(self, VAR(part_fx_size_min), low);
    Set(self, VAR(part_fx_size_max), high);
    Set(self, VAR(part_fx_size_min_glow), high);
    Set(self, VAR(part_fx_size_max_glow), high);
    PointRegion(self);
    const Value direction = Get(self, VAR(direction));
    // Equal least and greatest angles, with no change or wobble, point each flame along the blob's
    // flight.
    Call(BUILTIN(part_type_orientation), self, other,
         {Get(self, VAR(part_burning_fg_particle1)), direction, direction, 0, 0, 0});
    Call(BUILTIN(part_type_orientation), self, other,
         {Get(self, VAR(part_burning_fg_particle1_glow)), direction, direction, 0, 0, 0});
    CallScript(Script::scr_part_burning_exe, self, other);
}

GAME_EVENT(vtl_Object_obj_fx_fire_001_Step_0)
{
    trace.Line(1);
    if (Get(self, VAR(change_graphics_scale)).Truth())
    {
        // One sprite serves all four art sizes. The scale passed on is made positive, because a
        // blob facing left has a negative image_xscale.
        const int32_t fire = Sprite::spr_attack_fire_001;
        Set(self, VAR(SPR_default),
            CallScript(Script::scr_skeleton_init, self, other,
                       {fire, fire, fire, fire, std::fabs(GetReal(self, VAR(image_xscale)))}));
        Set(self, VAR(sprite_index), Get(self, VAR(SPR_default)));
        const double facing = GetReal(self, VAR(is_facing));
        const auto sign = [](double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; };
        if (sign(GetReal(self, VAR(image_xscale))) != sign(facing))
            Set(self, VAR(image_xscale), GetReal(self, VAR(image_xscale)) * facing);
    }
    trace.Line(2);
    if (GetGlobal(VAR(PAUSE_GAMEPLAY)).Truth())
    {
        // Only a moving blob stores its speed. A speed of 12 is saved on the first paused step;
        // the second finds 0 and leaves the 12 alone for the resume.
        if (!Equal(GetReal(self, VAR(speed)), 0)) Set(self, VAR(pause_speed), Get(self, VAR(speed)));
        Set(self, VAR(speed), 0);
    }
    else
    {
        if (Equal(GetReal(self, VAR(speed)), 0)) Set(self, VAR(speed), Get(self, VAR(pause_speed)));
        trace.Line(3);
        if (StateIs(self, VAR(fsm_state), "SPAWN [INI]")) Spawn(self, other);
        trace.Line(4);
        // Read after Spawn has set IDLE [EXE], so a new blob already flies and burns in its first
        // unpaused step.
        const Value state = Get(self, VAR(fsm_state));
        if (StateIs(state, "IDLE [EXE]"))
            Fly(self, other);
        else if (StateIs(state, "HIT GROUND [EXE]"))
            Landed(self, other);
        trace.Line(5);
        if (Get(self, VAR(is_smoking)).Truth()) Smoke(self, other);
        if (Get(self, VAR(is_burning)).Truth()) Burn(self, other);
        CallScript(Script::scr_speed_mod_exe, self, other);
    }
    trace.Line(6);
    // These run in a pause too, so visibility and the particle effects can follow it.
    CallScript(Script::scr_visible_offscreen, self, other);
    CallScript(Script::scr_part_smoking_pause, self, other);
    CallScript(Script::scr_part_burning_pause, self, other);
}

// A spike on the ground brakes a walking monster, shakes and stabs at it; it can be smashed like a building
// and fades away when destroyed.
#include "game/buildings/Building.h"

#include <cmath>

using namespace Game;

namespace
{
// Row of the entities table that counts spikes. Column 3 gets +1 in StartUp and -1 in DIE [INI],
// which moves on to DIE [EXE] in the same step, so a death is counted once.
constexpr int32_t kSpikes = 8;
const BuildingKind kSpike = {
    {Sprite::spr_temp_001_100, Sprite::spr_temp_001_50, Sprite::spr_floorSpike_25, Sprite::spr_temp_001_15},
    kSpikes, {1, 10, 10}, 10, false, 5, Sprite::spr_debris_woodHay_25, false, 10,
    BuildingKind::HitAnimation::None, false, false, false};
} // namespace

// Handles SPAWN [INI]. It ends in IDLE [INI], which matches no [EXE] branch later in that step, so
// the trap becomes active on the next unpaused step.
static void StartUp(CInstance*& self, CInstance*& other)
{
    CallScript(Script::scr_visible_init, self, other, {1});
    CallScript(Script::scr_speed_mod_init, self, other, {1, 10});
    const double half = 0.5 * GetReal(self, VAR(sprite_width));
    Set(self, VAR(y), GetGlobalReal(VAR(ROOM_GROUND)) - 0.05 * GetGlobalReal(VAR(RULER_TINY)));
    // Keeps the whole sprite inside the room, taking x as its middle. With a right edge at 1000
    // and a width of 40, a spike at 990 reaches 1010 and is moved to 980. The left edge is tested
    // last and wins if the two conflict.
    if (Greater(GetReal(self, VAR(x)) + half, GetGlobalReal(VAR(ROOM_RIGHT))))
        Set(self, VAR(x), GetGlobalReal(VAR(ROOM_RIGHT)) - half);
    if (Less(GetReal(self, VAR(x)) - half, GetGlobalReal(VAR(ROOM_LEFT))))
        Set(self, VAR(x), GetGlobalReal(VAR(ROOM_LEFT)) + half);
    CallScript(Script::scr_shake_init, self, other, {1});
    CallScript(Script::scr_spawn_gibs_init, self, other, {1});
    CallScript(Script::scr_health_init, self, other, {1, 10, 10});
    CallScript(Script::scr_combo_init, self, other, {1});
    CallScript(Script::scr_reward_init, self, other, {1, 5, 0, 0});
    CallScript(Script::scr_weakness_init, self, other, {0, 1, 1});
    CallScript(Script::scr_part_smoking_init, self, other, {0, 0, 0});
    CallScript(Script::scr_part_burning_init, self, other, {0, 0, 0});
    CallScript(Script::scr_part_defense_increase_init, self, other, {0, 0, 0});
    CallScript(Script::scr_part_damage_defense_init, self, other, {0, 0, 0});
    EntitiesAdd(kSpikes, 3, 1);
    BuildingDebris(self, other, kSpike);
    Set(self, VAR(has_spawned), 1);
    Set(self, VAR(fsm_state), "IDLE [INI]");
}

static void Trap(CInstance*& self, CInstance*& other)
{
    // With swaps the roles: in this body self is the player and other the spike, and the inner
    // With swaps them back. A return leaves only the body it stands in.
    With(ToIndex(GetGlobalReal(VAR(ID_PLAYER))), self, other, [&] {
        if (Get(self, VAR(is_rampaging)).Truth()) return;
        if (!CallScript(Script::scr_is_colliding2, self, other, {Get(self, VAR(id)), Get(other, VAR(id)), 0, 0})
                 .Truth() ||
            Get(self, VAR(is_dashing)).Truth())
            return;
        // Applied again on each step of contact, so the braking compounds: a speed of 8 becomes 6,
        // then 4.5, then 3.375 if nothing else changes it.
        Set(self, VAR(num_hspeed), GetReal(self, VAR(num_hspeed)) * 0.75);
        if (!Greater(std::fabs(GetReal(self, VAR(num_hspeed))), 0)) return;
        With(ToIndex(GetReal(other, VAR(id))), self, other, [&] {
            if (!Get(self, VAR(is_shaking)).Truth())
                CallScript(Script::scr_shake_exe, self, other, {0.025 * GetGlobalReal(VAR(RULER_TINY)), 5});
            // Without this test a new stab sound would start on each step the monster keeps moving
            // over the spike.
            if (Call(BUILTIN(audio_exists), self, other, {Get(self, VAR(id_sfx_stab))}).Truth()) return;
            const Value sound = Call(BUILTIN(choose), self, other,
                                     {Sound::sfx_stab_001, Sound::sfx_stab_002, Sound::sfx_stab_003});
            Set(self, VAR(id_sfx_stab), CallScript(Script::scr_audio_play, self, other, {sound}));
            Call(BUILTIN(audio_sound_pitch), self, other,
                 {Get(self, VAR(id_sfx_stab)), Call(BUILTIN(random_range), self, other, {0.97, 1.03})});
        });
    });
}

static void Flames(CInstance*& self, CInstance*& other)
{
    Set(self, VAR(is_smoking), 0);
    if (!Get(self, VAR(is_burning)).Truth()) return;
    const double max = GetReal(self, VAR(num_health_max));
    const double health = GetReal(self, VAR(num_health));
    // Health is rounded up to tenths. At 5 of 10, init and freq are both 6, stored as 60 and 3; at
    // full health they are 11 and 1, stored as 110 and 0.5. Lower health thus shortens the first
    // and raises the second. A maximum of 0 counts as no health instead of dividing by zero.
    double init = std::ceil((Equal(max, 0) ? 0 : health / max) * 10) + 1;
    double freq = std::ceil(12 - init);
    init *= 10;
    freq *= 0.5;
    double sizeMin = (freq * 0.5 + 1) * 0.05 * 0.25;
    double sizeMax = (freq * 0.02 + 1) * 0.5 * 0.25;
    double glowMin = sizeMax * 2;
    const double x = GetReal(self, VAR(x));
    const double y = GetReal(self, VAR(y));
    const double w = GetReal(self, VAR(bbox_right)) - GetReal(self, VAR(bbox_left));
    const double h = GetReal(self, VAR(bbox_bottom)) - GetReal(self, VAR(bbox_top));
    Set(self, VAR(part_fx_region_left), x - 0.5 * w);
    Set(self, VAR(part_fx_region_right), x + 0.5 * w);
    Set(self, VAR(part_fx_region_top), y - h);
    Set(self, VAR(part_fx_region_bottom), y + 0.25 * h);
    Set(self, VAR(part_fx_region_width), w);
    Set(self, VAR(part_fx_region_height), h);
    // Without health, fixed values replace the computed ones, which at exactly 0 would be 10 and
    // 5.5 for the two timers. glowMin still lies below the glow maximum, here 0.5 * 2.5 = 1.25.
    if (!Greater(health, 0))
    {
        init = 30;
        freq = 1;
        sizeMin = 0.2;
        sizeMax = 0.5;
        glowMin = 1;
    }
    Set(self, VAR(timer_is_burning_init), init);
    Set(self, VAR(timer_is_burning_freq), freq);
    Set(self, VAR(part_fx_size_min), sizeMin);
    Set(self, VAR(part_fx_size_max), sizeMax);
    Set(self, VAR(part_fx_size_min_glow), glowMin);
    Set(self, VAR(part_fx_size_max_glow), sizeMax * 2.5);
    CallScript(Script::scr_part_burning_exe, self, other);
}

GAME_EVENT(vtl_Object_obj_floorspike_001_Step_0)
{
    trace.Line(1);
    BuildingSkeleton(self, other, kSpike);
    // Only the part between BuildingSkeleton and BuildingTail stops in a pause; those two are
    // called on every step.
    if (!GameplayPaused())
    {
        trace.Line(2);
        const Value entry = Get(self, VAR(fsm_state));
        if (StateIs(entry, "SPAWN [INI]"))
            StartUp(self, other);
        else if (StateIs(entry, "IDLE [INI]"))
        {
            CallScript(Script::scr_weakness_init, self, other,
                       {Get(self, VAR(can_be_eaten)), Get(self, VAR(can_take_physical)), Get(self, VAR(can_take_fire))});
            Set(self, VAR(fsm_state), "IDLE [EXE]");
        }
        else if (StateIs(entry, "BEING HIT [INI]"))
        {
            BuildingHitShake(self, other, false);
            BuildingHitSoundAndDebris(self, other);
        }
        else if (StateIs(entry, "DIE [INI]"))
        {
            BuildingBeyondHarm(self);
            CallScript(Script::scr_state_die_ini, self, other, {1});
            EntitiesAdd(kSpikes, 3, -1);
            Set(self, VAR(is_smoking), 0);
            BuildingFireOut(self, other);
            Set(self, VAR(fsm_state), "DIE [EXE]");
        }
        trace.Line(3);
        // Read afresh, because the branches above may have changed it: IDLE [INI] becomes IDLE
        // [EXE], and Trap already runs in the same step.
        const Value state = Get(self, VAR(fsm_state));
        if (StateIs(state, "IDLE [EXE]"))
            Trap(self, other);
        else if (StateIs(state, "BEING HIT [EXE]"))
        {
            CallScript(Script::scr_state_being_hit_exe, self, other);
            // Health is judged only after the shake has ended, so a spike at 0 finishes shaking
            // before it enters DIE [INI], which is then handled on the next unpaused step.
            if (!Get(self, VAR(is_shaking)).Truth())
                Set(self, VAR(fsm_state), Greater(GetReal(self, VAR(num_health)), 0) ? "IDLE [INI]" : "DIE [INI]");
        }
        else if (StateIs(state, "DIE [EXE]"))
            CallScript(Script::scr_state_die_exe, self, other);
        trace.Line(4);
        Flames(self, other);
        const double x = GetReal(self, VAR(x));
        const double y = GetReal(self, VAR(y));
        const double w = GetReal(self, VAR(bbox_right)) - GetReal(self, VAR(bbox_left));
        const double h = GetReal(self, VAR(bbox_bottom)) - GetReal(self, VAR(bbox_top));
        const Value box[] = {x - 0.25 * w, x + 0.25 * w, y - h, y - 0.1 * h};
        CallScript(Script::scr_part_defense_increase_exe, self, other, box);
        CallScript(Script::scr_part_damage_defense_exe, self, other, box);
        trace.Line(5);
        // y is rebuilt below from shake_y_init on each unpaused step, so a value written to y
        // elsewhere does not last. With y growing downwards, a rest height of 500 and an offset of
        // -3 give 503.
        CallScript(Script::scr_shake_update, self, other);
        // A shake may push the spike into the ground but never lift it.
        Set(self, VAR(y), GetReal(self, VAR(shake_y_init)) + std::fabs(GetReal(self, VAR(shake_offset_y))));
        CallScript(Script::scr_speed_mod_exe, self, other);
        CallScript(Script::scr_burning_sfx, self, other);
    }
    trace.Line(6);
    BuildingTail(self, other, kSpike);
}

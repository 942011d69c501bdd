// The animals' and props' Step: a kind drawn at spawn; cows and chickens idle and walk in turns and call out
// when they set off, sharing one cool-down; any hit breaks or kills one in a burst of debris; the surplus far
// off the stage and anything past the room's edge is removed.
#include "game/units/Misc.h"

#include <cmath>

using namespace Game;

static constexpr int32_t kMiscRow = 15;
static constexpr unsigned kMiscEffects = EffectBurning | EffectDebris;

namespace
{
// What a kind adds: the walk, the components of the edible ones, the debris and the voices.
struct MiscKind
{
    const char* idle;
    const char* walk; // nullptr: the kind never moves
    double speedMin, speedMax, health; // in tiny rulers; health reward when eaten
    int32_t debris;
    double debrisMin, debrisMax;
    int32_t dies; // voice when it dies, -1 for none
};

const MiscKind kKinds[] = {
    {"cow_idle_001", "cow_walk_001", 0.01, 0.01, 20, Sprite::spr_debris_feather_25, 0.2, 0.4, Sound::sfx_moo2},
    {"chicken_idle_001", "chicken_walk_001", 0.0075, 0.02, 10, Sprite::spr_debris_feather_25, 0.15, 0.3,
     Sound::sfx_chicken3},
    {"crate_idle_001", nullptr, 0, 0, 0, Sprite::spr_debris_wood_25, 0.2, 0.4, -1},
    {"barrel_idle_001", nullptr, 0, 0, 0, Sprite::spr_debris_wood_25, 0.2, 0.4, -1},
    {"hay_idle_001", nullptr, 0, 0, 0, Sprite::spr_debris_hay_25, 0.25, 0.5, -1},
    {"wagon_idle_001", nullptr, 0, 0, 0, Sprite::spr_debris_woodMetal_25, 0.25, 0.5, -1},
    {"wagonHay_idle_001", nullptr, 0, 0, 0, Sprite::spr_debris_woodHay_25, 0.25, 0.5, -1},
};
} // namespace

// The instance's kind; a type that names none counts as a crate, which stands still and stays silent.
static const MiscKind& Kind(CInstance* self)
{
    const Value type = Get(self, VAR(my_type));
    for (const MiscKind& kind : kKinds)
        if (StateIs(type, kind.idle)) return kind;
    return kKinds[2];
}

static bool IsCow(const MiscKind& kind) { return &kind == &kKinds[0]; }

static void Animate(CInstance* self, CInstance* other, const char* animation)
{
    Call(BUILTIN(skeleton_animation_set), self, other, {animation});
}

static void Spawn(CInstance* self, CInstance* other)
{
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    CallScript(Script::scr_visible_init, self, other, {1});
    CallScript(Script::scr_speed_mod_init, self, other, {1, 10});
    CallScript(Script::scr_face_init, self, other, {1, UnitRandomFacing(self, other)});
    // Mirrored to the side drawn, at the size the art is drawn at.
    Set(self, VAR(image_xscale), GetReal(self, VAR(is_facing)) * std::fabs(GetReal(self, VAR(image_xscale))));
    CallScript(Script::scr_gravity_init, self, other,
               {1, GetGlobal(VAR(GAMEPLAY_GRAVITY)), 0, 0, GetGlobal(VAR(RULER_MEDIUM)), 0});
    CallScript(Script::scr_collide_init, self, other, {1, 1, 1, 1});
    CallScript(Script::scr_health_init, self, other, {1, 1, 1});
    CallScript(Script::scr_weakness_init, self, other, {0, 1, 1});
    // Fourteen equal entries: two cows, three chickens, crates and barrels, one of each of the rest.
    Set(self, VAR(my_type),
        Call(BUILTIN(choose), self, other,
             {"cow_idle_001", "cow_idle_001", "chicken_idle_001", "chicken_idle_001", "chicken_idle_001",
              "crate_idle_001", "crate_idle_001", "crate_idle_001", "barrel_idle_001", "barrel_idle_001",
              "barrel_idle_001", "hay_idle_001", "wagon_idle_001", "wagonHay_idle_001"}));
    Set(self, VAR(move_speed_x),
        UnitRandomWhole(self, other, std::trunc(0.02 * tiny), std::trunc(0.04 * tiny)));
    const MiscKind& kind = Kind(self);
    if (kind.walk != nullptr)
    {
        CallScript(Script::scr_move_init, self, other, {1, kind.speedMin * tiny, kind.speedMax * tiny, 0, 0, 0});
        CallScript(Script::scr_weakness_init, self, other, {1, 1, 1});
        CallScript(Script::scr_reward_init, self, other, {1, 1, 1, kind.health});
        CallScript(Script::scr_combo_init, self, other, {1});
    }
    Animate(self, other, kind.idle);
    UnitCount(kMiscRow, 1);
    CallScript(Script::scr_part_burning_init, self, other, {0, 0, 0});
    CallScript(Script::scr_part_debris_init, self, other);
    // The debris takes the material of the kind; its region stays where the instance was spawned.
    const Value particle = Get(self, VAR(part_debris_particle1));
    Call(BUILTIN(part_type_sprite), self, other, {particle, kind.debris, 0, 0, 1});
    Call(BUILTIN(part_type_size), self, other, {particle, kind.debrisMin, kind.debrisMax, 0, 0});
    Call(BUILTIN(part_type_speed), self, other,
         {particle, UnitRandomWhole(self, other, 5, 10), UnitRandomWhole(self, other, 15, 20), -0.15, 0});
    Call(BUILTIN(part_type_gravity), self, other, {particle, 0.4, 270});
    Set(self, VAR(has_spawned), 1);
    Set(self, VAR(fsm_state), "IDLE [INI]");
}

static void Burst(CInstance* self, CInstance* other, const Value& count)
{
    Call(BUILTIN(part_emitter_burst), self, other,
         {Get(self, VAR(part_debris)), Get(self, VAR(part_debris_emitter1)), Get(self, VAR(part_debris_particle1)),
          count});
}

// A cow or chicken setting off calls out, unless another did so within the shared cool-down.
static void CallOut(CInstance* self, CInstance* other, const MiscKind& kind)
{
    if (Greater(GetGlobalReal(VAR(TIMER_MOO)), 0.5)) return;
    // Rounded as the scripts round: halves to the even neighbour.
    SetGlobal(VAR(TIMER_MOO),
              std::nearbyint(GetGlobalReal(VAR(TIMER_MOO_MAX)) * UnitRandomRange(self, other, 0.8, 1.5)));
    const Value voice = IsCow(kind)
                            ? Call(BUILTIN(choose), self, other, {Sound::sfx_moo1, Sound::sfx_moo2})
                            : Call(BUILTIN(choose), self, other, {Sound::sfx_chicken1, Sound::sfx_chicken2});
    const Value moo = CallScript(Script::scr_audio_play, self, other, {voice});
    Set(self, VAR(id_moo), moo);
    const double gain = Call(BUILTIN(audio_sound_get_gain), self, other, {moo}).Real();
    Call(BUILTIN(audio_sound_gain), self, other, {moo, gain * UnitRandomRange(self, other, 0.85, 1), 0});
    Call(BUILTIN(audio_sound_pitch), self, other, {moo, UnitRandomRange(self, other, 0.95, 1.05)});
    CallScript(Script::scr_audio_distance, self, other, {moo});
}

static void Entry(CInstance* self, CInstance* other)
{
    if (UnitIs(self, "SPAWN [INI]"))
    {
        Spawn(self, other);
        return;
    }
    const MiscKind& kind = Kind(self);
    if (UnitIs(self, "IDLE [INI]"))
    {
        CallScript(Script::scr_weakness_init, self, other,
                   {Get(self, VAR(can_be_eaten)), Get(self, VAR(can_take_physical)), Get(self, VAR(can_take_fire))});
        Set(self, VAR(timer_ai), UnitRandomWhole(self, other, 5, 25));
        if (kind.walk != nullptr) Animate(self, other, kind.idle);
        Set(self, VAR(fsm_state), "IDLE [EXE]");
    }
    else if (UnitIs(self, "WALK [INI]"))
    {
        CallScript(Script::scr_face_exe, self, other, {UnitRandomFacing(self, other)});
        Set(self, VAR(timer_ai), UnitRandomWhole(self, other, 15, 40));
        Set(self, VAR(timer_delay), IsCow(kind) ? 2 : 0);
        if (kind.walk != nullptr)
        {
            Animate(self, other, kind.walk);
            CallOut(self, other, kind);
        }
        Set(self, VAR(fsm_state), "WALK [EXE]");
    }
    else if (UnitIs(self, "EAT [INI]"))
        CallScript(Script::scr_state_eat_ini, self, other);
    else if (UnitIs(self, "BEING HIT [INI]"))
    {
        // Any hit is fatal: a hop straight up, a burst of debris and a silent fade.
        CallScript(Script::scr_state_being_hit_ini, self, other);
        Set(self, VAR(num_vspeed), GetReal(self, VAR(num_vspeed)) * (UnitOn(self, VAR(is_taking_physical)) ? 1.6 : 1.2));
        Set(self, VAR(timer_die), 45);
        CallScript(Script::scr_state_die_ini, self, other, {1});
        const double few = UnitRandomWhole(self, other, 0, 5);
        const double many = UnitRandomWhole(self, other, 5, 15);
        Burst(self, other, CallScript(Script::scr_options_graphics_effects, self, other, {0, few, many}));
    }
    else if (UnitIs(self, "DIE [INI]"))
    {
        CallScript(Script::scr_state_die_ini, self, other, {1});
        // Nothing reaches it while it fades: a blow does not start its death over.
        Set(self, VAR(is_invincible), 1);
        Burst(self, other, 10);
        Set(self, VAR(timer_die), 45);
        if (kind.dies >= 0) Set(self, VAR(id_moo), CallScript(Script::scr_audio_play, self, other, {kind.dies}));
    }
}

static void PerStep(CInstance* self, CInstance* other)
{
    if (UnitIs(self, "IDLE [EXE]"))
    {
        // The props stand for good.
        if (Kind(self).walk != nullptr) UnitIdleCountdown(self);
    }
    else if (UnitIs(self, "WALK [EXE]"))
    {
        const double timer = GetReal(self, VAR(timer_ai));
        if (!(timer > 0))
        {
            Set(self, VAR(fsm_state), "IDLE [INI]");
            return;
        }
        Set(self, VAR(timer_ai), timer - 1);
        const double delay = GetReal(self, VAR(timer_delay));
        if (delay > 0)
        {
            Set(self, VAR(timer_delay), delay - 1);
            return;
        }
        // A cow takes one step in three.
        if (IsCow(Kind(self))) Set(self, VAR(timer_delay), 2);
        CallScript(Script::scr_move_exe, self, other,
                   {"HORIZONTAL", GetReal(self, VAR(move_speed_x)) * GetReal(self, VAR(is_facing))});
    }
    else if (UnitIs(self, "DIE [EXE]"))
    {
        const double timer = GetReal(self, VAR(timer_die));
        if (timer > 0)
            Set(self, VAR(timer_die), timer - 1);
        else if (CallScript(Script::scr_state_die_exe, self, other).Truth())
            UnitCount(kMiscRow, -1);
    }
}

// The surplus far off the stage, and anything past the room's edge whatever the cap; counted off once.
static void Culls(CInstance* self, CInstance* other)
{
    if (!UnitOn(self, VAR(has_spawned)) || UnitDying(self)) return;
    const double x = GetReal(self, VAR(x));
    const double large = GetGlobalReal(VAR(RULER_LARGE));
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    const bool surplus = Greater(UnitCell(kMiscRow, 3), UnitCell(kMiscRow, 4)) &&
                         (Less(x, GetGlobalReal(VAR(STAGE_LEFT)) - 2 * large) ||
                          Greater(x, GetGlobalReal(VAR(STAGE_RIGHT)) + 2 * large));
    // A position is held in single precision: the edges are compared there, or one that the spawner set down a
    // tiny ruler beyond an edge would already lie past it and go at its first step.
    const bool outside = Less(x, static_cast<float>(GetGlobalReal(VAR(ROOM_LEFT)) - tiny)) ||
                         Greater(x, static_cast<float>(GetGlobalReal(VAR(ROOM_RIGHT)) + tiny));
    if (!surplus && !outside) return;
    UnitCount(kMiscRow, -1);
    Call(BUILTIN(instance_destroy), self, other);
}

void MiscStep(CInstance*& self, CInstance*& other)
{
    UnitSkeleton(self, other, {Sprite::spr_misc_25, Sprite::spr_misc_25, Sprite::spr_misc_25, Sprite::spr_misc_25});
    if (!GetGlobal(VAR(PAUSE_GAMEPLAY)).Truth())
    {
        Culls(self, other);
        Entry(self, other);
        PerStep(self, other);
        UnitBurningPoint(self, other);
        CallScript(Script::scr_gravity_exe, self, other, {Get(self, VAR(num_gravity_mod))});
        CallScript(Script::scr_speed_mod_exe, self, other);
    }
    UnitOffscreenTail(self, other, kMiscEffects);
}

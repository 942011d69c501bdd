// The top of the monster's Step: the skeleton set-up, the rage button, the quit request, the two pauses,
// game over and the ice freeze.
#include "game/monster/Monster.h"

#include <cmath>
#include <iterator>

using namespace Game;

namespace
{
struct Mix
{
    const char* from;
    const char* to;
    double duration;
};

// In the order the blends are installed: a later pair replaces an earlier one (the first dash blends). The
// first twelve lead into and out of the pain overlay.
constexpr size_t kPainMixes = 12;
constexpr Mix kMixes[] = {
    {"idle_001", "pain_001", 0.5}, {"idle_002", "pain_001", 0.5}, {"idle_003", "pain_001", 0.5},
    {"walk_001", "pain_001", 0.5}, {"walk_002", "pain_001", 0.5}, {"walk_003", "pain_001", 0.5},
    {"pain_001", "idle_001", 0.5}, {"pain_001", "idle_002", 0.5}, {"pain_001", "idle_003", 0.5},
    {"pain_001", "walk_001", 0.5}, {"pain_001", "walk_002", 0.5}, {"pain_001", "walk_003", 0.5},
    {"idle_001", "idle_002", 1.0}, {"idle_001", "idle_003", 1.0}, {"idle_002", "idle_001", 1.0},
    {"idle_002", "idle_003", 1.0}, {"idle_003", "idle_001", 1.0}, {"idle_003", "idle_002", 1.0},
    {"idle_001", "walk_001", 1.0}, {"idle_001", "walk_002", 1.0}, {"idle_001", "walk_003", 1.0},
    {"idle_002", "walk_001", 1.0}, {"idle_002", "walk_002", 1.0}, {"idle_002", "walk_003", 1.0},
    {"idle_003", "walk_001", 1.0}, {"idle_003", "walk_002", 1.0}, {"idle_003", "walk_003", 1.0},
    {"walk_001", "walk_002", 1.0}, {"walk_001", "walk_003", 1.0}, {"walk_002", "walk_001", 1.0},
    {"walk_002", "walk_003", 1.0}, {"walk_003", "walk_001", 1.0}, {"walk_003", "walk_002", 1.0},
    {"walk_001", "idle_001", 0.1}, {"walk_001", "idle_002", 0.1}, {"walk_001", "idle_003", 0.1},
    {"walk_002", "idle_001", 0.1}, {"walk_002", "idle_002", 0.1}, {"walk_002", "idle_003", 0.1},
    {"walk_003", "idle_001", 0.1}, {"walk_003", "idle_002", 0.1}, {"walk_003", "idle_003", 0.1},
    {"idle_001", "dash_001", 0.1}, {"walk_001", "dash_001", 0.1}, {"walk_002", "dash_001", 0.1},
    {"dash_003", "idle_001", 0.1},
    {"walk_001", "eat_001", 0.1}, {"walk_002", "eat_001", 0.1}, {"walk_003", "eat_001", 0.1},
    {"idle_001", "dash_001", 0.5}, {"idle_002", "dash_001", 0.5}, {"idle_003", "dash_001", 0.5},
    {"walk_001", "dash_001", 0.5}, {"walk_002", "dash_001", 0.5}, {"walk_003", "dash_001", 0.5},
    {"dash_001", "dash_001", 0.1}, {"eat_001", "dash_001", 0.1},
    {"eat_001", "walk_001", 0.1}, {"eat_001", "walk_002", 0.1}, {"eat_001", "walk_003", 0.1},
    {"eat_001", "idle_001", 0.1}, {"eat_001", "idle_002", 0.1}, {"eat_001", "idle_003", 0.1},
    {"dash_001", "idle_001", 0.5}, {"dash_001", "idle_002", 0.5}, {"dash_001", "idle_003", 0.5},
    {"dash_001", "walk_001", 0.1}, {"dash_001", "walk_002", 0.1}, {"dash_001", "walk_003", 0.1},
    {"dash_001", "eat_001", 0.1},
    {"walk_001", "rage_001", 0.1}, {"walk_002", "rage_001", 0.1}, {"walk_003", "rage_001", 0.1},
    {"dash_001", "rage_001", 0.1}, {"eat_001", "rage_001", 0.1}, {"jump_001", "rage_001", 0.1},
    {"attack_fire_001", "rage_001", 0.1},
    {"rage_001", "walk_001", 0.1}, {"rage_001", "walk_002", 0.1}, {"rage_001", "walk_003", 0.1},
    {"rage_001", "eat_001", 0.1}, {"rage_001", "dash_001", 0.1}, {"rage_001", "jump_001", 0.1},
    {"rage_001", "attack_fire_001", 0.1},
    {"walk_001", "attack_fire_001", 0.1}, {"walk_002", "attack_fire_001", 0.1},
    {"walk_003", "attack_fire_001", 0.1}, {"dash_001", "attack_fire_001", 0.1},
    {"jump_001", "attack_fire_001", 0.1},
    {"attack_fire_001", "jump_001", 0.1},
};

} // namespace

// The eight inputs the monster may clear, pressed and held; the freeze leaves the rage button alone (the last pair).
static const VariableSlotRecord* const* InputFlags()
{
    static const VariableSlotRecord* const flags[kMonsterInputFlags] = {
        &VAR(INPUT_UP_PRESSED),      &VAR(INPUT_UP_HELD),      &VAR(INPUT_DOWN_PRESSED),    &VAR(INPUT_DOWN_HELD),
        &VAR(INPUT_LEFT_PRESSED),    &VAR(INPUT_LEFT_HELD),    &VAR(INPUT_RIGHT_PRESSED),   &VAR(INPUT_RIGHT_HELD),
        &VAR(INPUT_ACTION1_PRESSED), &VAR(INPUT_ACTION1_HELD), &VAR(INPUT_ACTION2_PRESSED), &VAR(INPUT_ACTION2_HELD),
        &VAR(INPUT_ACTION3_PRESSED), &VAR(INPUT_ACTION3_HELD), &VAR(INPUT_ACTION4_PRESSED), &VAR(INPUT_ACTION4_HELD)};
    return flags;
}

// The player's input for the rest of the Step.
static void ClearInputs(bool withAction4)
{
    const size_t n = withAction4 ? 16 : 14;
    for (size_t i = 0; i < n; ++i)
        SetGlobal(*InputFlags()[i], 0);
}

MonsterInputKeep::MonsterInputKeep(CInstance* self, CInstance* other)
{
    // The closing banner of a destroyed village turns its pages on the action buttons, and steps after the
    // monster: frozen to the end, the monster would take every press away from it.
    m_Keep = MonsterGlobalOn(VAR(GAMEPLAY_GAMEOVER)) &&
             Call(BUILTIN(instance_exists), self, other, {Object::obj_gui_ending}).Truth();
    if (!m_Keep) return;
    for (size_t i = 0; i < kMonsterInputFlags; ++i)
        m_Flags[i] = GetGlobal(*InputFlags()[i]);
}

void MonsterInputKeep::GiveBack() const
{
    if (!m_Keep) return;
    for (size_t i = 0; i < kMonsterInputFlags; ++i)
        SetGlobal(*InputFlags()[i], m_Flags[i]);
}

static void SetStates(CInstance* self, const char* value, bool withAction)
{
    Set(self, VAR(fsm_anim), value);
    Set(self, VAR(fsm_state), value);
    if (withAction) Set(self, VAR(fsm_action), value);
    Set(self, VAR(fsm_attack), value);
}

void MonsterStopEffects(CInstance*& self, CInstance*& other)
{
    // The freed slot goes to the next system made, which is another owner's: the monster names none after.
    const Value system = Get(self, VAR(part_fennQuill));
    if (Call(BUILTIN(part_system_exists), self, other, {system}).Truth())
    {
        Call(BUILTIN(part_system_destroy), self, other, {system});
        Set(self, VAR(part_fennQuill), -1);
    }
    With(Object::obj_camera, self, other, [&] {
        Set(self, VAR(x), GetReal(self, VAR(shake_x_init)) + GetReal(self, VAR(shake_offset_x)));
        Set(self, VAR(y), GetReal(self, VAR(shake_y_init)) + GetReal(self, VAR(shake_offset_y)));
        Set(self, VAR(can_shake), 0);
        Set(self, VAR(is_shaking), 0);
    });
    With(Object::obj_fennQuill, self, other, [&] { Call(BUILTIN(instance_destroy), self, other); });
    With(Object::obj_fennQuill_fg, self, other, [&] { Call(BUILTIN(instance_destroy), self, other); });
}

void MonsterSkeletonSetUp(CInstance*& self, CInstance*& other)
{
    if (!MonsterOn(self, VAR(change_graphics_scale))) return;
    Set(self, VAR(SPR_player_idle),
        CallScript(Script::scr_skeleton_init, self, other,
                   {Sprite::spr_rovoro_001_100, Sprite::spr_rovoro_001_50, Sprite::spr_rovoro_001_25,
                    Sprite::spr_rovoro_001_15, GetGlobal(VAR(ASSET_SCALE))}));
    Set(self, VAR(sprite_index), Get(self, VAR(SPR_player_idle)));
    // The new scale is a size: a monster facing left goes on showing its left side.
    if (std::trunc(MonsterReal(self, VAR(is_facing))) == -1 && Greater(MonsterReal(self, VAR(image_xscale)), 0))
        Set(self, VAR(image_xscale), -MonsterReal(self, VAR(image_xscale)));
    MonsterInstallMixes(self, other, true);
}

void MonsterInstallMixes(CInstance* self, CInstance* other, bool withPain)
{
    for (size_t i = withPain ? 0 : kPainMixes; i < std::size(kMixes); ++i)
        Call(BUILTIN(skeleton_animation_mix), self, other, {kMixes[i].from, kMixes[i].to, kMixes[i].duration});
}

void MonsterRageButton(CInstance*& self, CInstance*&)
{
    if (MonsterGlobalOn(VAR(GAMEPLAY_GAMEOVER)) || MonsterGlobalOn(VAR(PAUSE_GAMEPLAY_AND_ROVORO)) ||
        MonsterGlobalOn(VAR(PAUSE_GAMEPLAY)) || MonsterGlobalOn(VAR(PAUSE_CONTROLS)) ||
        !MonsterOn(self, VAR(has_spawned)))
        return;
    if (!MonsterOn(self, VAR(can_rage)))
    {
        if (!MonsterGlobalOn(VAR(INPUT_ACTION4_HELD))) Set(self, VAR(can_rage), 1);
        return;
    }
    if (!MonsterGlobalOn(VAR(INPUT_ACTION4_PRESSED))) return;
    Set(self, VAR(can_rage), 0);
    if (MonsterHolds(self, VAR(fsm_state), "WALK") && MonsterHolds(self, VAR(fsm_action), "IDLE") &&
        MonsterHolds(self, VAR(fsm_attack), "IDLE") && MonsterOn(self, VAR(is_touching_ground)) &&
        Equal(MonsterReal(self, VAR(num_vspeed)), 0))
        Set(self, VAR(fsm_attack), "RAGE [INI]");
}

void MonsterQuitRequest(CInstance*& self, CInstance*& other)
{
    if (!MonsterOn(self, VAR(has_spawned)) || !MonsterGlobalOn(VAR(PAUSE_QUIT))) return;
    SetGlobal(VAR(PAUSE_CONTROLS), 1);
    MonsterStopEffects(self, other);
    Set(self, VAR(timer_max), 1);
    CallScript(Script::scr_health_update, self, other, {-MonsterReal(self, VAR(num_health))});
    Set(self, VAR(is_invincible), 1);
    ClearInputs(true);
    SetStates(self, "IDLE [INI]", true);
}

bool MonsterPaused(CInstance*& self, CInstance*& other)
{
    if (MonsterGlobalOn(VAR(PAUSE_GAMEPLAY_AND_ROVORO)))
    {
        const Value system = Get(self, VAR(part_fennQuill));
        if (Call(BUILTIN(part_system_exists), self, other, {system}).Truth())
            Call(BUILTIN(part_system_automatic_update), self, other, {system, 0});
        return true;
    }
    if (!IntegerPartOn(GetGlobal(VAR(PAUSE_GAMEPLAY))) || !IntegerPartOn(GetGlobal(VAR(PAUSE_CONTROLS))))
        return false;
    if (MonsterGlobalOn(VAR(GAMEPLAY_GAMEOVER))) return true;

    if (!StateIs(Call(BUILTIN(skeleton_animation_get), self, other), "egg_001"))
    {
        // Near an edge of the room the monster faces it: the egg slides out behind it, into the room.
        const double x = MonsterReal(self, VAR(x));
        const double medium = GetGlobalReal(VAR(RULER_MEDIUM));
        if (Greater(x, GetGlobalReal(VAR(ROOM_RIGHT)) - medium) && Equal(MonsterReal(self, VAR(is_facing)), -1))
            CallScript(Script::scr_face_exe, self, other, {1});
        if (Less(x, GetGlobalReal(VAR(ROOM_LEFT)) + medium) && Equal(MonsterReal(self, VAR(is_facing)), 1))
            CallScript(Script::scr_face_exe, self, other, {-1});
        Call(BUILTIN(skeleton_animation_set), self, other, {"egg_001"});
        Set(self, VAR(image_index), 0);
        Set(self, VAR(image_speed), 10);
        return true;
    }
    if (Equal(MonsterReal(self, VAR(image_index)), 390))
    {
        CallScript(Script::scr_audio_play, self, other, {Sound::sfx_combo_001});
        const Value egg = Call(BUILTIN(instance_create), self, other,
                               {Get(self, VAR(x)), GetGlobal(VAR(ROOM_GROUND)), Object::obj_egg_001});
        SetOn(egg, VAR(depth), MonsterReal(self, VAR(depth)) + 1);
        if (!CallScript(Script::scr_achievement_get, self, other, {5}).Truth())
            CallScript(Script::scr_achievement_set, self, other, {5});
    }
    if (CallScript(Script::scr_is_animation_done, self, other).Truth())
    {
        SetGlobal(VAR(FSM_GAME), "UNPAUSE [INI]");
        // An egg laid as the stage's end counts the score up gives back no controls: the end holds them.
        if (!Call(BUILTIN(instance_exists), self, other, {Object::obj_ENDGAME}).Truth())
            SetGlobal(VAR(PAUSE_CONTROLS), 0);
        SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
    }
    return true;
}

void MonsterGameOverAndFreeze(CInstance*& self, CInstance*& other)
{
    // Controls paused for the stage's end keep the flags they read last, a press included, which the
    // monster would otherwise take again every step: it takes none of them.
    if (MonsterGlobalOn(VAR(PAUSE_CONTROLS))) ClearInputs(true);
    if (MonsterGlobalOn(VAR(GAMEPLAY_GAMEOVER)))
    {
        MonsterStopEffects(self, other);
        Set(self, VAR(timer_is_frozen), 1000);
        Set(self, VAR(timer_max), 1);
        CallScript(Script::scr_health_update, self, other, {-MonsterReal(self, VAR(num_health))});
        Set(self, VAR(is_invincible), 1);
        Set(self, VAR(visible), 0);
        ClearInputs(true);
    }
    if (!Greater(MonsterReal(self, VAR(timer_is_frozen)), 0)) return;
    Set(self, VAR(timer_is_frozen), MonsterReal(self, VAR(timer_is_frozen)) - 1);
    Set(self, VAR(frozen_alpha), 1);
    ClearInputs(false);
    SetStates(self, "NONE", false);
    // A dash the freeze cuts off moves nothing more, so it rams nothing more either; a take-off asked for but
    // not yet made is dropped like the press that asked for it, while a jump under way falls and lands.
    Set(self, VAR(is_dashing), 0);
    if (MonsterIs(self, VAR(fsm_action), "JUMP [INI]")) Set(self, VAR(fsm_action), "IDLE [EXE]");
    Set(self, VAR(is_flashing), 0);
    Set(self, VAR(image_speed_default), 0);
    Set(self, VAR(image_speed), 0);
    if (Greater(MonsterReal(self, VAR(timer_is_frozen)), 1)) return;
    Set(self, VAR(timer_is_frozen), 0);
    Set(self, VAR(image_speed_default), Get(self, VAR(frozen_image_speed_default)));
    Set(self, VAR(image_speed), Get(self, VAR(frozen_image_speed)));
    Set(self, VAR(can_anim_change), 1);
    SetStates(self, "IDLE [INI]", false);
    // A rage the freeze cut short had switched the jump machine off, and only the rage's own end switches it on:
    // left so, the thawed monster could never jump nor rage again. A fire breath cut short in its wind-up had
    // switched the wings off, and only its release switches them on: thawed in the air, the monster could not flap.
    if (MonsterIs(self, VAR(fsm_action), "NONE")) Set(self, VAR(fsm_action), "IDLE [INI]");
    Set(self, VAR(can_jump), 1);
    Set(self, VAR(image_index), 0);
}

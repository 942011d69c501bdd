// A baby monster's whole behaviour: its skeleton, its states and fire breath, its animations, its health,
// its decisions and its upkeep; while the game is paused it only keeps its visibility and clean-up.
#include "game/monster/Baby.h"

using namespace Game;

namespace
{
struct Mix
{
    const char* from;
    const char* to;
    double duration;
};
constexpr Mix kMixes[] = {
    {"idle_001", "walk_001", 0.1},        {"walk_001", "idle_001", 0.1},        {"idle_001", "dash_001", 0.5},
    {"walk_001", "dash_001", 0.5},        {"dash_001", "idle_001", 0.5},        {"dash_001", "dash_001", 0.1},
    {"dash_001", "walk_001", 0.1},        {"walk_001", "attack_fire_001", 0.1}, {"dash_001", "attack_fire_001", 0.1},
    {"jump_001", "attack_fire_001", 0.1}, {"attack_fire_001", "jump_001", 0.1},
};

struct Request
{
    const char* request;
    const char* animation;
    const char* running;
};
constexpr Request kRequests[] = {
    {"WALK [INI]", "walk_001", "WALK [EXE]"},
    {"JUMP [INI]", "jump_001", "JUMP [EXE]"},
    {"DASH [INI]", "dash_001", "DASH [EXE]"},
    {"ATTACK FIRE [INI]", "attack_fire_001", "ATTACK FIRE [EXE]"},
};
} // namespace

// A new sprite starts its skeleton on its first animation. The resume from a pause sets back the animations of
// the units one parent further from the skeleton base, not the baby's, and the baby asks for an animation only
// when its state changes: the one playing goes on where it was, so a breath still reaches its frame 140.
static void SkeletonSetUp(CInstance*& self, CInstance*& other)
{
    const Value playing = Call(BUILTIN(skeleton_animation_get), self, other);
    const Value frame = Get(self, VAR(image_index));
    Set(self, VAR(my_scale_mod), 0.75);
    Set(self, VAR(SPR_idle),
        CallScript(Script::scr_skeleton_init, self, other,
                   {Sprite::spr_rovoro_001_100, Sprite::spr_rovoro_001_50, Sprite::spr_rovoro_001_15,
                    Sprite::spr_rovoro_001_15, GetGlobalReal(VAR(ASSET_SCALE)) * 0.75}));
    Set(self, VAR(sprite_index), Get(self, VAR(SPR_idle)));
    if (playing.Text() == nullptr || *playing.Text() == '\0') return;
    Call(BUILTIN(skeleton_animation_set), self, other, {playing});
    Set(self, VAR(image_index), frame);
}

static void Animations(CInstance*& self, CInstance*& other)
{
    if (BabyIs(self, VAR(fsm_anim), "IDLE [INI]"))
    {
        for (const Mix& mix : kMixes)
            Call(BUILTIN(skeleton_animation_mix), self, other, {mix.from, mix.to, mix.duration});
        Call(BUILTIN(skeleton_animation_set), self, other, {"idle_001"});
        Set(self, VAR(fsm_anim), "IDLE [EXE]");
        return;
    }
    for (const Request& request : kRequests)
        if (BabyIs(self, VAR(fsm_anim), request.request))
        {
            Call(BUILTIN(skeleton_animation_set), self, other, {request.animation});
            Set(self, VAR(fsm_anim), request.running);
            return;
        }
}

static void InvincibilityAndHealth(CInstance* self)
{
    const double left = BabyReal(self, VAR(timer_invincible));
    if (Greater(left, 0))
    {
        Set(self, VAR(timer_invincible), left - 1);
        Set(self, VAR(is_invincible), 1);
        if (Equal(left - 1, 1))
        {
            Set(self, VAR(timer_invincible), 0);
            Set(self, VAR(is_invincible), 0);
        }
    }
    // A baby sent into its death before its spawn has no health yet to look at.
    if (!BabyOn(self, VAR(has_spawned))) return;
    if (Equal(BabyReal(self, VAR(num_health)), 0) && !BabyHolds(self, VAR(fsm_state), "DIE"))
        Set(self, VAR(fsm_state), "DIE [INI]");
}

// An ice hit holds the baby's animation still and lets no new one start; on the step the count comes down to 1
// the baby thaws with the speeds the hit saved.
static void Thaw(CInstance* self)
{
    const double left = BabyReal(self, VAR(timer_is_frozen));
    if (!Greater(left, 0)) return;
    Set(self, VAR(timer_is_frozen), left - 1);
    if (Greater(left - 1, 1)) return;
    Set(self, VAR(timer_is_frozen), 0);
    Set(self, VAR(image_speed_default), Get(self, VAR(frozen_image_speed_default)));
    Set(self, VAR(image_speed), Get(self, VAR(frozen_image_speed)));
    Set(self, VAR(can_anim_change), 1);
}

GAME_EVENT(vtl_Object_obj_baby_001_Step_0)
{
    trace.Line(1);
    if (BabyOn(self, VAR(change_graphics_scale))) SkeletonSetUp(self, other);
    if (!GetGlobal(VAR(PAUSE_GAMEPLAY)).Truth())
    {
        trace.Line(2);
        BabyStateEntries(self, other);
        BabyStates(self, other);
        trace.Line(3);
        BabyAttackMachine(self, other);
        trace.Line(4);
        if (BabyOn(self, VAR(can_anim_change))) Animations(self, other);
        InvincibilityAndHealth(self);
        Thaw(self);
        trace.Line(5);
        if (BabyOn(self, VAR(ai_active))) BabyDecisions(self, other);
        trace.Line(6);
        CallScript(Script::scr_shake_update, self, other);
        CallScript(Script::scr_gravity_exe, self, other, {Get(self, VAR(num_gravity_mod))});
        CallScript(Script::scr_speed_mod_exe, self, other);
    }
    trace.Line(7);
    CallScript(Script::scr_visible_offscreen, self, other);
    CallScript(Script::scr_cleanup_offscreen, self, other);
}

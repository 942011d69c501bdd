// The priestess's bubble: protects whatever stands inside its circle, keeps her invincible, takes hits until
// its health is gone, wobbles in size, and fades and shrinks away when it dies.
#include "game/Game.h"

#include <cmath>
#include <numbers>

using namespace Game;

// Built-in values such as image_alpha are held in single precision; the game compares them there.
static bool SameAs(double value, double wanted)
{
    return Equal(static_cast<float>(value), static_cast<float>(wanted));
}

// Returns at once while the tween goes on moving the value in later steps; code that depends on
// the end value must wait for it, as Recover does.
static Value Fire(CInstance*& self, CInstance*& other, int32_t setter, int32_t ease, const Value& from, const Value& to,
                  double steps)
{
    return CallScript(Script::TweenFire, self, other, {Get(self, VAR(id)), setter, 0, ease, from, to, steps});
}

static void PlaySound(CInstance*& self, CInstance*& other, const VariableSlotRecord& into, int32_t sound)
{
    Set(self, into, CallScript(Script::scr_audio_play, self, other, {sound}));
    Call(BUILTIN(audio_sound_pitch), self, other,
         {Get(self, into), Call(BUILTIN(random_range), self, other, {0.9, 1.1})});
    CallScript(Script::scr_audio_distance, self, other, {Get(self, into)});
}

// my_parent must name the priestess before this runs. Create leaves it at the bubble's own id, and
// the invincibility would then go to the bubble itself.
static void Spawn(CInstance*& self, CInstance*& other)
{
    CallScript(Script::scr_visible_init, self, other, {1});
    CallScript(Script::scr_speed_mod_init, self, other, {1, 10});
    CallScript(Script::scr_health_init, self, other, {1, 20, 20});
    CallScript(Script::scr_weakness_init, self, other, {0, 1, 1});
    Fire(self, other, Script::image_alpha__, Script::EaseOutCirc, 0, 1, 25);
    Set(self, VAR(tween_scale_init),
        Fire(self, other, Script::scale_init__, Script::EaseOutElastic, 0.75, Get(self, VAR(scale_init)), 25));
    With(ToIndex(GetReal(self, VAR(my_parent))), self, other, [&] { Set(self, VAR(is_invincible), 1); });
    Set(self, VAR(has_spawned), 1);
    PlaySound(self, other, VAR(id_priestess_on), Sound::sfx_priestess_on);
    Set(self, VAR(fsm_state), "NONE");
}

static void BeingHit(CInstance*& self, CInstance*& other)
{
    Set(self, VAR(image_alpha), 1);
    Set(self, VAR(is_invincible), 1);
    // A scale of 2 jumps to 2.2 and settles at 1.9, which is kept in scale_target for Recover.
    // Live uses scale_init as well, so the guarded circle shrinks with it.
    const double scale = GetReal(self, VAR(scale_init));
    Set(self, VAR(scale_target), scale * 0.95);
    // Every absorbed hit leaves the bubble 5 % smaller.
    Set(self, VAR(tween_scale_init),
        Fire(self, other, Script::scale_init__, Script::EaseOutElastic, scale * 1.1, Get(self, VAR(scale_target)), 25));
    // A killing hit skips Recover and leaves is_invincible set. The new state also keeps Live from
    // running later in this step.
    Set(self, VAR(fsm_state), Greater(GetReal(self, VAR(num_health)), 0) ? "BEING HIT [EXE]" : "DIE [INI]");
    PlaySound(self, other, VAR(id_sfx_priestess_hit), Sound::sfx_priestess_hit);
}

// Keeps the bubble invincible until the size tween has landed on scale_target. If anything else
// left scale_init at another value, the bubble would stay in BEING HIT [EXE].
static void Recover(CInstance*& self, CInstance*& other)
{
    (void)other;
    if (!Equal(GetReal(self, VAR(scale_init)), GetReal(self, VAR(scale_target)))) return;
    Set(self, VAR(is_invincible), 0);
    Set(self, VAR(fsm_state), Greater(GetReal(self, VAR(num_health)), 0) ? "NONE" : "DIE [INI]");
}

// Alpha reaches 0 in 15 steps and Vanish removes the bubble at 0.1, so the 35-step shrink is cut
// short.
static void Die(CInstance*& self, CInstance*& other)
{
    Fire(self, other, Script::image_alpha__, Script::EaseInBack, Get(self, VAR(image_alpha)), 0, 15);
    Fire(self, other, Script::image_scale__, Script::EaseInOutBack, GetReal(self, VAR(scale_init)) * 1.02, 0.25, 35);
    PlaySound(self, other, VAR(id_sfx_priestess_off), Sound::sfx_priestess_off);
    Set(self, VAR(fsm_state), "DIE [EXE]");
}

// Matches any state whose text contains DIE, so both [INI] and [EXE] count; a state without text
// counts as not dying.
static bool Dying(CInstance* self)
{
    const Value state = Get(self, VAR(fsm_state));
    return state.Text() != nullptr && std::strstr(state.Text(), "DIE") != nullptr;
}

// True when the bubble is gone.
static bool Vanish(CInstance*& self, CInstance*& other)
{
    if (Greater(GetReal(self, VAR(image_alpha)), 0.1)) return false;
    // Live stops once dying begins, so the flags it last set are still standing and must be
    // cleared here.
    With(Object::obj_playerCanHit, self, other, [&] { Set(self, VAR(is_in_magic_shield), 0); });
    With(ToIndex(GetReal(self, VAR(my_parent))), self, other,
         [&]
         {
             // A priestess already dying keeps the invincibility of her death, or a blow would knock her out
             // of it to die a second time.
             if (!Exists(self, VAR(fsm_state)) || !Dying(self)) Set(self, VAR(is_invincible), 0);
             Set(self, VAR(is_in_magic_shield), 0);
         });
    Call(BUILTIN(instance_destroy), self, other);
    return true;
}

static void Live(CInstance*& self, CInstance*& other)
{
    // Only origins count: a creature whose box reaches into the circle but whose origin does not is outside.
    const Value bubble[3] = {Get(self, VAR(x)), Get(self, VAR(y)),
                             GetGlobalReal(VAR(RULER_MEDIUM)) * GetReal(self, VAR(scale_init))};
    // Inside the body self is the creature, which is why the circle was copied out first. Each
    // creature is cleared and tested again on every run, so one that walks out loses its cover on
    // the next; is_hit is dropped for those inside.
    With(Object::obj_playerCanHit, self, other,
         [&]
         {
             Set(self, VAR(is_in_magic_shield), 0);
             if (Call(BUILTIN(point_in_circle), self, other,
                      {Get(self, VAR(x)), Get(self, VAR(y)), bubble[0], bubble[1], bubble[2]})
                     .Truth())
             {
                 Set(self, VAR(is_hit), 0);
                 Set(self, VAR(is_in_magic_shield), 1);
             }
         });
    const int32_t parent = ToIndex(GetReal(self, VAR(my_parent)));
    // Comes after the loop, so the parent ends up flagged even if the loop has just cleared it.
    With(parent, self, other,
         [&]
         {
             Set(self, VAR(is_invincible), 1);
             Set(self, VAR(is_in_magic_shield), 1);
         });
    // The phase is in degrees: 10 per step make a wave of 36 steps, and 350 wraps to 0. A
    // scale_init of 2 gives sizes from 1.99 to 2.01.
    const double pulse = std::fmod(GetReal(self, VAR(pulse)) + 10, 360);
    Set(self, VAR(pulse), pulse);
    Set(self, VAR(scale), GetReal(self, VAR(scale_init)) + 0.01 * std::cos(pulse * std::numbers::pi / 180));
    Set(self, VAR(image_xscale), Get(self, VAR(scale)));
    Set(self, VAR(image_yscale), Get(self, VAR(scale)));
    // A fade starts only at either end, 1 or 0.9; in between, neither test holds and the running
    // tween is left alone.
    if (SameAs(GetReal(self, VAR(image_alpha)), 1))
        Fire(self, other, Script::image_alpha__, Script::EaseInOutSine, 1, 0.9, 15);
    if (SameAs(GetReal(self, VAR(image_alpha)), 0.9))
        Fire(self, other, Script::image_alpha__, Script::EaseInOutSine, 0.9, 1, 15);
    if (Call(BUILTIN(instance_exists), self, other, {parent}).Truth())
    {
        Set(self, VAR(x), GetOn(parent, VAR(x)));
        Set(self, VAR(y), GetGlobal(VAR(ROOM_GROUND)));
    }
    else
        Set(self, VAR(fsm_state), "DIE [INI]");
}

GAME_EVENT(vtl_Object_obj_magic_shield_001_Step_0)
{
    trace.Line(1);
    if (Get(self, VAR(change_graphics_scale)).Truth())
    {
        Set(self, VAR(SPR_default),
            CallScript(Script::scr_skeleton_init, self, other, {-4, -4, -4, -4, Get(self, VAR(scale_init))}));
        Set(self, VAR(sprite_index), Get(self, VAR(SPR_default)));
    }
    if (!GetGlobal(VAR(PAUSE_GAMEPLAY)).Truth())
    {
        trace.Line(2);
        // This one copy decides the branch, so a state set inside a branch gets its own branch on
        // the next unpaused step.
        const Value state = Get(self, VAR(fsm_state));
        if (StateIs(state, "SPAWN [INI]"))
            Spawn(self, other);
        else if (StateIs(state, "BEING HIT [INI]"))
            BeingHit(self, other);
        else if (StateIs(state, "BEING HIT [EXE]"))
            Recover(self, other);
        else if (StateIs(state, "DIE [INI]"))
            Die(self, other);
        else if (StateIs(state, "DIE [EXE]") && Vanish(self, other))
            return;
        trace.Line(3);
        if (!Dying(self)) Live(self, other);
        CallScript(Script::scr_speed_mod_exe, self, other);
    }
    trace.Line(4);
    // Also runs in a pause. Without the Dying test, DIE [EXE] would be set back to DIE [INI] on
    // each step and Die would start its tweens over.
    if (ToIndex(GetGlobalReal(VAR(GAMEPLAY_ENDING))) > 0 && !Dying(self)) Set(self, VAR(fsm_state), "DIE [INI]");
}

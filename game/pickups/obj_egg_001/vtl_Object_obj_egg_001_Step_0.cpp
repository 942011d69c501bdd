// The egg slides away from the monster's front, warns the village, wobbles ever faster as it grows and
// hatches a baby monster at 500; hits knock it about and can smash it before it hatches.
#include "game/Game.h"

#include <algorithm>
#include <cmath>

using namespace Game;

// Runs the egg as two chains of states: the first handles the [INI] states, then fsm_state is read
// again so that the [EXE] state they lead to runs in the same step. Whatever the state,
// Invincibility then counts down the grace and Grow raises num_health, which doubles as the clock
// for hatching. Spawn must come first, since it sets the timer, the warning's id and the tween
// handle that the others read. When Grow reports a hatching the event returns at once, as the egg
// has been destroyed.
static Value AngleTween(CInstance*& self, CInstance*& other, int32_t ease, double to, double duration)
{
    return CallScript(Script::TweenFire, self, other,
                      {Get(self, VAR(id)), Script::image_angle__, 0, ease, Get(self, VAR(image_angle)), to, duration});
}

static void Spawn(CInstance*& self, CInstance*& other)
{
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    CallScript(Script::scr_spawn_gibs_init, self, other, {1});
    // The monster always exists when it lays; an egg found without one stays where it was put.
    const int32_t player = ToIndex(GetGlobalReal(VAR(ID_PLAYER)));
    Set(self, VAR(target_x), Get(self, VAR(x)));
    With(player, self, other,
         [&]
         {
             // Here self is the monster and other the egg. With a tiny ruler of 10 and is_facing 1
             // the result lies between -20 and -40, so the egg slides two to four tiny rulers to
             // the monster's back.
             const double away = Call(BUILTIN(random_range), self, other, {4, 8}).Real() *
                                 (-0.5 * tiny * GetReal(self, VAR(is_facing)));
             Set(other, VAR(target_x), GetReal(other, VAR(x)) + away);
         });
    const Value duration = Call(BUILTIN(irandom_range), self, other, {10, 30});
    CallScript(Script::TweenFire, self, other,
               {Get(self, VAR(id)), Script::x__, 0, Script::EaseOutCirc, Get(self, VAR(x)), Get(self, VAR(target_x)),
                duration});
    CallScript(Script::scr_visible_init, self, other, {1});
    CallScript(Script::scr_speed_mod_init, self, other, {1, 0});
    CallScript(Script::scr_face_init, self, other, {1, Call(BUILTIN(choose), self, other, {-1, 1})});
    CallScript(Script::scr_gravity_init, self, other,
               {1, GetGlobal(VAR(GAMEPLAY_GRAVITY)), 0, 0, GetGlobal(VAR(RULER_SMALL)), 0});
    CallScript(Script::scr_collide_init, self, other, {1, 1, 1, 1});
    Set(self, VAR(y), GetGlobal(VAR(ROOM_GROUND)));
    // The slide took its start before this nudge, so the nudge shows for this step only.
    With(player, self, other,
         [&] { Set(other, VAR(x), GetReal(other, VAR(x)) + tiny * -GetReal(self, VAR(is_facing))); });
    CallScript(Script::scr_shake_init, self, other, {1});
    CallScript(Script::scr_weakness_init, self, other, {0, 1, 1});
    CallScript(Script::scr_health_init, self, other, {1, 1, 500});
    // A tween of no length to angle 0 gives Grow a handle to ask TweenExists about before the
    // first wobble.
    Set(self, VAR(tween_image_angle), AngleTween(self, other, Script::EaseLinear, 0, 0));
    // The value -4 is noone, so Warn finds no earlier warning.
    Set(self, VAR(egg_warning), -4);
    Set(self, VAR(timer_invincible), 60);
    Set(self, VAR(is_invincible), 1);
    Set(self, VAR(has_spawned), 1);
    Set(self, VAR(fsm_state), "IDLE [EXE]");
}

static void BeingHitStart(CInstance*& self, CInstance*& other)
{
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    CallScript(Script::scr_state_being_hit_ini, self, other);
    // Done after the script, so it halves whatever vertical speed that has left.
    Set(self, VAR(num_vspeed), 0.5 * GetReal(self, VAR(num_vspeed)));
    const double taken = GetReal(self, VAR(num_damage_taken));
    // The damage counts in started tens: 25 taken with a modifier of 1 gives a factor of 3.
    const double factor = std::ceil(0.1 * taken) / GetGlobalReal(VAR(GAMEPLAY_NUM_DAMAGE_MOD));
    Set(self, VAR(num_damage_taken_mod), factor);
    Set(self, VAR(shake_amount_min), 0.1 * tiny);
    Set(self, VAR(shake_amount_max), 2 * tiny);
    Set(self, VAR(shake_duration_min), 5);
    Set(self, VAR(shake_duration_max), 25);
    double amount = 0.02 * tiny;
    // Multiplies by the cube of 1 + 0.25 * factor. With a tiny ruler of 100 and a factor of 3, the
    // amount goes from 2 to about 10.7.
    for (int i = 0; i < 3; ++i)
        amount *= 1 + 0.25 * factor;
    // The amount is multiplied by itself held between 4 and 6, so 10.7 becomes about 64.3, while a
    // small amount is still raised fourfold.
    amount *= std::clamp(amount, 4.0, 6.0);
    Set(self, VAR(shake_amount), amount);
    CallScript(Script::scr_shake_exe, self, other, {amount, std::clamp(0.5 * taken, 5.0, 15.0)});
    // BeingHit subtracts this value, so the negative sign makes the angle grow. It shrinks by 5
    // percent a step: a start of -4 turns the egg by 4, then 3.8, and by 80 degrees at the very
    // most.
    Set(self, VAR(image_angle_mod), -Call(BUILTIN(irandom_range), self, other, {1, 6}).Real());
}

static void Warn(CInstance*& self, CInstance*& other, bool first)
{
    // This return and the next leave the state alone, so the warning is tried again each step
    // until the old one is gone and the grace is over.
    if (Call(BUILTIN(instance_exists), self, other, {Get(self, VAR(egg_warning))}).Truth()) return;
    if (Greater(GetReal(self, VAR(timer_invincible)), 0)) return;
    const int32_t language = ToIndex(GetGlobalReal(VAR(LANG_DATA)));
    const Value text = GetGlobalAt(VAR(LANG_CURRENT), At(language, TextId::egg_protect));
    const Value angle = Call(BUILTIN(irandom_range), self, other, {-10, 10});
    const Value warning =
        CallScript(Script::scr_create_gib_text, self, other,
                   {Get(self, VAR(x)), GetReal(self, VAR(y)) - GetGlobalReal(VAR(RULER_SMALL)), 1, 1, angle,
                    Object::obj_gib_text, 0, text, "FONT_DEFAULT_MEDIUM", 1, 1, -1, -1, 16777215, 0, 0});
    Set(self, VAR(egg_warning), warning);
    // Only a warning raised from IDLE is marked as the first; after a hit the egg comes back
    // through IDLE2.
    if (first) With(ToIndex(warning.Real()), self, other, [&] { Set(self, VAR(egg_warning_first), 1); });
    // Neither chain knows NONE, so the egg warns once and then stays quiet until something else
    // changes its state.
    Set(self, VAR(fsm_state), "NONE");
}

static void BeingHit(CInstance*& self, CInstance*& other)
{
    CallScript(Script::scr_state_being_hit_exe, self, other);
    const double spin = GetReal(self, VAR(image_angle_mod));
    Set(self, VAR(image_angle), GetReal(self, VAR(image_angle)) - spin);
    Set(self, VAR(image_angle_mod), 0.95 * spin);
    // An egg just knocked upwards may still touch the ground, so it counts as landed only when it
    // is not rising. Otherwise the abort timer ends the state.
    const bool landed = Get(self, VAR(is_touching_ground)).Truth() && !Less(GetReal(self, VAR(num_vspeed)), 0);
    if (landed || !Greater(GetReal(self, VAR(timer_state_being_hit_abort)), 0))
    {
        // A death set during the hit must survive, as writing IDLE2 over it would keep the egg
        // from dying.
        if (!StateIs(self, VAR(fsm_state), "DIE [INI]")) Set(self, VAR(fsm_state), "IDLE2 [EXE]");
        AngleTween(self, other, Script::EaseOutSine, 0, 5);
        Set(self, VAR(shake_y_init), Get(self, VAR(y)));
    }
}

static void Invincibility(CInstance*& self)
{
    if (!Greater(GetReal(self, VAR(timer_invincible)), 0)) return;
    const double left = GetReal(self, VAR(timer_invincible)) - 1;
    Set(self, VAR(timer_invincible), left);
    // Written again on each step of the grace, so the flag holds for as long as the timer runs.
    Set(self, VAR(is_invincible), 1);
    // Near the end of its grace the egg comes in front of the monster that laid it.
    if (Equal(left, 10)) Set(self, VAR(depth), -1);
    // The grace ends at 1 and not at 0: a timer of 60 reaches 1 on its 59th step, where timer and
    // flag are cleared together.
    if (Equal(left, 1))
    {
        Set(self, VAR(timer_invincible), 0);
        Set(self, VAR(is_invincible), 0);
    }
}

// 1 when the egg hatched and is gone.
static bool Grow(CInstance*& self, CInstance*& other)
{
    const double most = GetReal(self, VAR(num_health_max));
    // Tested before the health is raised, so an egg that reaches the maximum hatches on the
    // following step.
    if (!Less(GetReal(self, VAR(num_health)), most))
    {
        Set(self, VAR(image_angle), 0);
        // The baby appears at ground level, even if the egg is in the air at that moment.
        Call(BUILTIN(instance_create), self, other,
             {Get(self, VAR(x)), GetGlobal(VAR(ROOM_GROUND)), Object::obj_baby_001});
        Call(BUILTIN(instance_destroy), self, other);
        return true;
    }
    // Without this an egg with no health left would gain some again while it dies.
    if (!Greater(GetReal(self, VAR(num_health)), 0)) return false;
    double health = GetReal(self, VAR(num_health)) + 1;
    // With obj_ENDGAME present the gain is 101 a step, so an unhurt egg reaches 500 within five
    // steps.
    if (Call(BUILTIN(instance_exists), self, other, {Object::obj_ENDGAME}).Truth()) health += 100;
    Set(self, VAR(num_health), health);
    // No wobble during the first 15 percent, which is up to 75 of 500.
    if (!Greater(health, 0.15 * most)) return false;
    // The less is missing, the smaller and quicker the wobble. With 400 missing of 500 the angle
    // factor is 2 and the duration 49.2; with 100 missing they are 1.25 and 13.2. Above 90 percent
    // they are fixed at 1 and 3.
    const double d = most - health;
    Set(self, VAR(my_tween_angle_mod), 0.1 * d * 0.025 + 1);
    Set(self, VAR(my_tween_duration), 1.2 * (1 + 0.1 * d));
    if (Greater(health, 0.9 * most))
    {
        Set(self, VAR(my_tween_angle_mod), 1);
        Set(self, VAR(my_tween_duration), 3);
    }
    // A wobble leg starts when the one before it has ended.
    if (CallScript(Script::TweenExists, self, other, {Get(self, VAR(tween_image_angle))}).Truth()) return false;
    // Legs alternate: a tilted egg returns to upright, and an upright one leans to a random side,
    // by 20 degrees at a factor of 2.
    if (!Equal(GetReal(self, VAR(image_angle)), 0))
        Set(self, VAR(target_image_angle), 0);
    else
        Set(self, VAR(target_image_angle),
            10 * GetReal(self, VAR(my_tween_angle_mod)) * Call(BUILTIN(choose), self, other, {-1, 1}).Real());
    Set(self, VAR(tween_image_angle),
        AngleTween(self, other, Script::EaseInOutQuad, GetReal(self, VAR(target_image_angle)),
                   GetReal(self, VAR(my_tween_duration))));
    return false;
}

GAME_EVENT(vtl_Object_obj_egg_001_Step_0)
{
    trace.Line(1);
    if (Get(self, VAR(change_graphics_scale)).Truth())
    {
        const int32_t egg = Sprite::spr_egg_001;
        Set(self, VAR(SPR_default),
            CallScript(Script::scr_skeleton_init, self, other, {egg, egg, egg, egg, GetGlobal(VAR(ASSET_SCALE))}));
        Set(self, VAR(sprite_index), Get(self, VAR(SPR_default)));
    }
    trace.Line(2);
    if (!GetGlobal(VAR(PAUSE_GAMEPLAY_AND_ROVORO)).Truth())
    {
        Value state = Get(self, VAR(fsm_state));
        if (StateIs(state, "SPAWN [INI]"))
            Spawn(self, other);
        else if (StateIs(state, "BEING HIT [INI]"))
            BeingHitStart(self, other);
        else if (StateIs(state, "DIE [INI]"))
            CallScript(Script::scr_state_die_ini, self, other, {1});
        trace.Line(3);
        state = Get(self, VAR(fsm_state));
        if (StateIs(state, "IDLE [EXE]"))
            Warn(self, other, true);
        else if (StateIs(state, "IDLE2 [EXE]"))
            Warn(self, other, false);
        else if (StateIs(state, "BEING HIT [EXE]"))
            BeingHit(self, other);
        else if (StateIs(state, "DIE [EXE]"))
            CallScript(Script::scr_state_die_exe, self, other);
        trace.Line(4);
        Invincibility(self);
        // Nothing below may run on the destroyed egg.
        if (Grow(self, other)) return;
        trace.Line(5);
        CallScript(Script::scr_shake_update, self, other);
        CallScript(Script::scr_gravity_exe, self, other, {Get(self, VAR(num_gravity_mod))});
        CallScript(Script::scr_speed_mod_exe, self, other);
    }
    trace.Line(6);
    CallScript(Script::scr_visible_offscreen, self, other);
    CallScript(Script::scr_cleanup_offscreen, self, other);
}

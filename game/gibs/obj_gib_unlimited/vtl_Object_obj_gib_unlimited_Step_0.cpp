// The power-up banner flies up into place, breathes while the monster's power-up lasts, and flies off,
// grows and fades once it has run out, once the monster rampages, or when a pick-up sends it away.
#include "game/entities/ComponentFlags.h"
#include "game/gibs/Gib.h"

using namespace Game;

// Moves the banner through four values of fsm_state: each [INI] state fires five tweens once and
// hands over to its [EXE] state, which is checked in the same step. Spawn leaves target_y for
// Shown, which holds back its timer checks until y has arrived there. Shown then writes "DIE
// [INI]" into the banner, and Leave acts on it in the next step. The alpha tween fired by Leave
// decides the end, since the event destroys the banner once image_alpha is down to 0.1.
static void Spawn(CInstance*& self, CInstance*& other)
{
    CallScript(Script::scr_visible_init, self, other, {1});
    CallScript(Script::scr_speed_mod_init, self, other, {1, 0});
    const double small = GetGlobalReal(VAR(RULER_SMALL));
    // Moves the banner down before y is read below, so start and target both include the shift:
    // with y at 500, a tiny ruler of 64 and a small one of 128, y becomes 516 and the target 388.
    Set(self, VAR(y), GetReal(self, VAR(y)) + 0.25 * GetGlobalReal(VAR(RULER_TINY)));
    Set(self, VAR(scale_init_x), Get(self, VAR(image_xscale)));
    Set(self, VAR(scale_init_y), Get(self, VAR(image_yscale)));
    const double y = GetReal(self, VAR(y));
    Set(self, VAR(target_y), y - small);
    const double xs = GetReal(self, VAR(image_xscale));
    const double ys = GetReal(self, VAR(image_yscale));
    const double angle = GetReal(self, VAR(image_angle));
    Set(self, VAR(tween_move_y),
        GibFire(self, other, Script::y__, Script::EaseOutExpo, y + GetGlobalReal(VAR(RULER_LARGE)), y - small, 10));
    Set(self, VAR(tween_xscale), GibFire(self, other, Script::image_xscale__, Script::EaseOutBack, xs * 5, xs, 20));
    Set(self, VAR(tween_yscale), GibFire(self, other, Script::image_yscale__, Script::EaseOutBack, ys * 5, ys, 20));
    Set(self, VAR(tween_rotate),
        GibFire(self, other, Script::image_angle__, Script::EaseOutCubic, angle + 20, angle, 15));
    Set(self, VAR(tween_alpha),
        GibFire(self, other, Script::image_alpha__, Script::EaseOutCubic, 0, Get(self, VAR(image_alpha)), 10));
    Set(self, VAR(has_spawned), 1);
    Set(self, VAR(fsm_state), "SPAWN [EXE]");
}

// Every tween starts from the present value, so a banner sent away during its entry leaves without
// a jump.
static void Leave(CInstance*& self, CInstance*& other)
{
    const double xs = GetReal(self, VAR(image_xscale));
    const double ys = GetReal(self, VAR(image_yscale));
    const double y = GetReal(self, VAR(y));
    const double angle = GetReal(self, VAR(image_angle));
    Set(self, VAR(tween_move_y),
        GibFire(self, other, Script::y__, Script::EaseInBack, y, y - GetGlobalReal(VAR(RULER_LARGE)), 20));
    Set(self, VAR(tween_xscale), GibFire(self, other, Script::image_xscale__, Script::EaseInBack, xs, xs * 6, 20));
    Set(self, VAR(tween_yscale), GibFire(self, other, Script::image_yscale__, Script::EaseInBack, ys, ys * 5, 30));
    Set(self, VAR(tween_rotate),
        GibFire(self, other, Script::image_angle__, Script::EaseOutCubic, angle, angle - 20, 15));
    // From an alpha of 1 this ease is below 0.1 by step 15 of 20, and the banner is then
    // destroyed, so the longer tweens above are cut short.
    Set(self, VAR(tween_alpha),
        GibFire(self, other, Script::image_alpha__, Script::EaseOutSine, Get(self, VAR(image_alpha)), 0, 20));
    Set(self, VAR(fsm_state), "DIE [EXE]");
}

// Once in place, the banner lasts as long as the monster's timer for its action, and never into a rampage.
static void Shown(CInstance*& self, CInstance*& other)
{
    GibWobble(self, 40, 0.025, 0.025);
    const double y = Call(BUILTIN(floor), self, other, {Get(self, VAR(y))}).Real();
    // Comparing whole parts accepts a near arrival: 388.9 matches a target of 388.6.
    if (!Equal(y, Call(BUILTIN(floor), self, other, {Get(self, VAR(target_y))}).Real())) return;
    // Read before the With, inside which self is the player and no longer the banner.
    const Value type = Get(self, VAR(my_type));
    With(GibPlayer(), self, other,
         [&]
         {
             const auto over = [&](const VariableSlotRecord& timer) { return !Greater(GetReal(self, timer), 0); };
             // Only the timer that belongs to the banner's own type counts. A type such as "NONE"
             // matches none of them, which leaves the rampage below as the way out.
             if ((StateIs(type, "DASH") && over(VAR(timer_unlimited_dash))) ||
                 (StateIs(type, "JUMP") && over(VAR(timer_unlimited_jump))) ||
                 (StateIs(type, "ATTACK FIRE") && over(VAR(timer_unlimited_attack_fire))))
                 Set(other, VAR(fsm_state), "DIE [INI]");
             if (IntegerPartOn(Get(self, VAR(is_rampaging)))) Set(other, VAR(fsm_state), "DIE [INI]");
         });
}

GAME_EVENT(vtl_Object_obj_gib_unlimited_Step_0)
{
    trace.Line(1);
    if (GetGlobal(VAR(PAUSE_GAMEPLAY)).Truth()) return;
    const Value entry = Get(self, VAR(fsm_state));
    if (StateIs(entry, "SPAWN [INI]"))
        Spawn(self, other);
    else if (StateIs(entry, "DIE [INI]"))
        Leave(self, other);
    trace.Line(2);
    // Read again so that a state written by Spawn or Leave is handled in this step.
    const Value state = Get(self, VAR(fsm_state));
    if (StateIs(state, "SPAWN [EXE]"))
        Shown(self, other);
    else if (StateIs(state, "DIE [EXE]") && !Greater(GetReal(self, VAR(image_alpha)), 0.1))
    {
        // Returns right after this, so that scr_speed_mod_exe does not run on a destroyed banner.
        Call(BUILTIN(instance_destroy), self, other);
        return;
    }
    CallScript(Script::scr_speed_mod_exe, self, other);
}

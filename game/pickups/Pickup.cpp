// The pick-ups' shared life cycle.
#include "game/pickups/Pickup.h"

#include <cmath>

using namespace Game;

// Drives a pick-up through states held as text in fsm_state: Spawn places and launches it, Throw
// flies it, Idle bobs it and tests for the monster's touch, and Collect pays out and hands it to
// the dying script. PickupStep reads the state again after Spawn, so a new pick-up already flies
// in the step that spawned it. The methods share only instance variables: Spawn must set y_bottom,
// y_top and the two speeds before Throw and Idle read them. The kind adds the sprite and the two
// callbacks.
static Value Tween(CInstance*& self, CInstance*& other, int32_t setter, int32_t ease, double from, double to,
                   double duration)
{
    return CallScript(Script::TweenFire, self, other, {Get(self, VAR(id)), setter, 0, ease, from, to, duration});
}

static void TweenAfter(CInstance*& self, CInstance*& other, int32_t setter, int32_t ease, double from, double to,
                       double duration, double delay)
{
    CallScript(Script::TweenFireDelay, self, other, {Get(self, VAR(id)), setter, 0, ease, from, to, duration, delay});
}

void PickupCreate(CInstance*& self, CInstance*& other)
{
    Call(BUILTIN(event_inherited), self, other);
    CallScript(Script::scr_components_init, self, other);
    Set(self, VAR(fsm_state), "SPAWN [INI]");
}

static void Spawn(CInstance*& self, CInstance*& other)
{
    CallScript(Script::scr_visible_init, self, other, {1});
    CallScript(Script::scr_speed_mod_init, self, other, {1, 1});
    CallScript(Script::scr_move_init, self, other, {1, 0, 0, 1, 0, 0});
    CallScript(Script::scr_spawn_gibs_init, self, other, {1});

    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    const double ground = GetGlobalReal(VAR(ROOM_GROUND));
    Set(self, VAR(x), GetGlobal(VAR(STAGE_CENTER_X)));
    Set(self, VAR(y), ground + GetGlobalReal(VAR(RULER_SMALL)));
    // Both ends of the bob are rounded here and later compared for equality in Idle. With the
    // ground at 1000, a medium ruler of 200 and a tiny one of 40, the pick-up rests at 900 and
    // rises to 890.
    const double bottom = Call(BUILTIN(round), self, other, {ground - 0.5 * GetGlobalReal(VAR(RULER_MEDIUM))}).Real();
    Set(self, VAR(y_bottom), bottom);
    Set(self, VAR(y_top), Call(BUILTIN(round), self, other, {bottom - 0.25 * tiny}).Real());

    const Value tilt = Call(BUILTIN(irandom_range), self, other, {-45, 45});
    TweenAfter(self, other, Script::image_angle__, Script::EaseOutQuad, tilt.Real(), 0, 25, 10);
    // Read before the tripling below, so that the tweens end at the original size: a scale of 1
    // runs from 3 back to 1.
    const double xscale = GetReal(self, VAR(image_xscale)), yscale = GetReal(self, VAR(image_yscale));
    TweenAfter(self, other, Script::image_xscale__, Script::EaseOutQuad, 3 * xscale, xscale, 10, 15);
    TweenAfter(self, other, Script::image_yscale__, Script::EaseOutQuad, 3 * yscale, yscale, 10, 15);
    // The scale tweens wait out a delay of 15 first, so their starting size is set by hand to show
    // from the beginning.
    Set(self, VAR(image_xscale), xscale * 3);
    Set(self, VAR(image_yscale), yscale * 3);
    Set(self, VAR(has_spawned), 1);

    // A tiny ruler of 40 gives a sideways speed of 2 to 12, and the choose below picks left or
    // right.
    const double low = std::trunc(0.05 * tiny), high = std::trunc(0.3 * tiny);
    const double drift = Call(BUILTIN(irandom_range), self, other, {low, high}).Real();
    Set(self, VAR(num_hspeed), drift * Call(BUILTIN(choose), self, other, {1, -1}).Real());
    // Negative is upwards. Throw adds 0.04 of a tiny ruler each step, so the climb lasts about 25
    // steps and covers about 12 tiny rulers.
    Set(self, VAR(num_vspeed), -tiny);
    CallScript(Script::scr_audio_play, self, other, {Sound::sfx_meat_spawn_001, 80, 0, 1});
    Set(self, VAR(fsm_state), "THROW [EXE]");
}

static void Throw(CInstance*& self, CInstance*& other)
{
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    Set(self, VAR(num_hspeed), GetReal(self, VAR(num_hspeed)) * 0.99);
    // The new speed is used for this step's move already; the vertical move is done by hand here
    // and the horizontal one by the script.
    const double vspeed = GetReal(self, VAR(num_vspeed)) + 0.04 * tiny;
    Set(self, VAR(num_vspeed), vspeed);
    Set(self, VAR(y), GetReal(self, VAR(y)) + vspeed);
    CallScript(Script::scr_move_exe, self, other, {"HORIZONTAL", Get(self, VAR(num_hspeed))});
    // The flight starts below y_bottom, so without this return the landing test would succeed on
    // the way up and end the throw at once.
    if (!Greater(vspeed, 0)) return;
    // Past the top of its flight it comes in front of the entities and stays there.
    Set(self, VAR(depth), -100);
    if (!Less(GetReal(self, VAR(y)), GetReal(self, VAR(y_bottom))))
    {
        // The last step usually overshoots, and Idle starts its bob only when y equals y_bottom
        // exactly.
        Set(self, VAR(y), Get(self, VAR(y_bottom)));
        Set(self, VAR(fsm_state), "IDLE [EXE]");
    }
}

// Leaving IDLE at the end makes this run once per pick-up. The fade waits 10 and lasts 20, so it
// ends together with the rise of 30.
static void Collect(CInstance*& self, CInstance*& other, const PickupKind& kind)
{
    const double y = GetReal(self, VAR(y));
    Tween(self, other, Script::y__, Script::EaseInBack, y, y - GetGlobalReal(VAR(RULER_TINY)), 30);
    TweenAfter(self, other, Script::image_alpha__, Script::EaseInOutSine, GetReal(self, VAR(image_alpha)), 0, 20, 10);
    const double xscale = GetReal(self, VAR(image_xscale)), yscale = GetReal(self, VAR(image_yscale));
    Tween(self, other, Script::image_xscale__, Script::EaseOutElastic, xscale, 0.5 * xscale, 20);
    Tween(self, other, Script::image_yscale__, Script::EaseOutElastic, yscale, 0.75 * yscale, 15);
    kind.grant();
    CallScript(Script::scr_audio_play, self, other, {Sound::sfx_meat_collect_001, 85, 0, 0.2});
    // Older banners are ended before announce runs. A power-up's new banner is an
    // obj_gib_unlimited as well, and in the other order it would be ended along with them.
    With(Object::obj_gib_unlimited, self, other, [&] { Set(self, VAR(fsm_state), "DIE [INI]"); });
    // Calling an empty std::function throws, so the test is needed for a kind without a banner.
    if (kind.announce) kind.announce();
    Set(self, VAR(fsm_state), "DIE [EXE]");
}

static void Idle(CInstance*& self, CInstance*& other, const PickupKind& kind)
{
    const double y = GetReal(self, VAR(y));
    // A leg starts only when y stands exactly on one end; between the ends neither test matches,
    // so no second tween is piled on. The rise takes 25 and the fall 10.
    if (Equal(y, GetReal(self, VAR(y_bottom))))
        Tween(self, other, Script::y__, Script::EaseInOutSine, y, GetReal(self, VAR(y_top)), 25);
    if (Equal(GetReal(self, VAR(y)), GetReal(self, VAR(y_top))))
        Tween(self, other, Script::y__, Script::EaseInOutSine, GetReal(self, VAR(y)), GetReal(self, VAR(y_bottom)), 10);

    // Once the game is over the monster is out of play, hidden or frozen under the game-over screen: the
    // reward the stage's end threw in lies there untaken.
    if (GetGlobal(VAR(GAMEPLAY_GAMEOVER)).Truth()) return;
    const Value player = GetGlobal(VAR(ID_PLAYER));
    bool touched = false;
    // Inside the With below self is the monster, so the pick-up's own id has to be taken
    // beforehand.
    const Value me = Get(self, VAR(id));
    With(ToIndex(player.Real()), self, other,
         [&]
         {
             // A rampaging monster leaves touched false, and the pick-up stays where it is.
             if (Get(self, VAR(is_rampaging)).Truth()) return;
             const Value hit = CallScript(Script::scr_is_colliding2, self, other, {me, player, 0, 0});
             // The script answers noone (-4) or 0 when nothing meets the pick-up.
             touched = Greater(hit.Real(), 0);
         });
    // Collect waits until the With is over because it works on self, which must be the pick-up
    // again.
    if (touched) Collect(self, other, kind);
}

void PickupStep(CInstance*& self, CInstance*& other, const PickupKind& kind)
{
    // This and the two off-screen scripts at the end also run during a pause; only the state
    // machine stops.
    if (Get(self, VAR(change_graphics_scale)).Truth())
    {
        Set(self, VAR(SPR_default),
            CallScript(Script::scr_skeleton_init, self, other,
                       {kind.sprite, kind.sprite, kind.sprite, kind.sprite, GetGlobal(VAR(ASSET_SCALE))}));
        Set(self, VAR(sprite_index), Get(self, VAR(SPR_default)));
    }
    if (!GetGlobal(VAR(PAUSE_GAMEPLAY)).Truth())
    {
        if (StateIs(self, VAR(fsm_state), "SPAWN [INI]")) Spawn(self, other);
        const Value state = Get(self, VAR(fsm_state));
        // The branches test the state as read once, so a pick-up that lands in Throw begins to
        // idle on the next step.
        if (StateIs(state, "THROW [EXE]"))
            Throw(self, other);
        else if (StateIs(state, "IDLE [EXE]"))
            Idle(self, other, kind);
        else if (StateIs(state, "DIE [EXE]"))
            CallScript(Script::scr_state_die_exe, self, other);
        CallScript(Script::scr_speed_mod_exe, self, other);
    }
    CallScript(Script::scr_visible_offscreen, self, other);
    CallScript(Script::scr_cleanup_offscreen, self, other);
}

// The floating text's modes: an entry state (set by its creator, or the default) starts its tweens once and
// hands over to a per-step state, which runs in the same step. Texts end when their fade ends, after a fixed
// delay, or when what they follow is gone.
#include "game/gibs/Gib.h"

using namespace Game;

// Runs one step of a floating text as a state machine held in the instance variable fsm_state. The
// event first lets Entry act on an entry state, whose function fires tweens and writes the next
// state, then reads fsm_state again and dispatches a second time on the per-step states. The
// functions pass data through instance variables: target_y is set on entry and compared with y in
// the idle states, and tween_alpha holds the fade to which the removal is tied, so the fade has to
// be fired first. A bool result of Entry, FollowReward or ComboDying reports that the instance has
// been destroyed.
static Value Irandom(CInstance*& self, CInstance*& other, double low, double high)
{
    return Call(BUILTIN(irandom_range), self, other, {low, high});
}

static double Tiny()
{
    return GetGlobalReal(VAR(RULER_TINY));
}

// The timer and combo entries do without this: the timer only makes the visibility call, and the
// combo leaves out scr_alpha_init.
static void CommonEntry(CInstance*& self, CInstance*& other)
{
    CallScript(Script::scr_visible_init, self, other, {1});
    CallScript(Script::scr_speed_mod_init, self, other, {1, 0});
    CallScript(Script::scr_alpha_init, self, other, {1, 1});
}

// Records the scale the text has on entry, so it has to run before Pop or another scale tween
// starts to change it.
static void KeepScale(CInstance* self)
{
    Set(self, VAR(scale_init_x), Get(self, VAR(image_xscale)));
    Set(self, VAR(scale_init_y), Get(self, VAR(image_yscale)));
}

// The target lies one RULER_TINY higher, as y grows downwards: with y at 300 and a ruler of 64 it
// is 236. The GUI entries use it as the end of their y tween, so this has to run before they fire
// it.
static void RiseTarget(CInstance*& self, CInstance*& other)
{
    Set(self, VAR(target_y), Call(BUILTIN(round), self, other, {GetReal(self, VAR(y)) - Tiny()}));
}

// Each text draws its own numbers, separately for x and y. The first pair is twice an integer from
// 1 to 5, so 2, 4, 6, 8 or 10; the second is an integer from -5 to 5.
static void GuiMovement(CInstance*& self, CInstance*& other)
{
    const Value xs = 2 * Irandom(self, other, 1, 5).Real();
    const Value ys = 2 * Irandom(self, other, 1, 5).Real();
    const Value xm = Irandom(self, other, -5, 5);
    const Value ym = Irandom(self, other, -5, 5);
    CallScript(Script::scr_move_init, self, other, {1, xs, ys, 1, xm, ym});
}

static void RoomMovement(CInstance*& self, CInstance*& other)
{
    CallScript(Script::scr_move_init, self, other, {1, 1, 1, 1, 1, 1});
    CallScript(Script::scr_scale_init, self, other, {1, 1, 1, 1, 1, 1});
}

static void Drift(CInstance*& self, CInstance*& other)
{
    GibDriftAxis(self, other, VAR(tween_move_x), VAR(x), Script::x__);
    GibDriftAxis(self, other, VAR(tween_move_y), VAR(y), Script::y__);
}

// Grows the text by a quarter of the scale it has at the call, over 35 steps: 0.8 ends at 1.0. The
// elastic ease swings past the end value before it settles there.
static void Pop(CInstance*& self, CInstance*& other)
{
    const double xs = GetReal(self, VAR(image_xscale));
    const double ys = GetReal(self, VAR(image_yscale));
    Set(self, VAR(tween_xscale),
        GibFire(self, other, Script::image_xscale__, Script::EaseOutElastic, xs, xs * 1.25, 35));
    Set(self, VAR(tween_yscale),
        GibFire(self, other, Script::image_yscale__, Script::EaseOutElastic, ys, ys * 1.25, 35));
}

// Fades from the present alpha, not from 1, and only stores the tween. The caller chooses how the
// text is removed, through FadeOut or EndAfter.
static void FadeTween(CInstance*& self, CInstance*& other)
{
    Set(self, VAR(tween_alpha),
        GibFire(self, other, Script::image_alpha__, Script::EaseInCirc, Get(self, VAR(image_alpha)), 0, 35));
}

static void FadeOut(CInstance*& self, CInstance*& other)
{
    FadeTween(self, other);
    // Reads the tween that FadeTween has just stored; in the other order the removal would hang on
    // an older value of tween_alpha.
    GibDestroyAtEnd(self, other, Get(self, VAR(tween_alpha)));
}

// A first egg warning or a building count stays opaque until a fixed delay has passed; the others go at the
// end of their fade.
static void EndAfter(CInstance*& self, CInstance*& other, double delay)
{
    // The callers have already fired the 35-step fade; this only chooses whether the delay or the
    // end of that fade removes the text.
    if (Get(self, VAR(egg_warning_first)).Truth())
    {
        CallScript(Script::scr_instance_destroy_delay, self, other, {delay});
        // Clearing the flag makes the delayed removal a one-time choice for this text.
        Set(self, VAR(egg_warning_first), 0);
    }
    else
        GibDestroyAtEnd(self, other, Get(self, VAR(tween_alpha)));
}

static void BuildingCount(CInstance*& self, CInstance*& other)
{
    CommonEntry(self, other);
    RiseTarget(self, other);
    // A count moves on the y axis only, where Drift would also start an x tween.
    GibDriftAxis(self, other, VAR(tween_move_y), VAR(y), Script::y__);
    Pop(self, other);
    FadeTween(self, other);
    EndAfter(self, other, 50);
    // The event handles "NONE" later in this same step, so the text begins to wobble at once.
    Set(self, VAR(fsm_state), "NONE");
}

static void SpawnWarning(CInstance*& self, CInstance*& other)
{
    CommonEntry(self, other);
    KeepScale(self);
    RiseTarget(self, other);
    if (Get(self, VAR(is_gui)).Truth())
    {
        GuiMovement(self, other);
        // Ends at the target_y that RiseTarget worked out above.
        Set(self, VAR(tween_move_y),
            GibFire(self, other, Script::y__, Script::EaseOutSine, Get(self, VAR(y)), Get(self, VAR(target_y)), 35));
        Set(self, VAR(fsm_state), "WARNING [EXE]");
    }
    Set(self, VAR(last_fsm), "WARNING");
    Set(self, VAR(has_spawned), 1);
}

static void SpawnTimer(CInstance*& self, CInstance*& other)
{
    CallScript(Script::scr_visible_init, self, other, {1});
    Set(self, VAR(timer_spawntimer), 135);
    // This y is the resting place. The text starts a fifth of a ruler below it and rises: with y
    // at 300 and a ruler of 64, from 312.8 to 300.
    const double y = GetReal(self, VAR(y));
    Set(self, VAR(tween_move_y), GibFire(self, other, Script::y__, Script::EaseOutCirc, y + 0.2 * Tiny(), y, 15));
    const double xs = GetReal(self, VAR(image_xscale));
    const double ys = GetReal(self, VAR(image_yscale));
    // Shrinks from three times the size onto the scale read above, so that scale is what remains
    // when the tween ends.
    Set(self, VAR(tween_xscale), GibFire(self, other, Script::image_xscale__, Script::EaseOutElastic, xs * 3, xs, 35));
    Set(self, VAR(tween_yscale), GibFire(self, other, Script::image_yscale__, Script::EaseOutElastic, ys * 3, ys, 35));
    Set(self, VAR(tween_alpha),
        GibFire(self, other, Script::image_alpha__, Script::EaseInCirc, 0, Get(self, VAR(image_alpha)), 15));
    // This state is handled by Entry and not by the event's second dispatch, so the countdown
    // starts on the next step.
    Set(self, VAR(fsm_state), "TIMER NONE");
    Set(self, VAR(has_spawned), 1);
}

// The timer text rests, then rises and fades; the leaving tweens restart from where they are every step.
static void TimerRest(CInstance*& self, CInstance*& other)
{
    const double rest = GetReal(self, VAR(timer_spawntimer));
    // Set to 135 on spawn, the count gives 135 resting steps: the last takes it from 1 to 0, and
    // the step after that falls through to the leaving tweens.
    if (rest > 0.5)
    {
        Set(self, VAR(timer_spawntimer), rest - 1);
        return;
    }
    const double y = GetReal(self, VAR(y));
    Set(self, VAR(tween_move_y), GibFire(self, other, Script::y__, Script::EaseOutSine, y, y - 0.25 * Tiny(), 35));
    Set(self, VAR(tween_alpha),
        GibFire(self, other, Script::image_alpha__, Script::EaseOutSine, Get(self, VAR(image_alpha)), 0, 35));
    GibDestroyAtEnd(self, other, Get(self, VAR(tween_alpha)));
}

static void SpawnNormal(CInstance*& self, CInstance*& other)
{
    CommonEntry(self, other);
    KeepScale(self);
    RiseTarget(self, other);
    // A room text starts its fade right here and only wobbles afterwards. A GUI text just starts
    // to rise; IdleNormal creates its fade once it has arrived.
    if (!Get(self, VAR(is_gui)).Truth())
    {
        RoomMovement(self, other);
        Drift(self, other);
        Pop(self, other);
        FadeTween(self, other);
        // Has to follow FadeTween, because without the egg warning flag the removal is tied to
        // tween_alpha.
        EndAfter(self, other, 200);
        Set(self, VAR(fsm_state), "NONE");
    }
    else
    {
        GuiMovement(self, other);
        Set(self, VAR(tween_move_y),
            GibFire(self, other, Script::y__, Script::EaseOutSine, Get(self, VAR(y)), Get(self, VAR(target_y)), 35));
        Set(self, VAR(fsm_state), "IDLE NORMAL [EXE]");
    }
    Set(self, VAR(has_spawned), 1);
}

static void SpawnFoul(CInstance*& self, CInstance*& other)
{
    CommonEntry(self, other);
    KeepScale(self);
    RiseTarget(self, other);
    CallScript(Script::scr_move_init, self, other, {1, 1, 1, 1, 1, 1});
    // Tilts the text by a whole number of degrees, up to 20 either way.
    Set(self, VAR(image_angle), Irandom(self, other, -20, 20));
    // Gives 15, 20 or 25, used as the length of both move tweens so that x and y arrive together.
    Set(self, VAR(tween_speed), 5 * Irandom(self, other, 3, 5).Real());
    const Value steps = Get(self, VAR(tween_speed));
    // Made an integer for irandom_range. With a ruler of 64 the text lands up to 64 to the left or
    // right of where it began.
    const double reach = ToIndex(Tiny());
    const double x = GetReal(self, VAR(x));
    Set(self, VAR(tween_move_x),
        GibFire(self, other, Script::x__, Script::EaseOutSine, x, x + Irandom(self, other, -reach, reach).Real(),
                steps.Real()));
    const double y = GetReal(self, VAR(y));
    // Both bounds are negative for a positive ruler, so the text moves up, by a quarter of a ruler
    // to a whole one: with 64, by 16 to 64.
    const double rise = Irandom(self, other, ToIndex(-0.25 * Tiny()), ToIndex(-Tiny())).Real();
    Set(self, VAR(tween_move_y), GibFire(self, other, Script::y__, Script::EaseOutSine, y, y + rise, steps.Real()));
    const double xs = GetReal(self, VAR(image_xscale));
    const double ys = GetReal(self, VAR(image_yscale));
    // Unlike Pop, this grows from a quarter of the size up to the normal scale and not beyond it
    // as an end value.
    Set(self, VAR(tween_xscale),
        GibFire(self, other, Script::image_xscale__, Script::EaseOutElastic, xs * 0.25, xs, 35));
    Set(self, VAR(tween_yscale),
        GibFire(self, other, Script::image_yscale__, Script::EaseOutElastic, ys * 0.25, ys, 35));
    // The fade lasts 35 steps and the moves at most 25, so the text reaches its place before it
    // goes.
    FadeOut(self, other);
    // The event has no branch for "NONE 2", so a foul text gets no wobble and is moved by its
    // tweens alone.
    Set(self, VAR(fsm_state), "NONE 2");
    Set(self, VAR(has_spawned), 1);
}

// The reward message leaves the GUI layer: it follows what the combo gave, or pops and fades in the room.
static void SpawnRewardMessage(CInstance*& self, CInstance*& other)
{
    CommonEntry(self, other);
    KeepScale(self);
    RiseTarget(self, other);
    if (Get(self, VAR(is_gui)).Truth())
    {
        GuiMovement(self, other);
        Set(self, VAR(fsm_state), "IDLE COMBO REWARD MESSAGE [EXE]");
    }
    else
    {
        RoomMovement(self, other);
        Drift(self, other);
        Pop(self, other);
        FadeOut(self, other);
        Set(self, VAR(fsm_state), "NONE");
    }
    // Cleared only after the branch above, which has to see the layer the text was created for.
    Set(self, VAR(is_gui), 0);
    Set(self, VAR(has_spawned), 1);
}

static void ComboSpawn(CInstance*& self, CInstance*& other)
{
    CallScript(Script::scr_visible_init, self, other, {1});
    CallScript(Script::scr_speed_mod_init, self, other, {1, 0});
    KeepScale(self);
    // Kept unrounded, since ComboIdle rounds both sides when it compares: with y at 300 and a
    // ruler of 64 the target is 293.6 and counts as 294.
    Set(self, VAR(target_y), GetReal(self, VAR(y)) - 0.1 * Tiny());
    GibComboEntry(self, other);
    Set(self, VAR(has_spawned), 1);
    Set(self, VAR(fsm_state), "COMBO IDLE [EXE]");
}

static void ComboDie(CInstance*& self, CInstance*& other)
{
    Set(self, VAR(my_blend_mode), 1);
    // The delay and the duration add up to 50, the length of the alpha fade below, so flight and
    // fade end together; a change to one calls for a change to the other.
    const auto later = [&](int32_t setter, const Value& from, const Value& to)
    { GibFireDelay(self, other, setter, Script::EaseInOutCirc, from, to, 20, 30); };
    later(Script::x__, Get(self, VAR(x)), GetGlobal(VAR(GUI_CENTER_X)));
    later(Script::y__, Get(self, VAR(y)), GetGlobalReal(VAR(GUI_BOTTOM)) - 0.9 * GetGlobalReal(VAR(RULER_SMALL)));
    later(Script::image_xscale__, Get(self, VAR(image_xscale)), 0.2);
    later(Script::image_yscale__, Get(self, VAR(image_yscale)), 0.2);
    Set(self, VAR(tween_alpha),
        GibFire(self, other, Script::image_alpha__, Script::EaseInSine, Get(self, VAR(image_alpha)), 0, 50));
    // ComboDying normally gets there first: from an alpha of 1 this sine fade falls to 0.1 at
    // about step 47 of 50, and the score is paid then.
    GibDestroyAtEnd(self, other, Get(self, VAR(tween_alpha)));
    // Reset so that ComboDying can play its sound once during this flight.
    Set(self, VAR(has_played_sfx), 0);
    Set(self, VAR(fsm_state), "COMBO DIE [EXE]");
}

static bool AtLeastHundred(CInstance* self)
{
    return !Less(GetReal(self, VAR(num_my_combo)), 100);
}

// Meat for a combo of a hundred, unless the monster is rampaging. True when it was thrown in.
static bool BonusMeat(CInstance*& self, CInstance*& other)
{
    bool thrown = false;
    // Inside the body self is the player and other is the text. With no player the body does not
    // run and the result stays false.
    With(GibPlayer(), self, other,
         [&]
         {
             // Leaves only the body, so the function still returns, with false.
             if (Get(self, VAR(is_rampaging)).Truth()) return;
             Call(BUILTIN(instance_create), self, other,
                  {GetGlobal(VAR(STAGE_CENTER_X)), GetGlobalReal(VAR(ROOM_GROUND)) - GetGlobalReal(VAR(RULER_MEDIUM)),
                   Object::obj_meat_001});
             thrown = true;
         });
    return thrown;
}

// True when the text is gone.
static bool Entry(CInstance*& self, CInstance*& other)
{
    // Read once before the chain, so at most one entry function runs per step. The state it writes
    // is seen by the event's own read: "SPAWN NORMAL [INI]" can become "IDLE NORMAL [EXE]" and be
    // handled in the same step.
    const Value state = Get(self, VAR(fsm_state));
    if (StateIs(state, "BUILDING COUNT [INIT]"))
        BuildingCount(self, other);
    else if (StateIs(state, "SPAWN WARNING [INI]"))
        SpawnWarning(self, other);
    else if (StateIs(state, "SPAWN TIMER [INI]"))
        SpawnTimer(self, other);
    else if (StateIs(state, "TIMER NONE"))
        TimerRest(self, other);
    else if (StateIs(state, "SPAWN NORMAL [INI]"))
        SpawnNormal(self, other);
    else if (StateIs(state, "SPAWN FOUL [INI]"))
        SpawnFoul(self, other);
    else if (StateIs(state, "SPAWN COMBO REWARD MESSAGE [INI]"))
        SpawnRewardMessage(self, other);
    else if (StateIs(state, "COMBO SPAWN [INI]"))
        ComboSpawn(self, other);
    else if (StateIs(state, "COMBO DIE [INI]"))
        ComboDie(self, other);
    else if (StateIs(state, "SPAWN BONUS MEAT [INI]"))
    {
        // A combo of 99 removes the text here, while 100 goes on.
        if (!AtLeastHundred(self))
        {
            Call(BUILTIN(instance_destroy), self, other);
            return true;
        }
        // The event then tries BonusMeat on each step until it succeeds, so a rampage postpones
        // the meat.
        Set(self, VAR(fsm_state), "IDLE BONUS MEAT [EXE]");
    }
    return false;
}

static void Wobble(CInstance* self)
{
    GibWobble(self, 50, 0.004, 0.03);
}

// A normal GUI text, once risen, or a dismissed warning rests 100 steps, then fades over 35 and goes.
static void IdleNormal(CInstance*& self, CInstance*& other)
{
    // Taking the present y as the target makes the comparison below succeed in this same step, so
    // the rest starts without a finished rise.
    if (!StateIs(self, VAR(last_fsm), "")) Set(self, VAR(target_y), Get(self, VAR(y)));
    Wobble(self);
    const double target = Call(BUILTIN(round), self, other, {Get(self, VAR(target_y))}).Real();
    // Rounding both sides lets the tween arrive within a fraction: 235.7 matches a target of 236.
    if (!Equal(target, Call(BUILTIN(round), self, other, {Get(self, VAR(y))}).Real())) return;
    const Value id = Get(self, VAR(id));
    // Created and not fired, because the fade must wait: TweenPlayOnceDelay holds it back for 100
    // steps. Its starting alpha is read now, before the wait.
    Set(self, VAR(tween_alpha),
        CallScript(Script::TweenCreate, self, other,
                   {id, Script::image_alpha__, 0, Script::EaseInCirc, Get(self, VAR(image_alpha)), 0, 35}));
    const Value tween = Get(self, VAR(tween_alpha));
    CallScript(Script::TweenPlayOnceDelay, self, other, {tween, 100});
    // Added before the removal is arranged, so the timer update is registered on the tween first.
    if (Get(self, VAR(updates_timer)).Truth())
        CallScript(Script::TweenOnFinishAdd, self, other, {tween, id, Script::scr_update_timer});
    GibDestroyAtEnd(self, other, tween);
    // Leaving this state is what keeps the next step from creating a second fade.
    Set(self, VAR(fsm_state), "NONE");
}

// True when the text is gone.
static bool FollowReward(CInstance*& self, CInstance*& other)
{
    Wobble(self);
    // A factor of 1 closes the whole gap in each step: from x 100 towards 180 it gives 180, where
    // 0.5 would give 140.
    Set(self, VAR(follow_mod), 1);
    const Value target = Get(self, VAR(my_target));
    // A target that is not a number becomes TARGET_NOONE, so the two bodies below match no
    // instance and the text stays put.
    const int32_t followed = target.IsNumber() ? ToIndex(target.Real()) : TARGET_NOONE;
    With(followed, self, other,
         [&]
         {
             const double x = GetReal(other, VAR(x));
             Set(other, VAR(x), x + (GetReal(self, VAR(x)) - x) * GetReal(other, VAR(follow_mod)));
         });
    With(followed, self, other,
         [&]
         {
             const double y = GetReal(other, VAR(y));
             // Here self is the followed instance and other the text, which is held one ruler
             // above it.
             Set(other, VAR(y), y + (GetReal(self, VAR(y)) - Tiny() - y) * GetReal(other, VAR(follow_mod)));
         });
    // Checked after the move, so the text goes in the same step in which its target is found
    // missing.
    if (Call(BUILTIN(instance_exists), self, other, {target}).Truth()) return false;
    Call(BUILTIN(instance_destroy), self, other);
    return true;
}

static void ComboIdle(CInstance*& self, CInstance*& other)
{
    const double target = Call(BUILTIN(round), self, other, {Get(self, VAR(target_y))}).Real();
    if (!Equal(target, Call(BUILTIN(round), self, other, {Get(self, VAR(y))}).Real())) return;
    With(GibPlayer(), self, other,
         [&]
         {
             // Waits for the player to stand on the ground outside a rampage. Entry has already
             // run in this step, so the new state takes effect on the next one.
             if (!Get(self, VAR(is_rampaging)).Truth() && ToIndex(GetReal(self, VAR(is_touching_ground))) > 0)
                 Set(other, VAR(fsm_state), "COMBO DIE [INI]");
         });
}

// True when the text is gone.
static bool ComboDying(CInstance*& self, CInstance*& other)
{
    // The target lies just above the starting place and y grows downwards, so this becomes true
    // once the text is below it, on its way to the bottom of the GUI. The flag limits the sound to
    // one play.
    if (Greater(GetReal(self, VAR(y)), GetReal(self, VAR(target_y))) && !Get(self, VAR(has_played_sfx)).Truth() &&
        ToIndex(GetReal(self, VAR(visible))) > 0)
    {
        Set(self, VAR(has_played_sfx), 1);
        Set(self, VAR(id_sfx_powerup),
            CallScript(Script::scr_audio_play, self, other, {Sound::sfx_coin_collect_001, 75, 0, 0.05}));
    }
    // The payout waits until alpha is 0.1 or less, and has to come before the end of the fade,
    // which removes the text.
    if (Greater(GetReal(self, VAR(image_alpha)) - 0.1, 0)) return false;
    SetGlobal(VAR(GAMEPLAY_SCORE), GetGlobalReal(VAR(GAMEPLAY_SCORE)) + GetReal(self, VAR(num_my_combo)));
    // The result is not used: if the monster is rampaging at this moment, this text gives no meat.
    if (AtLeastHundred(self)) BonusMeat(self, other);
    Call(BUILTIN(instance_destroy), self, other);
    return true;
}

GAME_EVENT(vtl_Object_obj_gib_text_Step_0)
{
    trace.Line(1);
    // A pause holds back both dispatches, so no state changes and no countdown runs meanwhile.
    if (GetGlobal(VAR(PAUSE_GAMEPLAY)).Truth()) return;
    // A destroyed text must not go on to the per-step states, which would read and write its
    // variables.
    if (Entry(self, other)) return;
    trace.Line(2);
    // Read again because Entry may just have replaced the state.
    const Value state = Get(self, VAR(fsm_state));
    if (StateIs(state, "WARNING [EXE]"))
    {
        Wobble(self);
        Set(self, VAR(last_fsm), "WARNING");
    }
    else if (StateIs(state, "IDLE NORMAL [EXE]"))
        IdleNormal(self, other);
    else if (StateIs(state, "NONE"))
        Wobble(self);
    else if (StateIs(state, "IDLE COMBO REWARD MESSAGE [EXE]"))
        FollowReward(self, other);
    else if (StateIs(state, "COMBO IDLE [EXE]"))
        ComboIdle(self, other);
    else if (StateIs(state, "COMBO DIE [EXE]"))
        ComboDying(self, other);
    else if (StateIs(state, "IDLE BONUS MEAT [EXE]") && BonusMeat(self, other))
        Set(self, VAR(fsm_state), "NONE");
}

// The rider's Step: a charge that gathers speed and stabs every sixth step, carrying a stabbed monster along,
// with a gallop that at most two riders of the stage sound at once.
#include "game/units/Rider.h"

#include <algorithm>
#include <cmath>

using namespace Game;

// Drives one rider through a state machine held as text in fsm_state. RiderEntry sets up an
// "[INI]" state and moves idle, walk, charge and hit on to their "[EXE]" state, which RiderPerStep
// then works on in the same step. RiderDecide comes after both, so a charge it orders is set up in
// the next step. The riders share the global NUM_GALLOPS: a charge that takes a place keeps its
// sound in id_sfx_gallop, and RiderStopGallop hands the place back once the rider is out of "RUN
// [EXE]".
static constexpr int32_t kRiderRow = 11;
static constexpr unsigned kRiderEffects = EffectBurning | EffectDamageIncrease | EffectDefenseIncrease | EffectDamageDefense;

// Tells only whether the sound is heard now. A rider can still hold a place in NUM_GALLOPS when
// this is false, so the count must not be drawn from it.
static bool RiderGalloping(CInstance* self, CInstance* other)
{
    return Call(BUILTIN(audio_is_playing), self, other, {Get(self, VAR(id_sfx_gallop))}).Truth();
}

static void RiderSpawn(CInstance* self, CInstance* other)
{
    UnitFighterComponents(self, other, 15, 5, 2);
    Set(self, VAR(timer_ai), 0);
    Set(self, VAR(timer_attack), 0);
    Set(self, VAR(can_chase), 1);
    Set(self, VAR(is_pissed), 0);
    UnitCountIn(self, other, kRiderRow, kRiderEffects);
    // This must follow the line that clears is_pissed. A rider marked here skips the nearness test
    // in RiderDecide and charges from wherever it was placed.
    if (UnitFirstPlacement(self, other, kRiderRow)) Set(self, VAR(is_pissed), 1);
    Set(self, VAR(has_spawned), 1);
    Set(self, VAR(fsm_anim), "IDLE [INI]");
    Set(self, VAR(fsm_state), UnitOn(self, VAR(is_from_barracks)) ? "WALK [INI]" : "IDLE [INI]");
}

// The +1 of RiderCharge and the -1 of RiderStopGallop have to stay paired. A missed -1 would
// silence later charges, since two counted gallops close the gate for the other riders.
static void CountGallops(double change)
{
    SetGlobal(VAR(NUM_GALLOPS), CountedBy(GetGlobal(VAR(NUM_GALLOPS)), change));
}

void RiderStopGallop(CInstance* self, CInstance* other)
{
    // A gallop holds its place among the stage's gallops from the charge's start to its end, heard or not: one
    // the sound system cut short (no voice free for it, or its voice taken for a more urgent sound) would
    // otherwise keep its place for the rest of the stage.
    const Value gallop = Get(self, VAR(id_sfx_gallop));
    // The value -4 marks a rider that holds no place. RiderStep calls this in each unpaused step
    // outside a charge, so without the early return the shared count would drop by one every time.
    if (gallop.IsNumber() && Equal(gallop.Real(), -4)) return;
    if (RiderGalloping(self, other)) CallScript(Script::scr_audio_stop, self, other, {gallop});
    CountGallops(-1);
    Set(self, VAR(id_sfx_gallop), -4);
}

// Turns the rider to its target, resets the run-up and the stab timer, and takes a gallop place if
// one is free.
static void RiderCharge(CInstance*& self, CInstance*& other)
{
    Set(self, VAR(ai_active), 1);
    Set(self, VAR(can_attack), 1);
    // With can_chase off, RiderDecide leaves a running charge alone. Otherwise it could order "RUN
    // [INI]" again, which would throw the gathered speed away and could take a second gallop
    // place.
    Set(self, VAR(can_chase), 0);
    Set(self, VAR(is_pissed), 1);
    Set(self, VAR(timer_ai), 0);
    // Read before With, because inside it self is the target and other is the rider. That is also
    // why the facing script is called with the two swapped. A rider at 500 with its target at 300
    // gets -1, and equal positions give 1.
    const double x = GetReal(self, VAR(x));
    With(ToIndex(GetReal(self, VAR(my_target))), self, other,
         [&] { CallScript(Script::scr_face_exe, other, self, {!Greater(x, GetReal(self, VAR(x))) ? 1 : -1}); });
    // A timer of 0 makes RiderRun stab in the very step the charge starts.
    Set(self, VAR(timer_attack), 0);
    Set(self, VAR(move_speed_x_mod), 1);
    // With a count of 0 or 1 the rider takes a place. At 2 it charges without a sound and adds
    // nothing to the count.
    if (Less(GetGlobalReal(VAR(NUM_GALLOPS)), 2))
    {
        CountGallops(1);
        Set(self, VAR(id_sfx_gallop), CallScript(Script::scr_audio_play, self, other, {Sound::sfx_gallop}));
    }
    Set(self, VAR(fsm_anim), "RUN [INI]");
    Set(self, VAR(fsm_state), "RUN [EXE]");
}

static void RiderRun(CInstance*& self, CInstance*& other)
{
    const double x = GetReal(self, VAR(x));
    if (RiderGalloping(self, other))
    {
        // Fainter the further the rider is outside the view.
        const double left = GetAt(self, VAR(view_xview), 0).Real();
        const double right = left + GetAt(self, VAR(view_wview), 0).Real();
        double away = 0;
        // Each unit outside the view takes 0.005 off the volume. At 60 units away is 0.3, so the
        // gain is drawn between 0.2 and 0.3; from 120 units on both ends are held at 0.
        if (Less(x, left)) away = 0.005 * std::fabs(x - left);
        if (Greater(x, right)) away = 0.005 * std::fabs(x - right);
        Set(self, VAR(sfx_distance_mod), away);
        Call(BUILTIN(audio_sound_gain), self, other,
             {Get(self, VAR(id_sfx_gallop)),
              UnitRandomRange(self, other, std::max(0.0, 0.5 - away), std::max(0.0, 0.6 - away)), 0});
    }
    // Speed grows by a tenth each step: 1.1, 1.21, 1.331 and so on. The cap of 25 is reached on
    // the 34th step of a charge.
    const double mod = std::min(GetReal(self, VAR(move_speed_x_mod)) * 1.1, 25.0);
    Set(self, VAR(move_speed_x_mod), mod);
    const double speed = GetReal(self, VAR(move_speed_x)) * mod * GetReal(self, VAR(is_facing));
    CallScript(Script::scr_move_exe, self, other, {"HORIZONTAL", speed});
    const double timer = GetReal(self, VAR(timer_attack));
    if (timer > 0)
        Set(self, VAR(timer_attack), timer - 1);
    else
    {
        // The next five steps count 5 down to 0 and the sixth stabs again.
        Set(self, VAR(timer_attack), 5);
        // Cleared before the attack script, so that what is read afterwards belongs to this stab
        // and not to an earlier one.
        Set(self, VAR(is_hitting), 0);
        // Read again because the move above has changed x. Both sides of the struck area use it,
        // which leaves an upright line as tall as the bounding box.
        const double lance = GetReal(self, VAR(x));
        CallScript(Script::scr_attack_exe, self, other,
                   {lance, Get(self, VAR(bbox_top)), lance, Get(self, VAR(bbox_bottom)), Get(self, VAR(my_target)),
                    GetReal(self, VAR(num_attack)) * GetGlobalReal(VAR(GAMEPLAY_NUM_DAMAGE_MOD)), "NONE", "PHYSICAL"});
        if (UnitOn(self, VAR(is_hitting)))
        {
            const Value v = CallScript(
                Script::scr_audio_play, self, other,
                {Call(BUILTIN(choose), self, other, {Sound::sfx_stab_001, Sound::sfx_stab_002, Sound::sfx_stab_003})});
            Set(self, VAR(id_sfx_stab), v);
            Call(BUILTIN(audio_sound_gain), self, other, {v, UnitRandomRange(self, other, 0.5, 0.7), 0});
            Call(BUILTIN(audio_sound_pitch), self, other, {v, UnitRandomRange(self, other, 1, 1.2)});
        }
    }
    // A stabbed monster is carried along with the horse until the next stab.
    if (UnitOn(self, VAR(is_hitting)))
    {
        // Worked out before With, where self becomes the target and these fields would be read
        // from the wrong instance.
        const double carried = GetReal(self, VAR(move_speed_x)) * GetReal(self, VAR(move_speed_x_mod)) *
                               GetReal(self, VAR(is_facing));
        With(ToIndex(GetReal(self, VAR(my_target))), self, other, [&] { Set(self, VAR(num_hspeed), carried); });
    }
    const double large = GetGlobalReal(VAR(RULER_LARGE));
    const double now = GetReal(self, VAR(x));
    const Value near = CallScript(Script::scr_is_near, self, other,
                                  {Get(self, VAR(my_target)), now - large, GetGlobal(VAR(ROOM_TOP)), now + large,
                                   GetGlobal(VAR(ROOM_BOTTOM))});
    // The result is compared with -4 here, not tested for truth. Going idle also ends the gallop,
    // since RiderStep sees that the state is no longer "RUN [EXE]".
    if (Equal(near.Real(), -4) || !near.IsNumber()) Set(self, VAR(fsm_state), "IDLE [INI]");
}

static void RiderEntry(CInstance*& self, CInstance*& other)
{
    if (UnitIs(self, "SPAWN [INI]"))
        RiderSpawn(self, other);
    else if (UnitIs(self, "IDLE [INI]"))
    {
        Set(self, VAR(ai_active), 1);
        Set(self, VAR(can_attack), 0);
        Set(self, VAR(can_chase), 1);
        UnitRefresh(self, other);
        Set(self, VAR(timer_ai), 0);
        CallScript(Script::scr_anim_set, self, other, {"IDLE"});
        Set(self, VAR(fsm_state), "IDLE [EXE]");
    }
    else if (UnitIs(self, "WALK [INI]"))
    {
        Set(self, VAR(ai_active), 1);
        Set(self, VAR(can_attack), 0);
        Set(self, VAR(can_chase), 1);
        CallScript(Script::scr_face_exe, self, other, {UnitRandomFacing(self, other)});
        // Gives a multiple of 100, so a draw of 2 makes 200.
        Set(self, VAR(timer_ai), UnitRandomWhole(self, other, 1, 3) * 100);
        CallScript(Script::scr_anim_set, self, other, {"WALK"});
        Set(self, VAR(fsm_state), "WALK [EXE]");
    }
    else if (UnitIs(self, "RUN [INI]"))
        RiderCharge(self, other);
    else if (UnitIs(self, "EAT [INI]"))
        UnitEatenEntry(self, other);
    else if (UnitIs(self, "BEING HIT [INI]"))
    {
        // Keeps RiderDecide from ordering a charge while the hit plays out.
        Set(self, VAR(ai_active), 0);
        Set(self, VAR(is_pissed), 1);
        // Has to come before the zeroes below, or a speed set by the script would stand.
        CallScript(Script::scr_state_being_hit_ini, self, other);
        // The horse is not knocked back.
        Set(self, VAR(num_vspeed), 0);
        Set(self, VAR(num_hspeed), 0);
        Set(self, VAR(num_gravity_mod), 1);
        // A killing blow also lifts the rider by half a RULER_TINY and tilts it by up to 25
        // degrees either way.
        if (!Greater(GetReal(self, VAR(num_health)), 0))
        {
            const double y = GetReal(self, VAR(y));
            const double angle = GetReal(self, VAR(draw_image_angle));
            CallScript(Script::TweenFire, self, other,
                       {Get(self, VAR(id)), Script::y__, 0, Script::EaseOutSine, y,
                        y - 0.5 * GetGlobalReal(VAR(RULER_TINY)), 10});
            CallScript(Script::TweenFire, self, other,
                       {Get(self, VAR(id)), Script::draw_image_angle__, 0, Script::EaseOutSine, angle,
                        angle + UnitRandomWhole(self, other, -25, 25), 10});
        }
        // Counting starts in this same step: 25 steps bring it to 0 and the 26th leaves the state.
        Set(self, VAR(timer_being_hit), 25);
    }
    else if (UnitIs(self, "DIE [INI]"))
        UnitFadeOutEntry(self, other);
}

static void RiderPerStep(CInstance*& self, CInstance*& other)
{
    if (UnitIs(self, "IDLE [EXE]"))
        UnitIdleCountdown(self);
    else if (UnitIs(self, "WALK [EXE]"))
        CallScript(Script::scr_state_walk_exe, self, other);
    else if (UnitIs(self, "RUN [EXE]"))
        RiderRun(self, other);
    else if (UnitIs(self, "BEING HIT [EXE]"))
    {
        const double timer = GetReal(self, VAR(timer_being_hit));
        if (timer > 0)
            Set(self, VAR(timer_being_hit), timer - 1);
        else
        {
            // A killed rider stays out of reach until its fade starts: a blow in between would count it again.
            const bool alive = Greater(GetReal(self, VAR(num_health)), 0);
            if (alive) Set(self, VAR(is_invincible), 0);
            Set(self, VAR(is_burning), 0);
            // A rider that survives a hit goes straight into a new charge, without asking
            // RiderDecide.
            Set(self, VAR(fsm_state), alive ? "RUN [INI]" : "DIE [INI]");
        }
    }
    else if (UnitIs(self, "DIE [EXE]"))
    {
        if (CallScript(Script::scr_state_die_exe, self, other).Truth()) UnitCount(kRiderRow, -1);
    }
}

static void RiderDecide(CInstance* self, CInstance* other)
{
    if (!UnitOn(self, VAR(ai_active)) || Equal(GetReal(self, VAR(my_target)), -4)) return;
    // The target read below is then -4, and later calls return at the first test.
    if (GetGlobal(VAR(GAMEPLAY_GAMEOVER_IDLE)).Truth()) Set(self, VAR(my_target), -4);
    // The draw lets about 85 steps in 100 through; a draw of 90 ends the decision for this step.
    if (!UnitOn(self, VAR(can_chase)) || UnitRandom(self, other, 100) > 84) return;
    const Value target = Get(self, VAR(my_target));
    if (!UnitExists(self, other, target)) return;
    bool charge = UnitOn(self, VAR(is_pissed));
    if (!charge)
    {
        // A calm rider charges a monster close by that is not jumping up.
        const double x = GetReal(self, VAR(x));
        const double y = GetReal(self, VAR(y));
        const double large = GetGlobalReal(VAR(RULER_LARGE));
        // The window reaches one RULER_LARGE to each side, two upwards and one RULER_SMALL down.
        // Since y grows downwards, a negative num_vspeed means the target is rising.
        charge = CallScript(Script::scr_is_near, self, other,
                            {target, x - large, y - 2 * large, x + large, y + GetGlobalReal(VAR(RULER_SMALL))})
                     .Truth() &&
                 !Less(GetOn(target, VAR(num_vspeed)).Real(), 0);
    }
    if (charge) Set(self, VAR(fsm_state), "RUN [INI]");
}

void RiderStep(CInstance*& self, CInstance*& other)
{
    UnitSkeleton(self, other,
                 {Sprite::spr_temp_001_100, Sprite::spr_temp_001_50, Sprite::spr_rider_25, Sprite::spr_temp_001_15});
    if (!GetGlobal(VAR(PAUSE_GAMEPLAY)).Truth())
    {
        // The order matters: entry before per-step work, animations after both have named one, and
        // decisions last, so that a new order is not worked on half set up.
        UnitCull(self, other, kRiderRow);
        RiderEntry(self, other);
        RiderPerStep(self, other);
        UnitAnimations(self, other,
                       {{"IDLE [INI]", "idle_001"},
                        {"WALK [INI]", "run_001"},
                        {"RUN [INI]", "run_001"},
                        {"BEING HIT [INI]", "idle_001"},
                        {"DIE [INI]", "idle_001"}});
        RiderDecide(self, other);
        UnitBodyEffects(self, other);
        UnitMotion(self, other);
        // One check here covers the ways out of a charge, be it range, a hit or another state. It
        // sits inside the pause test, so a paused charge keeps its place.
        if (!UnitIs(self, "RUN [EXE]")) RiderStopGallop(self, other);
    }
    UnitOffscreenTail(self, other, kRiderEffects);
    // A rider culled at the start of the step still runs it, and may set off on a charge after its Destroy
    // event has gone: the gallop of that charge goes with it.
    if (!UnitExists(self, other, Get(self, VAR(id)))) RiderStopGallop(self, other);
}

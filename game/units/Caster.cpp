// The casters' Step: they idle and wander; a roused wizard charges its target, backs off when it stands on it
// and throws ice from a wide window, one wizard of the room at a time; a walking priestess shields herself when
// her target comes within her window. A hit sends either of them back off.
#include "game/units/Caster.h"

#include <cmath>

using namespace Game;

// Drives both casters through state strings: an "[INI]" state is set up once by Entry, which moves
// it on to the "[EXE]" state that PerStep then runs each step. Decide comes last and picks the
// target and the next charge or cast by writing another "[INI]" state, which Entry takes up on the
// following step. The flags ai_active, can_chase and can_attack, set on entry, tell Decide what it
// may choose. The effects mask is shared by spawning, the offscreen tail and destruction, so they
// deal with the same effects.
static constexpr unsigned kCasterEffects = EffectBurning | EffectDamageIncrease | EffectDefenseIncrease | EffectDamageDefense;

// The row of ENTITIES_ARRAY for this type. Spawning, culling and dying must use the same row, or
// one type's death would be counted against the other.
static int32_t Row(CasterType type) { return type == CasterType::Wizard ? 12 : 13; }

// Runs once, from the first state. It leaves an "[INI]" state behind, which Entry's else-if chain
// does not look at again until the next step.
static void Spawn(CInstance* self, CInstance* other, CasterType type)
{
    UnitFighterComponents(self, other, 15, type == CasterType::Wizard ? 5 : 1, 10);
    Set(self, VAR(timer_ai), 0);
    Set(self, VAR(timer_attack), 0);
    Set(self, VAR(can_chase), 1);
    Set(self, VAR(is_pissed), 0);
    UnitCountIn(self, other, Row(type), kCasterEffects);
    // -4 is GameMaker's noone, so the tests for a standing shield find none before the first cast.
    if (type == CasterType::Priestess) Set(self, VAR(my_shield), -4);
    if (type == CasterType::Priestess)
    {
        // The stage's first priestess comes in angry, from just outside the view ahead of the monster.
        if (UnitFirstPlacement(self, other, Row(type))) Set(self, VAR(is_pissed), 1);
    }
    else if (!GetGlobalAt(VAR(ENTITIES_ARRAY), Row(type), 9).Truth())
        SetGlobalAt(VAR(ENTITIES_ARRAY), Row(type), 9, 1);
    Set(self, VAR(has_spawned), 1);
    Set(self, VAR(fsm_anim), "IDLE [INI]");
    Set(self, VAR(fsm_state), "IDLE [INI]");
    // CasterCreate clears this flag, and it is read only here, in a later step, so a spawner can
    // set it in between.
    if (UnitOn(self, VAR(is_from_barracks))) Set(self, VAR(fsm_state), "WALK [INI]");
}

// At most one branch runs per step, but PerStep follows at once, so a state entered here also gets
// its first "[EXE]" pass in the same step.
static void Entry(CInstance* self, CInstance* other, CasterType type)
{
    const bool wizard = type == CasterType::Wizard;
    if (UnitIs(self, "SPAWN [INI]"))
        Spawn(self, other, type);
    else if (UnitIs(self, "IDLE [INI]"))
    {
        Set(self, VAR(ai_active), 1);
        // With can_attack off, Decide returns before it counts timer_attack down, so the pause
        // between casts stands still while idling.
        Set(self, VAR(can_attack), 0);
        Set(self, VAR(can_chase), 1);
        UnitRefresh(self, other);
        Set(self, VAR(timer_ai), UnitRandomWhole(self, other, 1, 3) * 100);
        CallScript(Script::scr_anim_set, self, other, {"IDLE"});
        Set(self, VAR(fsm_state), "IDLE [EXE]");
    }
    else if (UnitIs(self, "WALK [INI]"))
    {
        Set(self, VAR(ai_active), 1);
        // The priestess casts on the move; the wizard only once roused.
        Set(self, VAR(can_attack), wizard ? 0 : 1);
        Set(self, VAR(can_chase), 1);
        CallScript(Script::scr_face_exe, self, other, {UnitRandomFacing(self, other)});
        Set(self, VAR(timer_ai), UnitRandomWhole(self, other, 1, 3) * 100);
        CallScript(Script::scr_anim_set, self, other, {"WALK"});
        Set(self, VAR(fsm_state), "WALK [EXE]");
    }
    else if (wizard && UnitIs(self, "RUN [INI]"))
    {
        Set(self, VAR(ai_active), 1);
        Set(self, VAR(can_attack), 1);
        // Cleared so that Decide does not keep starting the run afresh; the idle and walk entries
        // set it again.
        Set(self, VAR(can_chase), 0);
        Set(self, VAR(is_pissed), 1);
        Set(self, VAR(timer_ai), 0);
        Set(self, VAR(fsm_anim), "RUN [INI]");
        Set(self, VAR(fsm_state), "RUN [EXE]");
    }
    else if (UnitIs(self, "ATTACK [INI]"))
    {
        // Decide does nothing while this is 0, so neither the target nor the state is chosen anew
        // during a cast. The walk entry that follows the cast turns it back on.
        Set(self, VAR(ai_active), 0);
        Set(self, VAR(is_pissed), 1);
        const Value target = Get(self, VAR(my_target));
        if (UnitExists(self, other, target)) UnitFaceTowards(self, other, target, true);
        // This is not the pause between casts: Decide is off during the attack, and Attack writes
        // the real pause when the animation ends.
        Set(self, VAR(timer_attack), 14);
        Set(self, VAR(fsm_anim), "ATTACK [INI]");
        Set(self, VAR(fsm_state), "ATTACK [EXE]");
    }
    else if (UnitIs(self, "REARRANGE [INI]"))
    {
        Set(self, VAR(at_active), 0);
        CallScript(Script::scr_face_exe, self, other, {-GetReal(self, VAR(is_facing))});
        // The product of two draws: 4 and 5 give 20 steps of backing off.
        Set(self, VAR(timer_ai), UnitRandomWhole(self, other, 3, 5) * UnitRandomWhole(self, other, 4, 5));
        Set(self, VAR(fsm_anim), "REARRANGE [INI]");
        Set(self, VAR(fsm_state), "REARRANGE [EXE]");
    }
    else if (UnitIs(self, "EAT [INI]"))
        UnitEatenEntry(self, other);
    else if (UnitIs(self, "BEING HIT [INI]"))
        UnitBeingHitEntry(self, other);
    else if (UnitIs(self, "DIE [INI]"))
        UnitFadeOutEntry(self, other);
}

// Closes in on the target at six times the walking speed value. The spacing call at the end runs
// even when the target no longer exists.
static void Charge(CInstance* self, CInstance* other)
{
    const Value target = Get(self, VAR(my_target));
    if (UnitExists(self, other, target))
    {
        UnitFaceTowards(self, other, target);
        // Standing on the target it turns to a random side and backs off.
        if (Less(std::fabs(GetReal(self, VAR(x)) - GetOn(target, VAR(x)).Real()), GetGlobalReal(VAR(RULER_TINY))))
        {
            // The backing-off entry reverses this facing on the next step, which leaves the side
            // just as random. The move below still runs this step, with the facing drawn here.
            CallScript(Script::scr_face_exe, self, other, {UnitRandomFacing(self, other)});
            Set(self, VAR(fsm_state), "REARRANGE [INI]");
        }
        Set(self, VAR(image_speed), 20);
        // The sign of is_facing gives the direction: a speed of 0.5 facing -1 passes 0.5 * 6 * -1
        // = -3.
        CallScript(Script::scr_move_exe, self, other,
                   {"HORIZONTAL", GetReal(self, VAR(move_speed_x)) * 6 * GetReal(self, VAR(is_facing))});
    }
    UnitChargeSpacing(self, other);
}

static void Cast(CInstance*& self, CInstance*& other, CasterType type)
{
    // Read before any With, because inside its body self is the other instance and my_target would
    // be that instance's own.
    const Value target = Get(self, VAR(my_target));
    if (type == CasterType::Wizard)
    {
        // Half the height of the bounding box lifts the ice above the caster's y: a top of 60 and
        // a bottom of 100 give 20, so y 100 makes it at 80.
        const double half = (GetReal(self, VAR(bbox_bottom)) - GetReal(self, VAR(bbox_top))) * 0.5;
        const Value ice = Call(BUILTIN(instance_create), self, other,
                               {GetReal(self, VAR(x)), GetReal(self, VAR(y)) - half, Object::obj_magic_ice_001});
        With(ToIndex(ice.Real()), self, other, [&] { Set(self, VAR(my_target), target); });
        return;
    }
    // The old shield goes before a new one is raised.
    With(ToIndex(GetReal(self, VAR(my_shield))), self, other, [&] { Set(self, VAR(fsm_state), "DIE [INI]"); });
    // By now the old shield has been sent to its end; once the game is over none replaces it.
    if (GetGlobal(VAR(GAMEPLAY_GAMEOVER)).Truth()) return;
    const Value shield = Call(BUILTIN(instance_create), self, other,
                              {GetReal(self, VAR(x)), GetReal(self, VAR(y)), Object::obj_magic_shield_001});
    if (ToIndex(shield.Real()) < 0)
    {
        // No shield could be made (the error is reported): none stands, where -1 would name the priestess
        // herself, and nothing makes her safe from blows.
        Set(self, VAR(my_shield), -4);
        return;
    }
    Set(self, VAR(my_shield), shield);
    const Value caster = Get(self, VAR(id));
    With(ToIndex(shield.Real()), self, other, [&] { Set(self, VAR(my_parent), caster); });
    // Set only once the shield exists and knows its parent; the early returns above leave both
    // flags as they were.
    Set(self, VAR(is_invincible), 1);
    Set(self, VAR(is_in_magic_shield), 1);
}

// Waits out the wind-up, casts on its release, then stays in the state until the animation is
// done.
static void Attack(CInstance*& self, CInstance*& other, CasterType type)
{
    const UnitWindUp windUp = UnitWindUpStep(self);
    if (windUp == UnitWindUp::Counting) return;
    if (windUp == UnitWindUp::Release) Cast(self, other, type);
    if (!CallScript(Script::scr_is_animation_done, self, other).Truth()) return;
    // A wizard's draw of 40 gives 200 steps, a priestess's draw of 3 gives 300. Walking turns the
    // wizard's can_attack off, so his count resumes only after he charges again.
    Set(self, VAR(timer_attack),
        type == CasterType::Wizard ? UnitRandomWhole(self, other, 30, 60) * 5 : UnitRandomWhole(self, other, 2, 4) * 100);
    Set(self, VAR(fsm_anim), "IDLE [INI]");
    Set(self, VAR(fsm_state), "WALK [INI]");
}

static void PerStep(CInstance*& self, CInstance*& other, CasterType type)
{
    if (UnitIs(self, "IDLE [EXE]"))
        UnitIdleCountdown(self);
    else if (UnitIs(self, "WALK [EXE]"))
        CallScript(Script::scr_state_walk_exe, self, other);
    else if (type == CasterType::Wizard && UnitIs(self, "RUN [EXE]"))
        Charge(self, other);
    else if (UnitIs(self, "ATTACK [EXE]"))
        Attack(self, other, type);
    else if (UnitIs(self, "REARRANGE [EXE]"))
    {
        const double timer = GetReal(self, VAR(timer_ai));
        if (timer > 0)
        {
            Set(self, VAR(timer_ai), timer - 1);
            // Without a player the caster stands still, but the timer has already been lowered, so
            // the state still ends.
            if (UnitExists(self, other, GetGlobal(VAR(ID_PLAYER))))
            {
                Set(self, VAR(image_speed), 25);
                CallScript(Script::scr_move_exe, self, other,
                           {"HORIZONTAL", GetReal(self, VAR(move_speed_x)) * 10 * GetReal(self, VAR(is_facing))});
            }
        }
        else
            Set(self, VAR(fsm_state), "IDLE [INI]");
    }
    else if (UnitIs(self, "BEING HIT [EXE]"))
    {
        // Either caster backs off after every hit.
        if (UnitBeingHitRecovered(self, other) && !UnitIs(self, "DIE [INI]"))
            Set(self, VAR(fsm_state), "REARRANGE [INI]");
    }
    else if (UnitIs(self, "DIE [EXE]"))
    {
        // Taken off the count only when the dying script reports true, not on every step of the
        // state.
        if (CallScript(Script::scr_state_die_exe, self, other).Truth()) UnitCount(Row(type), -1);
    }
}

// The corners are room coordinates, and my_target is read at the call, so Decide must settle the
// target first.
static bool Near(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2)
{
    return CallScript(Script::scr_is_near, self, other, {Get(self, VAR(my_target)), x1, y1, x2, y2}).Truth();
}

// Whether another wizard of the room (or this one) is in its attack already.
static bool WizardAttacking(CInstance* self, CInstance* other)
{
    bool busy = false;
    // self is each wizard in turn here. One that chose to attack earlier in this frame still holds
    // "ATTACK [INI]", so the search is for the word alone.
    With(Object::obj_wizard_001, self, other, [&] { busy = busy || StateHolds(self, VAR(fsm_state), "ATTACK"); });
    return busy;
}

// Chooses a target, then perhaps a charge, then perhaps a cast. For a wizard the idle, walk and
// run entries set can_chase and can_attack to opposite values, so after any of them only one of
// the two is open to him.
static void Decide(CInstance*& self, CInstance*& other, CasterType type)
{
    if (ToIndex(GetReal(self, VAR(ai_active))) < 1 || Equal(GetReal(self, VAR(my_target)), -4)) return;
    const Value player = GetGlobal(VAR(ID_PLAYER));
    Set(self, VAR(my_target), player);
    // The player is the default and each object rolls in turn, so a later pick replaces an earlier
    // one: with both present and both rolls at 60, the egg's pick stands. The rolls repeat every
    // step, so the target can change between steps.
    for (const int32_t object : {Object::obj_baby_001, Object::obj_egg_001})
        if (UnitRandom(self, other, 100) <= 74 && UnitExists(self, other, object))
            Set(self, VAR(my_target), UnitNearestInView(self, other, object, player));
    // The rest of this step goes on with no target; from the next step the test at the top returns
    // until a target is set elsewhere.
    if (GetGlobal(VAR(GAMEPLAY_GAMEOVER_IDLE)).Truth()) Set(self, VAR(my_target), -4);

    const double x = GetReal(self, VAR(x));
    const double y = GetReal(self, VAR(y));
    const double small = GetGlobalReal(VAR(RULER_SMALL));
    const double large = GetGlobalReal(VAR(RULER_LARGE));
    if (type == CasterType::Wizard && UnitOn(self, VAR(can_chase)) && UnitRandom(self, other, 100) <= 24)
    {
        const double medium = GetGlobalReal(VAR(RULER_MEDIUM));
        // Once roused he charges at any distance. Otherwise the target must be in a box reaching
        // further up than down: with rulers 50, 100 and 200 at (500, 300), from (400, 100) to
        // (600, 350).
        if (ToIndex(GetReal(self, VAR(is_pissed))) >= 1 || Near(self, other, x - medium, y - large, x + medium, y + small))
            Set(self, VAR(fsm_state), "RUN [INI]");
    }

    if (!UnitOn(self, VAR(can_attack))) return;
    const double timer = GetReal(self, VAR(timer_attack));
    if (timer > 0)
    {
        // The step that brings the timer to 0 still returns, so the first roll comes one step
        // later.
        Set(self, VAR(timer_attack), timer - 1);
        return;
    }
    // A failed roll leaves the timer at 0, so the next step rolls again without a new pause.
    if (UnitRandom(self, other, 100) > 49) return;
    // Each side is drawn separately: with a large ruler of 200, draws of 260 and 210 at x 500 span
    // 240 to 710. The window's top is the room's, however low the caster stands.
    const double left = UnitRandomRange(self, other, large, 1.5 * large);
    const double right = UnitRandomRange(self, other, large, 1.5 * large);
    if (!Near(self, other, x - left, GetGlobalReal(VAR(ROOM_TOP)), x + right, y + small)) return;
    if (type == CasterType::Priestess)
    {
        if (!UnitExists(self, other, Get(self, VAR(my_shield)))) Set(self, VAR(fsm_state), "ATTACK [INI]");
        return;
    }
    // No more than four ice spells in the air, and one wizard casting at a time.
    Set(self, VAR(fsm_state_next), "ATTACK [INI]");
    if (Greater(Call(BUILTIN(instance_number), self, other, {Object::obj_magic_ice_001}).Real(), 3))
        Set(self, VAR(fsm_state_next), "");
    if (WizardAttacking(self, other)) Set(self, VAR(fsm_state_next), "");
    // The choice waits in fsm_state_next so that either test can withdraw it, leaving the current
    // state untouched.
    if (!StateIs(self, VAR(fsm_state_next), "")) Set(self, VAR(fsm_state), Get(self, VAR(fsm_state_next)));
}

void CasterCreate(CInstance*& self, CInstance*& other)
{
    Call(BUILTIN(event_inherited), self, other);
    CallScript(Script::scr_components_init, self, other);
    // The set-up itself waits for the first step that runs Entry.
    Set(self, VAR(fsm_state), "SPAWN [INI]");
    Set(self, VAR(is_from_barracks), 0);
}

void CasterDestroy(CInstance*& self, CInstance*& other) { UnitDeleteEffects(self, other, kCasterEffects); }

// The skeleton and the offscreen tail run even while gameplay is paused; states, timers and motion
// stand still. Decide follows PerStep, so a state it picks overrides one that PerStep has just
// set.
void CasterStep(CInstance*& self, CInstance*& other, CasterType type)
{
    UnitSkeleton(self, other,
                 {Sprite::spr_knight_001_100, Sprite::spr_knight_001_50,
                  type == CasterType::Wizard ? Sprite::spr_wizard_25 : Sprite::spr_priestess_25,
                  Sprite::spr_knight_001_15});
    if (!GetGlobal(VAR(PAUSE_GAMEPLAY)).Truth())
    {
        if (type == CasterType::Wizard) UnitCull(self, other, Row(type));
        Entry(self, other, type);
        PerStep(self, other, type);
        UnitAnimations(self, other,
                       {{"IDLE [INI]", "idle_001"},
                        {"WALK [INI]", "walk_001"},
                        {"RUN [INI]", "run_001"},
                        {"ATTACK [INI]", "attack_001"},
                        {"BEING HIT [INI]", "idle_001"},
                        {"DIE [INI]", "idle_001"}});
        Decide(self, other, type);
        UnitBodyEffects(self, other);
        UnitMotion(self, other);
    }
    UnitOffscreenTail(self, other, kCasterEffects);
}

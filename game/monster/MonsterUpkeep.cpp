// The monster's bookkeeping after its actions: the damage a fast dash deals on contact, game over and the
// ending, the hit timers, gravity, the rampage flags, the power-up timers, and the particle region.
#include "game/monster/Monster.h"

#include <algorithm>
#include <cmath>

using namespace Game;

// Settles what a step leaves behind: contact damage, hit recovery, gravity, rampage state,
// power-up time and the particle region. MonsterDashContact renews its attack while a dash outruns
// walking speed near the ground and resets it otherwise, but returns without a reset during a
// rage, whose wave uses the same attack script. MonsterUpkeep chooses between game over and the
// hit timers, then stores the vertical speed, applies gravity and publishes the rampage in a
// global that the jump and the dash damage read.
void MonsterDashContact(CInstance*& self, CInstance*& other)
{
    if (MonsterHolds(self, VAR(fsm_attack), "RAGE") ||
        Less(MonsterReal(self, VAR(y)) + GetGlobalReal(VAR(RULER_COLLISION)), GetGlobalReal(VAR(ROOM_GROUND))))
        return;
    const double hspeed = MonsterReal(self, VAR(num_hspeed));
    if (!MonsterHolds(self, VAR(fsm_attack), "EAT") && IntegerPartOn(Get(self, VAR(is_dashing))) &&
        Greater(std::fabs(hspeed), MonsterReal(self, VAR(move_speed_x))))
    {
        Set(self, VAR(dash_damage), MonsterGlobalOn(VAR(GAMEPLAY_IS_RAMPAGING)) ? 25 : 5);
        // Mirrors the box to the side of travel: with RULER_SMALL at 100 it spans 25 to 100 ahead.
        // Moving left, the first x passed is therefore the greater one.
        const double side = hspeed > 0 ? 1 : -1;
        const double x = MonsterReal(self, VAR(x));
        const double y = MonsterReal(self, VAR(y));
        const double small = GetGlobalReal(VAR(RULER_SMALL));
        CallScript(Script::scr_attack_exe, self, other,
                   {x + small * 0.25 * side, y - small, x + small * side, y + GetGlobalReal(VAR(RULER_TINY)) * 0.01,
                    Object::obj_playerCanHit, Get(self, VAR(dash_damage)), "BEING HIT", "PHYSICAL"});
    }
    else
        MonsterAttackReset(self, other);
}

static void GameOver(CInstance*& self, CInstance*& other)
{
    // Set ahead of the branch, so the monster cannot be hurt in the ending either; there it stays
    // visible and the babies are spared the drain.
    Set(self, VAR(is_invincible), 1);
    if (MonsterGlobalOn(VAR(GAMEPLAY_ENDING)))
    {
        Set(self, VAR(visible), 1);
        return;
    }
    Set(self, VAR(visible), 0);
    MonsterDrainBabies(self, other);
}

void MonsterDrainBabies(CInstance*& self, CInstance*& other)
{
    // The babies weaken with their parent gone, one point a step.
    With(Object::obj_baby_001, self, other, [&] {
        // A baby that has not run its spawn step is passed over until it has.
        if (!Get(self, VAR(has_spawned)).Truth()) return;
        const double health = GetReal(self, VAR(num_health)) - 1;
        Set(self, VAR(num_health), health);
        if (!Greater(health, 0))
        {
            Set(self, VAR(num_health), 0);
            // A baby already dying fades out once: sent into its death again, it would start its fade over
            // every step and never be gone.
            if (!StateHolds(self, VAR(fsm_state), "DIE")) Set(self, VAR(fsm_state), "DIE [INI]");
        }
    });
}

void MonsterHitTimers(CInstance* self)
{
    double timer = MonsterReal(self, VAR(timer_is_hit));
    // Recovers half a percent of the gap per step: at 800 of 1000 the timer gains 1. A hit for 5
    // then takes off 15.
    timer += (MonsterReal(self, VAR(timer_is_hit_max)) - timer) * 0.005;
    if (MonsterOn(self, VAR(is_hit))) timer -= MonsterReal(self, VAR(num_damage_taken)) * 3;
    Set(self, VAR(timer_is_hit), timer);
    // Cleared once they have been used, so a hit is charged in a single step.
    Set(self, VAR(is_hit), 0);
    Set(self, VAR(is_taking_physical), 0);
    Set(self, VAR(is_taking_fire), 0);
}

void MonsterRampageFlags(CInstance* self)
{
    if (MonsterOn(self, VAR(is_rampaging)))
    {
        SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 1);
        if (!MonsterOn(self, VAR(first_rampage_start))) Set(self, VAR(first_rampage_start), 1);
        // Goes down only when a rampaging monster is off the ground, and comes back up below only
        // on the ground after the rampage is over.
        if (!MonsterOn(self, VAR(is_touching_ground))) Set(self, VAR(has_touched_ground_since_rampage), 0);
        return;
    }
    SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 0);
    // Needs a recorded start, or the end would be marked before any rampage had taken place. The
    // tutorial falls silent once this flag is up.
    if (IntegerPartOn(Get(self, VAR(first_rampage_start))) && !MonsterOn(self, VAR(first_rampage_end)))
        Set(self, VAR(first_rampage_end), 1);
    if (MonsterOn(self, VAR(is_touching_ground))) Set(self, VAR(has_touched_ground_since_rampage), 1);
}

void MonsterUpkeep(CInstance*& self, CInstance*& other)
{
    if (MonsterGlobalOn(VAR(GAMEPLAY_GAMEOVER)))
        GameOver(self, other);
    else
        MonsterHitTimers(self);
    // Taken before gravity runs, which may alter num_vspeed; MonsterLanding reads this value as
    // the speed of the fall.
    Set(self, VAR(num_attack_mod), Get(self, VAR(num_vspeed)));
    const double gravity = MonsterReal(self, VAR(num_gravity_mod));
    // The jump power-up halves gravity: 1 becomes 0.5.
    CallScript(Script::scr_gravity_exe, self, other,
               {MonsterOn(self, VAR(timer_unlimited_jump)) ? gravity * 0.5 : gravity});
    MonsterRampageFlags(self);
}

void MonsterPowerUps(CInstance*& self, CInstance*& other)
{
    for (const VariableSlotRecord* timer :
         {&VAR(timer_unlimited_dash), &VAR(timer_unlimited_jump), &VAR(timer_unlimited_attack_fire)})
    {
        const double left = MonsterReal(self, *timer);
        // Whole counts stop at zero, which the other code reads as the power-up being over.
        if (Greater(left, 0)) Set(self, *timer, left - 1);
    }
    CallScript(Script::scr_speed_mod_exe, self, other);
}

void MonsterTail(CInstance*& self, CInstance*& other)
{
    CInstance* monster = self;
    With(Object::obj_camera_target_001, self, other,
         [&]
         {
             const bool gliding = StateHolds(self, VAR(fsm_state), "MOVE TO TARGET");
             const Value system = Get(monster, VAR(part_fennQuill));
             // The particle system may be gone, and its emitter must not be addressed then.
             if (!Call(BUILTIN(part_system_exists), monster, other, {system}).Truth()) return;
             const double left = GetGlobalReal(VAR(ROOM_LEFT)), right = GetGlobalReal(VAR(ROOM_RIGHT));
             const double top = GetGlobalReal(VAR(ROOM_TOP)), ground = GetGlobalReal(VAR(ROOM_GROUND));
             const Value emitter = Get(monster, VAR(part_fennQuill_emitter1));
             if (gliding)
             {
                 // The whole stage the camera may cross, with a margin.
                 const double medium = GetGlobalReal(VAR(RULER_MEDIUM));
                 // Smaller values lie higher: with ROOM_TOP at 0, STAGE_TOP at -500 and a margin
                 // of 200, the region starts at -700.
                 const double highest = std::min(top - medium, GetGlobalReal(VAR(STAGE_TOP)) - medium);
                 Call(BUILTIN(part_emitter_region), monster, other,
                      {system, emitter, left - medium, right + medium, highest, ground, 0, 0});
             }
             else
                 Call(BUILTIN(part_emitter_region), monster, other,
                      {system, emitter, left, right + GetGlobalReal(VAR(ROOM_WIDTH)) * 0.5, top, ground, 0, 0});
         });
}

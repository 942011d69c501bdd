// The monster's main state: the spawn, which sets up every component, and walking, where turning, the
// eased horizontal speed, the wall bounce and the double tap for a dash happen.
#include "game/monster/Monster.h"

#include <cmath>

using namespace Game;

// Sets the monster up and moves it along the ground, driven by fsm_state. MonsterGroundState turns
// the spawn and the idle or walk entries into "WALK [EXE]" and runs the walk step in the same
// call. There MonsterSteer picks a target speed from the held keys, num_hspeed eases towards it,
// MonsterWallBounce may reverse it, and the result is handed to the move script.
// MonsterDashRequest watches for a double tap and merely requests the dash through fsm_attack; it
// shares timer_input_dash with MonsterSteer and the take-off, which close the window.
void MonsterSpawnComponents(CInstance* self, CInstance* other)
{
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    CallScript(Script::scr_level_init, self, other, {1, 0, 10});
    CallScript(Script::scr_move_init, self, other, {1, 0.05 * tiny, 0.15 * tiny, 1, 0.05 * tiny, 0.15 * tiny});
    CallScript(Script::scr_rotate_init, self, other, {1, 0, 0});
    CallScript(Script::scr_shake_init, self, other, {1});
    CallScript(Script::scr_speed_mod_init, self, other, {1, 10});
    CallScript(Script::scr_spawn_gibs_init, self, other, {1});
    CallScript(Script::scr_visible_init, self, other, {1});
    CallScript(Script::scr_face_init, self, other, {1, 1});
    CallScript(Script::scr_gravity_init, self, other,
               {1, GetGlobal(VAR(GAMEPLAY_GRAVITY)), 0, 0, GetGlobal(VAR(RULER_SMALL)), 0});
    // The speeds are fractions of RULER_TINY and scale with it: at 40 these two are 4 and 30, and
    // those given to scr_move_init are 2 and 6.
    CallScript(Script::scr_jump_init, self, other, {1, 0.1 * tiny, 0.75 * tiny});
    CallScript(Script::scr_collide_init, self, other, {1, 1, 1, 1});
    CallScript(Script::scr_attack_init, self, other, {1, 1, 2});
    CallScript(Script::scr_health_init, self, other, {1, 0, 1000});
    CallScript(Script::scr_weakness_init, self, other, {0, 1, 1});
}

void MonsterQuietParticles(CInstance* self, CInstance* other)
{
    const Value system = Get(self, VAR(part_fennQuill));
    if (!Call(BUILTIN(part_system_exists), self, other, {system}).Truth()) return;
    Call(BUILTIN(part_system_automatic_update), self, other, {system, 1});
    const Value emitter = Get(self, VAR(part_fennQuill_emitter1));
    // The same region MonsterTail restores whenever the camera target is not gliding; a change to
    // one belongs in the other.
    Call(BUILTIN(part_emitter_region), self, other,
         {system, emitter, GetGlobal(VAR(ROOM_LEFT)), GetGlobalReal(VAR(ROOM_RIGHT)) + GetGlobalReal(VAR(ROOM_WIDTH)) * 0.5,
          GetGlobal(VAR(ROOM_TOP)), GetGlobal(VAR(ROOM_GROUND)), 0, 0});
    // A stream of 0 particles per step leaves the emitter set up but silent.
    Call(BUILTIN(part_emitter_stream), self, other, {system, emitter, Get(self, VAR(part_fennQuill_particle1)), 0});
}

void MonsterSpawn(CInstance*& self, CInstance*& other)
{
    // The components come first, because the values below are meant to stand over whatever those
    // scripts set, and timer_is_hit_max is read further down.
    MonsterSpawnComponents(self, other);
    Set(self, VAR(has_spawned), 1);
    Set(self, VAR(num_health_cost_jump), 1);
    Set(self, VAR(num_health_cost_dash), 2);
    Set(self, VAR(num_health_cost_attack_fire), 50);
    // The double-tap window in steps, which MonsterDashRequest copies into timer_input_dash at a
    // first tap.
    Set(self, VAR(timer_input_dash_init), 20);
    Set(self, VAR(timer_input_dash), 0);
    Set(self, VAR(timer_dash), 0);
    Set(self, VAR(is_dashing), 0);
    Set(self, VAR(timer_max_init), 1000);
    Set(self, VAR(timer_max), 0);
    Set(self, VAR(is_flashing), 0);
    Set(self, VAR(timer_is_flashing), 2);
    Set(self, VAR(draw_flashing), 0);
    Set(self, VAR(is_rampaging), 0);
    Set(self, VAR(timer_is_being_hit), 0);
    Set(self, VAR(timer_is_hit_meter), 0);
    Set(self, VAR(timer_is_critical), 20);
    Set(self, VAR(timer_is_hit), Get(self, VAR(timer_is_hit_max)));
    Set(self, VAR(timer_num_critical), 100);
    Set(self, VAR(num_critical), 4);
    Set(self, VAR(num_vspeed), 0);
    Set(self, VAR(num_hspeed), 0);
    Set(self, VAR(num_hspeed_target), 0);
    Set(self, VAR(num_hspeed_mod_init), 0.1);
    // Copied from the line above, so the two have to stay in this order.
    Set(self, VAR(num_hspeed_mod), Get(self, VAR(num_hspeed_mod_init)));
    Set(self, VAR(has_touched_ground_since_rampage), 1);
    Set(self, VAR(GAMEPLAY_SCORE_last_egg), 0);
    Set(self, VAR(GAMEPLAY_SCORE_next_egg), 200);
    Set(self, VAR(GAMEPLAY_SCORE_next_egg_mod), 4);
    Set(self, VAR(timer_unlimited_dash), 0);
    Set(self, VAR(timer_unlimited_jump), 0);
    Set(self, VAR(timer_unlimited_attack_fire), 0);
    Set(self, VAR(fsm_anim), "IDLE [INI]");
    Set(self, VAR(fsm_action), "IDLE [INI]");
    Set(self, VAR(fsm_attack), "IDLE [INI]");

    MonsterQuietParticles(self, other);
    Set(self, VAR(timer_show_controls), 100);
    // Goes straight to the running state, so MonsterGroundState takes the first walk step in the
    // same call as the spawn.
    Set(self, VAR(fsm_state), "WALK [EXE]");
}

// One direction held: turning about stops the drive and closes the double-tap window; the turn waits for
// a bite, and a fire breath allows it only early in its animation; neither, nor a dash, lets the monster be
// driven.
void MonsterSteer(CInstance*& self, CInstance*& other, double direction, bool otherHeld)
{
    // is_facing is compared with the opposite direction, so this applies only while the monster
    // looks the other way. Zeroing the target also lets the last test in this method pass once the
    // turn is made.
    if (Equal(MonsterReal(self, VAR(is_facing)), -direction))
    {
        Set(self, VAR(num_hspeed_target), 0);
        Set(self, VAR(timer_input_dash), 0);
    }
    const bool eating = MonsterHolds(self, VAR(fsm_attack), "EAT");
    const bool attacking = MonsterHolds(self, VAR(fsm_attack), "ATTACK");
    // With both directions held the monster does not turn, or it would flip back and forth within
    // a single step.
    if (!otherHeld && Equal(MonsterReal(self, VAR(is_facing)), -direction) && !eating &&
        (!attacking || Less(MonsterReal(self, VAR(image_index)), 50)))
        CallScript(Script::scr_face_exe, self, other, {direction});
    // A dash drives itself: turning about zeroed its target, which ends it, where driving the new way would keep
    // it going backwards at a walk, paid for every step.
    const bool dashing = MonsterHolds(self, VAR(fsm_attack), "DASH");
    const double speed = MonsterReal(self, VAR(move_speed_x));
    // Drives only a target slower than walking pace, so a faster one already set is not cut down
    // to a walk.
    if (!eating && !attacking && !dashing && Less(std::fabs(MonsterReal(self, VAR(num_hspeed_target))), speed))
        Set(self, VAR(num_hspeed_target), direction * speed);
}

static void MonsterWalkStep(CInstance*& self, CInstance*& other)
{
    const bool left = MonsterGlobalOn(VAR(INPUT_LEFT_HELD));
    const bool right = MonsterGlobalOn(VAR(INPUT_RIGHT_HELD));
    if (left) MonsterSteer(self, other, -1, right);
    if (right) MonsterSteer(self, other, 1, left);
    // Covers both no key and both keys: whatever target the two calls above left is dropped, and
    // the monster eases to a stop.
    if (left == right) Set(self, VAR(num_hspeed_target), 0);

    // The walking animation must not replace a bite, dash or breath still being shown, nor appear
    // while the monster is rising or off the ground.
    if (MonsterOn(self, VAR(is_touching_ground)) && !Less(MonsterReal(self, VAR(num_vspeed)), 0) &&
        !MonsterHolds(self, VAR(fsm_anim), "EAT") && !MonsterHolds(self, VAR(fsm_anim), "DASH") &&
        !MonsterHolds(self, VAR(fsm_anim), "ATTACK"))
        CallScript(Script::scr_anim_set, self, other, {!left && !right ? "IDLE" : "WALK"});

    const double target = MonsterReal(self, VAR(num_hspeed_target));
    double speed = MonsterReal(self, VAR(num_hspeed));
    // Closes a fixed share of the gap per step: with 0.1, a target of 6 and a standing start, the
    // speed goes 0.6, then 1.14.
    speed += (target - speed) * MonsterReal(self, VAR(num_hspeed_mod));
    // Easing alone would approach zero without reaching it, so a remainder under 0.1 is dropped
    // once nothing drives the monster.
    if (Less(std::fabs(speed), 0.1) && Equal(target, 0)) speed = 0;
    // Stored before the bounce, which reads and reverses num_hspeed on the monster; the move below
    // reads it back for that reason.
    Set(self, VAR(num_hspeed), speed);
    MonsterWallBounce(self, other);
    CallScript(Script::scr_move_exe, self, other, {"HORIZONTAL", Get(self, VAR(num_hspeed))});
}

void MonsterWallBounce(CInstance*& self, CInstance*& other)
{
    // Each standing wall met below its top sends the monster back; two walls at once cancel out.
    CInstance* monster = self;
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    With(Object::obj_wall_001, self, other, [&] {
        // Read afresh for each wall, so a second wall reverses what the first one did.
        const double hspeed = GetReal(monster, VAR(num_hspeed));
        // Looks at where the step would end, so the speed is reversed before the move: from 79 at
        // speed 3 this is 82, and a wall at 120 is 38 away, within a RULER_TINY of 40.
        const double ahead = std::nearbyint(GetReal(monster, VAR(x)) + hspeed);
        if (Less(std::fabs(ahead - GetReal(self, VAR(x))), tiny) &&
            Greater(GetReal(monster, VAR(y)), GetReal(self, VAR(bbox_top))) && !StateHolds(self, VAR(fsm_state), "DIE"))
            Set(monster, VAR(num_hspeed), -hspeed);
    });
}

void MonsterGroundState(CInstance*& self, CInstance*& other)
{
    if (MonsterIs(self, VAR(fsm_state), "SPAWN [INI]"))
        MonsterSpawn(self, other);
    else if (MonsterIs(self, VAR(fsm_state), "IDLE [INI]") || MonsterIs(self, VAR(fsm_state), "WALK [INI]"))
        Set(self, VAR(fsm_state), "WALK [EXE]");
    // Not an else, so an entry handled above walks at once. During a rage the state is "NONE", and
    // neither steering nor easing takes place.
    if (MonsterIs(self, VAR(fsm_state), "WALK [EXE]")) MonsterWalkStep(self, other);
}

void MonsterDashRequest(CInstance*& self, CInstance*&)
{
    // A first tap sets 20 and each later call takes off 1 before testing, so a second tap counts
    // up to 19 calls later; on the 20th it opens a new window instead.
    double window = MonsterReal(self, VAR(timer_input_dash));
    if (Greater(window, 0))
    {
        window -= 1;
        Set(self, VAR(timer_input_dash), window);
    }
    const bool left = MonsterGlobalOn(VAR(INPUT_LEFT_PRESSED));
    const bool right = MonsterGlobalOn(VAR(INPUT_RIGHT_PRESSED));
    // The window has already been counted down by here, so time in the air uses it up although
    // taps there are ignored.
    if (!(left || right) || !Equal(MonsterReal(self, VAR(y)), GetGlobalReal(VAR(ROOM_GROUND)))) return;
    if (Greater(window, 0))
    {
        const double facing = MonsterReal(self, VAR(is_facing));
        // Both taps must agree with the facing: a tap the other way requests nothing, and
        // MonsterSteer closes the window when it sees that direction held.
        if (((Equal(facing, -1) && left) || (Equal(facing, 1) && right)) &&
            !MonsterHolds(self, VAR(fsm_attack), "RAGE"))
            Set(self, VAR(fsm_attack), "DASH [INI]");
    }
    else
        Set(self, VAR(timer_input_dash), Get(self, VAR(timer_input_dash_init)));
}

// The baby monster's main state: its spawn, the calm idle and walk in which it waits and chooses, the dash
// that rams, the jump that stomps, a hit, and its death.
#include "game/monster/Baby.h"

#include <algorithm>
#include <cmath>

using namespace Game;

// Callers treat a negative result as no instance at all, so test it, as MonsterExists does, before
// reading anything through it.
static int32_t Monster()
{
    return BabyTarget(GetGlobal(VAR(ID_PLAYER)));
}

// The sign is tested first, so a negative id never gets as far as instance_exists.
static bool MonsterExists(CInstance* self, CInstance* other)
{
    const int32_t monster = Monster();
    return monster >= 0 && Call(BUILTIN(instance_exists), self, other, {monster}).Truth();
}

// With makes self the target while the block runs, which is why the baby is captured beforehand
// and passed back as the script's self. A baby at x 300 with its target at 200 gets side -1; the
// reverse gives 1, and so does an equal x.
void BabyFace(CInstance*& self, CInstance*& other, const Value& target)
{
    CInstance* baby = self;
    With(BabyTarget(target), self, other, [&] {
        const double side = Greater(GetReal(baby, VAR(x)), GetReal(self, VAR(x))) ? -1 : 1;
        CallScript(Script::scr_face_exe, baby, self, {side});
    });
}

static void FaceMonster(CInstance*& self, CInstance*& other)
{
    if (MonsterExists(self, other)) BabyFace(self, other, Monster());
}

// irandom(100) yields 0 to 100 inclusive, so only a draw of 100 skips the turn: one chance in 101.
static void AlmostSurelyFaceMonster(CInstance*& self, CInstance*& other)
{
    if (!Greater(Call(BUILTIN(irandom), self, other, {100}).Real(), 99)) FaceMonster(self, other);
}

// irandom(1) is 0 or 1, which 2 * n - 1 maps to -1 or 1, so the side is never 0.
static void RandomSide(CInstance* self, CInstance* other)
{
    CallScript(Script::scr_face_exe, self, other, {2 * Call(BUILTIN(irandom), self, other, {1}).Real() - 1});
}

// A my_target of -4 means no instance, and the baby then keeps the side it already has.
static void FaceTarget(CInstance*& self, CInstance*& other)
{
    const Value target = Get(self, VAR(my_target));
    if (!Equal(target.Real(), -4)) BabyFace(self, other, target);
}

// The existence test has to come first, because the flag is read from the monster's own instance.
// With no monster the answer is false.
static bool Rampaging(CInstance* self, CInstance* other)
{
    return MonsterExists(self, other) && GetOn(Monster(), VAR(is_rampaging)).Truth();
}

// Every standing wall just ahead, met below its top, turns the speed about.
static void WallBounce(CInstance*& self, CInstance*& other)
{
    // Inside the block self is the wall, so the baby has to be held separately.
    CInstance* baby = self;
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    With(Object::obj_wall_001, self, other, [&] {
        // The speed is read anew for each wall, so once one wall has turned it, the next is tested
        // against the reversed speed.
        const double hspeed = GetReal(baby, VAR(num_hspeed));
        // The test uses the rounded x of the coming step, not the present one. Since y grows
        // downwards, a y greater than bbox_top means the baby is below the wall's top; above it,
        // it passes over. A wall in a DIE state no longer blocks.
        if (Less(std::fabs(std::nearbyint(GetReal(baby, VAR(x)) + hspeed) - GetReal(self, VAR(x))), tiny) &&
            Greater(GetReal(baby, VAR(y)), GetReal(self, VAR(bbox_top))) && !StateHolds(self, VAR(fsm_state), "DIE"))
            Set(baby, VAR(num_hspeed), -hspeed);
    });
}

// Opens again what the dash, jump and hit entries close. Those states end through IDLE [INI],
// whose entry calls this, so an exit that bypassed it would leave the baby unable to dash or jump.
// The fire permission is not touched here.
static void Calm(CInstance* self, CInstance* other)
{
    Set(self, VAR(ai_active), 1);
    Set(self, VAR(can_walk), 1);
    Set(self, VAR(can_jump), 1);
    Set(self, VAR(can_dash), 1);
}

// Gives 25, 50 or 75, which Idle and Walk count down by one per call.
static double AiTime(CInstance* self, CInstance* other)
{
    return 25 * Call(BUILTIN(irandom_range), self, other, {1, 3}).Real();
}

// Goes straight to IDLE [EXE], so IdleEntry does not run for a new baby. That is why the
// permissions and the timer are set here directly.
static void Spawn(CInstance*& self, CInstance*& other)
{
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    CallScript(Script::scr_visible_init, self, other, {1});
    CallScript(Script::scr_speed_mod_init, self, other, {1, 10});
    CallScript(Script::scr_move_init, self, other, {1, 0.0075 * tiny, 0.05 * tiny, 0, 0, 0});
    // Drawn once per baby, so babies differ in pace. Walk later multiplies it by the facing to get
    // a signed speed.
    Set(self, VAR(move_speed_x),
        Call(BUILTIN(random_range), self, other, {Get(self, VAR(move_speed_x_min)), Get(self, VAR(move_speed_x_max))}));
    CallScript(Script::scr_face_init, self, other, {1, 1});
    FaceMonster(self, other);
    CallScript(Script::scr_gravity_init, self, other,
               {1, GetGlobal(VAR(GAMEPLAY_GRAVITY)), 0, 0, GetGlobal(VAR(RULER_MEDIUM)), 0});
    CallScript(Script::scr_collide_init, self, other, {1, 1, 1, 1});
    // JumpEntry launches at ten times this value, so a baby that keeps it leaves the ground at one
    // RULER_TINY per step, before any rampage factor.
    Set(self, VAR(num_jump_speed), tiny * 0.1);
    CallScript(Script::scr_shake_init, self, other, {1});
    CallScript(Script::scr_spawn_gibs_init, self, other, {1});
    CallScript(Script::scr_health_init, self, other, {1, 500, 500});
    CallScript(Script::scr_weakness_init, self, other, {0, 1, 1});
    CallScript(Script::scr_attack_init, self, other, {1, 1, 2});
    CallScript(Script::scr_ai_init, self, other, {1});
    Set(self, VAR(can_walk), 1);
    Set(self, VAR(can_jump), 1);
    Set(self, VAR(can_dash), 1);
    Set(self, VAR(can_attack_fire), 1);
    // With no wait left, the first call of Idle chooses at once.
    Set(self, VAR(timer_ai), 0);
    // As long as this stays -4, Idle never chooses the fire breath and FaceTarget leaves the
    // facing alone.
    Set(self, VAR(my_target), -4);
    const int32_t kinds[] = {Object::obj_playerCanHit, Object::obj_archer_001, Object::obj_knight_001,
                             Object::obj_catapult_001, Object::obj_turret_001};
    // The index is the rank: obj_playerCanHit goes to slot 0 and obj_turret_001 to slot 4. The
    // bound has to match the length of kinds.
    for (int32_t i = 0; i < 5; ++i)
        SetAt(self, VAR(attack_priority), i, kinds[i]);
    Set(self, VAR(timer_invincible), 50);
    // A running count shared through a global, raised once per baby because Spawn leaves SPAWN
    // [INI] behind.
    SetGlobal(VAR(GAMEPLAY_NUM_EGGS), GetGlobalReal(VAR(GAMEPLAY_NUM_EGGS)) + 1);
    Set(self, VAR(has_spawned), 1);
    Set(self, VAR(fsm_anim), "IDLE [INI]");
    Set(self, VAR(fsm_attack), "IDLE [INI]");
    Set(self, VAR(fsm_state), "IDLE [EXE]");
}

static void IdleEntry(CInstance*& self, CInstance*& other)
{
    // A landing or a hit that comes in the middle of a breath leaves it its animation, which it waits on for its
    // fireball, and its hold on the decisions; the breath asks for the idle animation itself when it ends.
    const bool breathing = BabyHolds(self, VAR(fsm_attack), "ATTACK FIRE");
    Calm(self, other);
    // Has to come after Calm, which has just set the flag to 1.
    if (breathing) Set(self, VAR(ai_active), 0);
    Set(self, VAR(timer_ai), AiTime(self, other));
    FaceTarget(self, other);
    if (!breathing) CallScript(Script::scr_anim_set, self, other, {"IDLE"});
    Set(self, VAR(fsm_state), "IDLE [EXE]");
}

// Counts the wait down, then lets a single draw from 0 to 100 pick the next action. The baby stays
// idle when the draw is too high or the permissions are closed.
static void Idle(CInstance*& self, CInstance*& other)
{
    const double wait = BabyReal(self, VAR(timer_ai));
    if (Greater(wait, 0))
    {
        Set(self, VAR(timer_ai), wait - 1);
        return;
    }
    // Drawn before the choice, so that a round which picks nothing waits again instead of choosing
    // on every call.
    Set(self, VAR(timer_ai), AiTime(self, other));
    const double draw = Call(BUILTIN(irandom), self, other, {100}).Real();
    Set(self, VAR(which_action), draw);
    // With a target and fire allowed, every draw below 50 goes to the breath, and the test below
    // then returns. Only draws from 50 to 79 are left for walking, and none for a dash or a jump.
    if (!Equal(BabyReal(self, VAR(my_target)), -4) && Less(draw, 50) && BabyOn(self, VAR(can_attack_fire)))
        Set(self, VAR(fsm_attack), "ATTACK FIRE [INI]");
    // Also keeps the baby in place while an earlier breath is still running.
    if (!BabyHolds(self, VAR(fsm_attack), "IDLE")) return;
    // The ranges overlap and the last assignment wins, so the order of these three lines matters.
    // With everything allowed, a draw of 60 walks, 15 is first set to walk and then to dash, and 5
    // ends as a jump. If the jump is closed, 5 falls back to the dash.
    if (Less(draw, 80) && BabyOn(self, VAR(can_walk))) Set(self, VAR(fsm_state), "WALK [INI]");
    if (Less(draw, 20) && BabyOn(self, VAR(can_dash))) Set(self, VAR(fsm_state), "DASH [INI]");
    if (Less(draw, 10) && BabyOn(self, VAR(can_jump))) Set(self, VAR(fsm_state), "JUMP [INI]");
}

static void WalkEntry(CInstance*& self, CInstance*& other)
{
    Calm(self, other);
    // The random side only counts when the next call does not turn the baby, which is when no
    // monster exists or in the one case out of 101.
    RandomSide(self, other);
    AlmostSurelyFaceMonster(self, other);
    Set(self, VAR(timer_ai), AiTime(self, other));
    CallScript(Script::scr_anim_set, self, other, {"WALK"});
    Set(self, VAR(fsm_state), "WALK [EXE]");
}

static void Walk(CInstance*& self, CInstance*& other)
{
    const double left = BabyReal(self, VAR(timer_ai));
    // The call that finds the timer at zero does not move. A timer of 25 therefore gives 25 moving
    // calls, and the 26th asks for idle.
    if (!Greater(left, 0))
    {
        Set(self, VAR(fsm_state), "IDLE [INI]");
        return;
    }
    Set(self, VAR(timer_ai), left - 1);
    // Walking goes by the facing, so a wall only flips a speed the walk does not use.
    WallBounce(self, other);
    CallScript(Script::scr_move_exe, self, other,
               {"HORIZONTAL", BabyReal(self, VAR(is_facing)) * BabyReal(self, VAR(move_speed_x))});
}

// Speed and length are drawn separately: 0.1, 0.2 or 0.3 of RULER_TINY per step, for 6, 12 or 18
// calls. During a rampage the speed doubles and the length becomes 30, 60 or 90.
static void DashEntry(CInstance*& self, CInstance*& other)
{
    Set(self, VAR(ai_active), 0);
    Set(self, VAR(can_dash), 0);
    // Has to come before the speed is computed, which takes its sign from is_facing.
    AlmostSurelyFaceMonster(self, other);
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    double hspeed = Call(BUILTIN(irandom_range), self, other, {1, 3}).Real() * tiny * 0.1 * BabyReal(self, VAR(is_facing));
    double timer = 6 * Call(BUILTIN(irandom_range), self, other, {1, 3}).Real();
    if (Rampaging(self, other))
    {
        hspeed *= 2;
        timer *= 5;
    }
    Set(self, VAR(num_hspeed), hspeed);
    Set(self, VAR(timer_dash), timer);
    Set(self, VAR(fsm_anim), "DASH [INI]");
    Set(self, VAR(fsm_state), "DASH [EXE]");
}

// Strikes on each call while the timer runs, then coasts, losing a tenth of the speed per call.
// The end is decided by speed and not by the timer: a speed of 10 drops below 5 on the 7th
// coasting call and below 1 on the 22nd.
static void Dash(CInstance*& self, CInstance*& other)
{
    const double left = BabyReal(self, VAR(timer_dash));
    if (Greater(left, 0))
    {
        Set(self, VAR(timer_dash), left - 1);
        const double hspeed = BabyReal(self, VAR(num_hspeed));
        // Taken from the speed and not from the facing, so after a wall has turned the dash the
        // strike reaches the way the baby now moves.
        const double d = hspeed > 0 ? 1 : hspeed < 0 ? -1 : 0;
        const double small = GetGlobalReal(VAR(RULER_SMALL));
        const double scale = BabyReal(self, VAR(my_scale_mod));
        const double x = BabyReal(self, VAR(x));
        const double y = BabyReal(self, VAR(y));
        // The box starts a quarter of the reach ahead of the baby. With RULER_SMALL at 200, scale
        // 1 and a dash to the left, it runs from x - 50 to x - 200, so its first x is the larger
        // one.
        CallScript(Script::scr_attack_exe, self, other,
                   {x + d * small * 0.25 * scale, y - small * scale, x + d * small * scale,
                    y + GetGlobalReal(VAR(RULER_TINY)) * 0.01 * scale, Get(self, VAR(my_target)), 1, "BEING HIT",
                    "PHYSICAL"});
    }
    else
        Set(self, VAR(num_hspeed), BabyReal(self, VAR(num_hspeed)) * 0.9);
    // Holds on every call from here to the end of the dash, so the reset and the idle animation
    // are asked for repeatedly during the slow tail.
    if (!Greater(std::fabs(BabyReal(self, VAR(num_hspeed))), 5))
    {
        CallScript(Script::scr_attack_init, self, other,
                   {Get(self, VAR(can_attack)), Get(self, VAR(num_attack)), Get(self, VAR(my_target))});
        CallScript(Script::scr_anim_set, self, other, {"IDLE"});
    }
    // Multiplying by 0.9 only approaches zero, so a cut-off is needed to end the dash. The rest of
    // this call still runs, with a speed of zero.
    if (!Greater(std::fabs(BabyReal(self, VAR(num_hspeed))), 1))
    {
        Set(self, VAR(num_hspeed), 0);
        Set(self, VAR(fsm_state), "IDLE [INI]");
    }
    WallBounce(self, other);
    CallScript(Script::scr_move_exe, self, other, {"HORIZONTAL", Get(self, VAR(num_hspeed))});
}

// Both can_jump and can_dash stay closed until Calm opens them after the landing.
static void JumpEntry(CInstance*& self, CInstance*& other)
{
    Set(self, VAR(ai_active), 0);
    Set(self, VAR(can_jump), 0);
    Set(self, VAR(can_dash), 0);
    RandomSide(self, other);
    AlmostSurelyFaceMonster(self, other);
    double hspeed = GetGlobalReal(VAR(RULER_TINY)) * 0.1 * BabyReal(self, VAR(is_facing)) *
                    Call(BUILTIN(random_range), self, other, {0.75, 1.5}).Real();
    // Negative is upwards.
    double vspeed = BabyReal(self, VAR(num_jump_speed)) * -10;
    // The rise lasts 10 to 50 calls in steps of ten, or up to 150 in a rampage.
    double timer = 10 * Call(BUILTIN(irandom_range), self, other, {1, 5}).Real();
    if (Rampaging(self, other))
    {
        hspeed *= 3;
        vspeed *= 3;
        timer *= 3;
    }
    Set(self, VAR(num_hspeed), hspeed);
    Set(self, VAR(num_vspeed), vspeed);
    Set(self, VAR(timer_jump), timer);
    Set(self, VAR(fsm_anim), "JUMP [INI]");
    Set(self, VAR(fsm_state), "JUMP [EXE]");
}

// While the timer runs the baby is held on a steady climb; after that this function no longer
// changes num_vspeed. The landing is only recognised once the speed is no longer upwards.
static void Jump(CInstance*& self, CInstance*& other)
{
    const double rise = BabyReal(self, VAR(timer_jump));
    if (Greater(rise, 0))
    {
        Set(self, VAR(timer_jump), rise - 1);
        const double vspeed = BabyReal(self, VAR(num_vspeed));
        // Halves the gap to the steady climb speed. With num_jump_speed at 10, a launch at -100
        // becomes -55, then -32.5, closing in on -10, if nothing else changes the speed between
        // calls.
        Set(self, VAR(num_vspeed), vspeed + (-BabyReal(self, VAR(num_jump_speed)) - vspeed) * 0.5);
    }
    // Remembers the latest falling speed, because the landing test also accepts a vertical speed
    // of 0, which would say nothing about the fall.
    if (Greater(BabyReal(self, VAR(num_vspeed)), 0)) Set(self, VAR(num_attack_mod), Get(self, VAR(num_vspeed)));
    Set(self, VAR(num_hspeed), BabyReal(self, VAR(num_hspeed)) * 0.99);
    // The speed test keeps the take-off, when the baby may still touch the ground, from counting
    // as a landing.
    if (!Less(BabyReal(self, VAR(num_vspeed)), 0) && BabyOn(self, VAR(is_touching_ground)))
    {
        // The harder the fall, the wider and harder the stomp.
        const double fall = BabyReal(self, VAR(num_attack_mod));
        // With num_attack at 1, a fall of 20 gives m 1.5 and k 1.6, so the box reaches 0.75 of
        // RULER_SMALL to each side and the strength is 4.096, rounded to 4. A fall of 40 would
        // give about 33, which is clamped to 25. Below a fall of about 13.3 the width stays at its
        // minimum.
        const double m = std::max(fall * 0.075, 1.0);
        const double k = fall * 0.08;
        const double small = GetGlobalReal(VAR(RULER_SMALL));
        const double x = BabyReal(self, VAR(x));
        const double y = BabyReal(self, VAR(y));
        CallScript(Script::scr_attack_exe, self, other,
                   {x - small * 0.5 * m, y - GetGlobalReal(VAR(RULER_TINY)) * 0.05, x + small * 0.5 * m,
                    y + small * BabyReal(self, VAR(my_scale_mod)), Object::obj_playerCanHit,
                    std::clamp(std::nearbyint(BabyReal(self, VAR(num_attack)) * k * k * k), 1.0, 25.0), "BEING HIT",
                    "PHYSICAL"});
        CallScript(Script::scr_attack_init, self, other, {1, Get(self, VAR(num_attack)), 2});
        Set(self, VAR(fsm_state), "IDLE [INI]");
    }
    WallBounce(self, other);
    CallScript(Script::scr_move_exe, self, other, {"HORIZONTAL", Get(self, VAR(num_hspeed))});
    // Tried on every call near the ground, with 50 chances in 101, and needing no target, unlike
    // the choice in Idle. It can also succeed on the landing call, and IdleEntry then leaves the
    // breath its animation.
    if (!Greater(Call(BUILTIN(irandom), self, other, {100}).Real(), 49) &&
        Greater(BabyReal(self, VAR(y)), GetGlobalReal(VAR(ROOM_GROUND)) - GetGlobalReal(VAR(RULER_TINY))) &&
        BabyOn(self, VAR(can_attack_fire)) && BabyHolds(self, VAR(fsm_attack), "IDLE"))
        Set(self, VAR(fsm_attack), "ATTACK FIRE [INI]");
}

// The baby is invincible from here until Hit has settled the outcome.
static void HitEntry(CInstance*& self, CInstance*&)
{
    Set(self, VAR(ai_active), 0);
    Set(self, VAR(is_invincible), 1);
    if (Less(BabyReal(self, VAR(num_health)), 0)) Set(self, VAR(num_health), 0);
    Set(self, VAR(num_hspeed), 0);
    Set(self, VAR(fsm_anim), "BEING HIT [INI]");
    Set(self, VAR(fsm_state), "BEING HIT [EXE]");
}

// Lasts a single call. A survivor loses its invincibility and goes through IDLE [INI], which gives
// back its decisions; at zero health the invincibility is left on for the death.
static void Hit(CInstance*& self, CInstance*&)
{
    Set(self, VAR(is_taking_physical), 0);
    Set(self, VAR(is_taking_fire), 0);
    if (!Greater(BabyReal(self, VAR(num_health)), 0))
        Set(self, VAR(fsm_state), "DIE [INI]");
    else
    {
        Set(self, VAR(is_invincible), 0);
        Set(self, VAR(fsm_state), "IDLE [INI]");
    }
}

static void DieEntry(CInstance*& self, CInstance*& other)
{
    Set(self, VAR(ai_active), 0);
    // Fades from the present alpha, not from 1, so a baby already partly transparent does not
    // flash up first.
    CallScript(Script::TweenFire, self, other,
               {Get(self, VAR(id)), Script::image_alpha__, 0, Script::EaseOutSine, Get(self, VAR(image_alpha)), 0, 15});
    Set(self, VAR(fsm_anim), "DIE [INI]");
    Set(self, VAR(fsm_state), "DIE [EXE]");
}

// Chooses no further state itself; how the death ends is up to the script.
static void Die(CInstance*& self, CInstance*& other)
{
    CallScript(Script::scr_state_die_exe, self, other);
}

namespace
{
using Handler = void (*)(CInstance*&, CInstance*&);
struct State
{
    const char* name;
    Handler handler;
};
} // namespace

// Every handler in this table leaves an [EXE] name, which BabyStates serves. The handlers there
// ask for a change by writing an [INI] name, which takes effect when this function next runs. A
// name in neither table does nothing.
void BabyStateEntries(CInstance*& self, CInstance*& other)
{
    static const State entries[] = {{"SPAWN [INI]", Spawn},       {"IDLE [INI]", IdleEntry}, {"WALK [INI]", WalkEntry},
                                    {"DASH [INI]", DashEntry},    {"JUMP [INI]", JumpEntry},
                                    {"BEING HIT [INI]", HitEntry}, {"DIE [INI]", DieEntry}};
    for (const State& state : entries)
        if (BabyIs(self, VAR(fsm_state), state.name))
        {
            state.handler(self, other);
            return;
        }
}

void BabyStates(CInstance*& self, CInstance*& other)
{
    static const State states[] = {{"IDLE [EXE]", Idle}, {"WALK [EXE]", Walk},      {"DASH [EXE]", Dash},
                                   {"JUMP [EXE]", Jump}, {"BEING HIT [EXE]", Hit}, {"DIE [EXE]", Die}};
    for (const State& state : states)
        if (BabyIs(self, VAR(fsm_state), state.name))
        {
            state.handler(self, other);
            // At most one handler runs per call, even though it may have rewritten fsm_state.
            return;
        }
}

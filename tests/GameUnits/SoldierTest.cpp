// The foot soldiers as a player meets them: where they come in and how they are counted, charging and the
// knight's sword landing on the monster, the archer's and lancer's throws, eggs in view drawing their aim,
// backing off after a hit, and the end of the stage.
#include "tests/GameUnits/UnitsWorld.h"

#include "Files/Object/Object_Main.h"
#include "tests/fixtures/ErrorReport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Game;

class Soldier : public UnitsWorld
{
protected:
    double Tiny() { return Global(VAR(RULER_TINY)); }
    // The monster as the soldiers' attacks see it: spawned, hittable and healthy.
    void ArmMonster()
    {
        CallScript(Script::scr_weakness_init, m_Monster, m_Monster, {1, 1, 1});
        Set(m_Monster, VAR(num_health), 0);
        Set(m_Monster, VAR(num_hp), 500);
        Set(m_Monster, VAR(is_invincible), 0);
    }
};

TEST_F(Soldier, EachKindSpawnsWithItsHealthIntoItsOwnRowAndTheFirstComesInAngryAheadOfTheMonster)
{
    struct Case
    {
        int32_t object, row;
        double health;
    };
    for (const Case c : {Case{Object::obj_knight_001, 2, 10}, Case{Object::obj_archer_001, 3, 5},
                         Case{Object::obj_lancer_001, 9, 5}})
    {
        SetCell(c.row, 9, 0);
        // Facing, then no chase or attack from the decisions of the spawn step.
        Rolls(kIrandom, {1, 99, 99, 99, 99});
        CInstance* first = Spawned(c.object, 3500);
        s_Rolls[kIrandom].clear();
        EXPECT_EQ(Cell(c.row, 3), 1) << c.row;
        EXPECT_EQ(Cell(c.row, 9), 1) << c.row;
        EXPECT_EQ(Real(first, VAR(num_health)), c.health) << c.row;
        EXPECT_EQ(Real(first, VAR(is_pissed)), 1) << c.row;
        EXPECT_DOUBLE_EQ(Real(first, VAR(x)), 5000 + Real(first, VAR(sprite_width))) << c.row;
        EXPECT_EQ(State(first), "IDLE [INI]") << c.row;

        CInstance* sent = Create(c.object, 3500, kGround);
        Set(sent, VAR(is_from_barracks), 1);
        Step(sent);
        EXPECT_EQ(Real(sent, VAR(x)), 3500) << c.row;
        EXPECT_EQ(Real(sent, VAR(is_pissed)), 0) << c.row;
        EXPECT_EQ(State(sent), "WALK [INI]") << c.row;
        EXPECT_EQ(Cell(c.row, 3), 2) << c.row;
    }
}

TEST_F(Soldier, TheCullTakesOnlySurplusSoldiersFarOutsideTheStage)
{
    const double margin = 3 * Global(VAR(RULER_LARGE));
    SetGlobal(VAR(ROOM_LEFT), -8000);
    SetGlobal(VAR(ROOM_RIGHT), 16000);
    SetCell(2, 4, 40);
    SetCell(3, 4, 40);
    SetCell(9, 4, 10);
    struct Case
    {
        int32_t object, row;
        double x, count;
        const char* state;
        bool culled;
        double spawned = 1;
        bool cleanedUp = false; // removed by the off-screen clean-up, which leaves the count alone
    };
    const Case cases[] = {
        {Object::obj_knight_001, 2, 6000 + margin + 1, 41, "IDLE [EXE]", true},
        {Object::obj_knight_001, 2, 6000 + margin, 41, "IDLE [EXE]", false},
        {Object::obj_archer_001, 3, 2000 - margin - 1, 41, "WALK [EXE]", true},
        {Object::obj_lancer_001, 9, 2000 - margin - 1, 11, "WALK [EXE]", true},
        {Object::obj_lancer_001, 9, 2000 - margin - 1, 10, "WALK [EXE]", false},
        {Object::obj_knight_001, 2, 6000 + margin + 1, 41, "DIE [EXE]", false},
        {Object::obj_knight_001, 2, 6000 + margin + 1, 41, "IDLE [EXE]", false, 0},
        {Object::obj_archer_001, 3, -8000 - Global(VAR(RULER_LARGE)) - 1, 40, "WALK [EXE]", false, 1, true},
    };
    for (const Case& c : cases)
    {
        CInstance* s = Spawned(c.object, c.cleanedUp ? 3500 : c.x);
        Set(s, VAR(x), c.x);
        Set(s, VAR(has_spawned), c.spawned);
        Set(s, VAR(fsm_state), c.state);
        Set(s, VAR(image_alpha), 1);
        Set(s, VAR(timer_ai), 50);
        SetCell(c.row, 3, c.count);
        Step(s);
        EXPECT_EQ(Alive(s), !c.culled && !c.cleanedUp) << c.row << " " << c.x;
        EXPECT_EQ(Cell(c.row, 3), c.culled ? c.count - 1 : c.count) << c.row << " " << c.x;
        if (Alive(s)) Destroy(s);
    }
}

TEST_F(Soldier, AKnightNearTheMonsterChargesAndItsSwordLandsWithTheRoyalBonus)
{
    ArmMonster();
    SetGlobal(VAR(GAMEPLAY_NUM_DAMAGE_MOD), 2);
    Rolls(kIrandom, {1, 99, 99});
    CInstance* knight = Spawned(Object::obj_knight_001, 3950);
    Rolls(kIrandomRange, {1});
    Rolls(kIrandom, {99});
    Step(knight);
    ASSERT_EQ(State(knight), "IDLE [EXE]");
    // Chase roll passes: the monster is within a small ruler.
    Rolls(kIrandom, {24});
    Step(knight);
    EXPECT_EQ(State(knight), "RUN [INI]");
    const double x = Real(knight, VAR(x));
    Rolls(kIrandom, {99});
    Step(knight);
    EXPECT_EQ(State(knight), "RUN [EXE]");
    EXPECT_EQ(Real(knight, VAR(is_facing)), 1);
    EXPECT_NEAR(Real(knight, VAR(x)), x + 6 * Real(knight, VAR(move_speed_x_min)), 1e-3);

    // At the monster's feet the attack roll starts a swing.
    Set(knight, VAR(x), 4000);
    Rolls(kIrandom, {0});
    Step(knight);
    EXPECT_EQ(State(knight), "ATTACK [INI]");
    Step(knight);
    EXPECT_EQ(State(knight), "ATTACK [EXE]");
    EXPECT_EQ(Real(knight, VAR(ai_active)), 0);
    Set(knight, VAR(image_index), 160);
    Set(knight, VAR(image_speed), 0);
    Step(knight);
    EXPECT_EQ(Real(m_Monster, VAR(num_damage_taken)), 20);
    EXPECT_EQ(Real(m_Monster, VAR(is_being_hit_by)), knight->m_ID);
    EXPECT_EQ(Real(knight, VAR(has_played_sfx)), 1);
    EXPECT_EQ(Played().back(), Sound::sfx_sword_001);
    // One swing lands once.
    Set(m_Monster, VAR(is_being_hit_by), -4);
    Step(knight);
    EXPECT_EQ(Real(m_Monster, VAR(is_being_hit_by)), -4);
}

TEST_F(Soldier, ArrowsAndLancesLeaveAfterTheirWindUpWithTheArcOfTheThrow)
{
    struct Case
    {
        int32_t object, projectile;
        int steps;
        double hspeed, vspeed;
    };
    const double T = Tiny();
    for (const Case c : {Case{Object::obj_archer_001, Object::obj_arrow_001, 51, 0.1 * T, -0.1 * T},
                         Case{Object::obj_lancer_001, Object::obj_lance_001, 49, 0.2 * T, -0.11 * T}})
    {
        CInstance* s = Spawned(c.object, 3800);
        Set(s, VAR(fsm_state), "ATTACK [INI]");
        Set(s, VAR(ai_active), 0);
        Rolls(kIrandomRange, {0, 0});
        Step(s, c.steps - 1);
        EXPECT_EQ(All(c.projectile).size(), 0u);
        Step(s);
        const std::vector<CInstance*> thrown = All(c.projectile);
        ASSERT_EQ(thrown.size(), 1u);
        CInstance* p = thrown[0];
        EXPECT_EQ(Real(s, VAR(my_projectile)), p->m_ID);
        EXPECT_EQ(Real(p, VAR(my_target)), m_Monster->m_ID);
        EXPECT_EQ(Real(p, VAR(is_facing)), 1);
        EXPECT_EQ(Real(p, VAR(num_attack)), 5);
        EXPECT_NEAR(Real(p, VAR(num_hspeed)), c.hspeed, 1e-9);
        EXPECT_NEAR(Real(p, VAR(num_vspeed)), c.vspeed, 1e-9);
        EXPECT_NEAR(Real(p, VAR(num_gravity)), 0.005 * T, 1e-9);
        Destroy(p);
        Destroy(s);
    }
}

// The aim of a throw: the distance to the aim point sets the speeds (the horizontal one reaches its top from
// about 407 pixels, the vertical one from about 581), the side of the target the facing and the mirror, a
// target high above the ground a steeper throw (at most 3.84 times), and the offsets move the aim point,
// which the projectile's angle points away from.
TEST_F(Soldier, AThrowIsAimedByDistanceSideAndHeightOfItsTarget)
{
    struct Case
    {
        int32_t object, projectile;
        int steps;
        double x, monsterY, offsetX, offsetY;
        double facing, hspeed, vspeed;
    };
    const double T = Tiny();
    const double up = kGround - 600;
    const Case cases[] = {
        // Far off on the ground: both speeds at their top, no height factor.
        {Object::obj_archer_001, Object::obj_arrow_001, 51, 3000, kGround, 0, 0, 1, 0.11 * T, -0.11 * T},
        // 500 pixels to the right: the horizontal speed at its top, the vertical one still at its floor.
        {Object::obj_archer_001, Object::obj_arrow_001, 51, 4500, kGround, 7, -7, -1, -0.11 * T, -0.1 * T},
        // The monster flying 600 pixels up: the steepest throw, with the lance's own factors.
        {Object::obj_lancer_001, Object::obj_lance_001, 49, 3500, up, -7, 7, 1, 0.11 * T * 2, -0.11 * T * 0.05 * T * 1.1},
    };
    for (const Case& c : cases)
    {
        Set(m_Monster, VAR(y), c.monsterY);
        CInstance* s = Spawned(c.object, c.x);
        Set(s, VAR(fsm_state), "ATTACK [INI]");
        Set(s, VAR(ai_active), 0);
        Rolls(kIrandomRange, {c.offsetX, c.offsetY});
        ClearRanges();
        Step(s, c.steps);
        const std::vector<CInstance*> thrown = All(c.projectile);
        ASSERT_EQ(thrown.size(), 1u) << c.x;
        CInstance* p = thrown[0];
        EXPECT_EQ(Ranges(kIrandomRange).front(), std::make_pair(-7.0, 7.0)) << c.x;
        EXPECT_EQ(Real(p, VAR(is_facing)), c.facing) << c.x;
        EXPECT_EQ(Real(p, VAR(image_xscale)), c.facing) << c.x;
        EXPECT_NEAR(Real(p, VAR(num_hspeed)), c.hspeed, 1e-9) << c.x;
        EXPECT_NEAR(Real(p, VAR(num_vspeed)), c.vspeed, 1e-9) << c.x;
        EXPECT_EQ(Real(p, VAR(my_projectile_offset_x)), c.offsetX) << c.x;
        EXPECT_EQ(Real(p, VAR(my_projectile_offset_y)), c.offsetY) << c.x;
        // From the aim point to the projectile, in degrees counter-clockwise with y growing downwards.
        const double ax = 4000 + c.offsetX, ay = c.monsterY + c.offsetY;
        const double angle =
            std::atan2(ay - Real(p, VAR(y)), Real(p, VAR(x)) - ax) * 180 / 3.14159265358979323846;
        EXPECT_NEAR(Real(p, VAR(image_angle)), angle < 0 ? angle + 360 : angle, 1e-4) << c.x;
        Destroy(p);
        Destroy(s);
    }
}

// Without a target the lance keeps the facing its own Create gave it and flies at the unaimed speeds.
TEST_F(Soldier, AThrowWithItsTargetGoneIsNotAimed)
{
    CInstance* s = Spawned(Object::obj_lancer_001, 3800);
    Set(s, VAR(fsm_state), "ATTACK [INI]");
    Set(s, VAR(ai_active), 0);
    Set(s, VAR(my_target), -4);
    Step(s, 49);
    const std::vector<CInstance*> thrown = All(Object::obj_lance_001);
    ASSERT_EQ(thrown.size(), 1u);
    EXPECT_NEAR(Real(thrown[0], VAR(num_hspeed)), 0.11 * Tiny() * 2 * Real(thrown[0], VAR(is_facing)), 1e-9);
    EXPECT_NEAR(Real(thrown[0], VAR(num_vspeed)), -0.11 * Tiny() * 1.1, 1e-9);
}

// A projectile whose object is missing is reported and not made; the thrower keeps its own motion, facing,
// damage and target, and its attack runs to its end.
TEST_F(Soldier, AThrowWhoseProjectileCannotBeMadeLeavesTheThrowerAsItWas)
{
    struct Case
    {
        int32_t object, projectile;
        int steps;
    };
    for (const Case c : {Case{Object::obj_archer_001, Object::obj_arrow_001, 51},
                         Case{Object::obj_lancer_001, Object::obj_lance_001, 49}})
    {
        CInstance* s = Spawned(c.object, 3800);
        Set(s, VAR(fsm_state), "ATTACK [INI]");
        Set(s, VAR(ai_active), 0);
        Step(s, c.steps - 1);
        const double facing = Real(s, VAR(is_facing)), xscale = Real(s, VAR(image_xscale));
        const double gravity = Real(s, VAR(num_gravity)), attack = Real(s, VAR(num_attack));
        CObject* missing = FindObject(c.projectile);
        ASSERT_NE(missing, nullptr);
        g_pObjectMap->Delete(c.projectile, HASH_KEEP_VALUE);
        Fixture::ForgetLastError();
        Step(s);
        g_pObjectMap->Insert(c.projectile, missing);
        EXPECT_TRUE(Fixture::Reported("Creating instance for non-existing object: " + std::to_string(c.projectile)))
            << c.object;
        EXPECT_EQ(All(c.projectile).size(), 0u) << c.object;
        EXPECT_EQ(Real(s, VAR(my_projectile)), -1) << c.object;
        EXPECT_EQ(Real(s, VAR(my_target)), m_Monster->m_ID) << c.object;
        EXPECT_EQ(Real(s, VAR(is_facing)), facing) << c.object;
        EXPECT_EQ(Real(s, VAR(image_xscale)), xscale) << c.object;
        EXPECT_EQ(Real(s, VAR(num_gravity)), gravity) << c.object;
        EXPECT_EQ(Real(s, VAR(num_attack)), attack) << c.object;
        EXPECT_EQ(Real(s, VAR(num_hspeed)), 0) << c.object;
        EXPECT_EQ(Real(s, VAR(num_vspeed)), 0) << c.object;
        EXPECT_EQ(Real(s, VAR(timer_attack)), -1) << c.object;
        Destroy(s);
    }
}

TEST_F(Soldier, AnArcherAttacksTheMonsterFarAboveItOnlyOnceItsCoolDownHasRunInRun)
{
    CInstance* archer = Spawned(Object::obj_archer_001, 3750);
    Set(m_Monster, VAR(y), kGround - 600);
    Set(archer, VAR(fsm_state), "RUN [INI]");
    Set(archer, VAR(timer_attack), 3);
    Set(archer, VAR(can_chase), 0);
    for (int i = 0; i < 3; ++i)
        Step(archer);
    EXPECT_EQ(Real(archer, VAR(timer_attack)), 0);
    EXPECT_EQ(State(archer), "RUN [EXE]");
    // The baby and egg chances draw before the attack does; neither finds anything to aim at.
    Rolls(kIrandom, {49, 49, 49});
    Step(archer);
    EXPECT_EQ(State(archer), "ATTACK [INI]");
}

TEST_F(Soldier, AKnightGoesForAnEggInViewAndForTheMonsterWhenTheNearestEggIsOffScreen)
{
    CInstance* knight = Spawned(Object::obj_knight_001, 3600);
    CInstance* egg = Create(Object::obj_egg_001, 3500, kGround);
    Set(knight, VAR(can_chase), 0);
    Step(knight);
    EXPECT_EQ(Real(knight, VAR(my_target)), egg->m_ID);
    Set(egg, VAR(x), 2900);
    CInstance* far = Create(Object::obj_egg_001, 4800, kGround);
    Step(knight);
    EXPECT_EQ(Real(knight, VAR(my_target)), m_Monster->m_ID);
    (void)far;

    SetGlobal(VAR(GAMEPLAY_GAMEOVER_IDLE), 1);
    Step(knight);
    EXPECT_EQ(Real(knight, VAR(my_target)), -4);
}

TEST_F(Soldier, AfterAHitTheRangedSoldiersBackOffAndEveryoneDiesWithTheStage)
{
    for (const int32_t object : {Object::obj_archer_001, Object::obj_lancer_001})
    {
        CInstance* s = Spawned(object, 3500);
        Set(s, VAR(num_health), 3);
        Set(s, VAR(fsm_state), "BEING HIT [INI]");
        Step(s);
        EXPECT_EQ(State(s), "BEING HIT [EXE]");
        EXPECT_EQ(Real(s, VAR(is_pissed)), 1);
        Set(s, VAR(timer_state_being_hit_abort), 0);
        Step(s);
        EXPECT_EQ(State(s), "REARRANGE [INI]");
        SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
        SetGlobal(VAR(GAMEPLAY_ENDING), 1);
        Step(s);
        EXPECT_EQ(State(s), "DIE [INI]");
        SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
        SetGlobal(VAR(GAMEPLAY_ENDING), 0);
        Step(s);
        EXPECT_EQ(State(s), "DIE [EXE]");
        const int32_t row = object == Object::obj_archer_001 ? 3 : 9;
        Set(s, VAR(image_alpha), 0);
        Step(s);
        EXPECT_FALSE(Alive(s));
        EXPECT_EQ(Cell(row, 3), 0);
    }
}

// The animation each request starts; the lancer charges in its walk and keeps its attack request standing so
// that the end of its throw knows the attack animation is the one playing.
TEST_F(Soldier, EachRequestStartsItsAnimationAndOnlyTheLancersAttackStaysRequested)
{
    Record(BUILTIN(skeleton_animation_set), "skeleton_animation_set");
    struct Case
    {
        const char* request;
        const char* knight;
        const char* lancer;
    };
    const Case cases[] = {
        {"IDLE [INI]", "idle_001", "idle_001"},          {"WALK [INI]", "walk_001", "walk_001"},
        {"RUN [INI]", "run_001", "walk_001"},            {"ATTACK [INI]", "attack_001", "attack_001"},
        {"BEING HIT [INI]", "idle_001", "idle_001"},     {"DIE [INI]", "idle_001", "idle_001"},
    };
    for (const int32_t object : {Object::obj_knight_001, Object::obj_archer_001, Object::obj_lancer_001})
    {
        const bool lancer = object == Object::obj_lancer_001;
        CInstance* s = Spawned(object, 3500);
        // A long retreat runs no decisions and asks for nothing of its own.
        Set(s, VAR(fsm_state), "REARRANGE [EXE]");
        Set(s, VAR(timer_ai), 1000);
        Set(s, VAR(ai_active), 0);
        for (const Case& c : cases)
        {
            Set(s, VAR(fsm_anim), c.request);
            ClearLog();
            Step(s);
            const std::vector<Recorded> set = Calls("skeleton_animation_set");
            ASSERT_EQ(set.size(), 1u) << object << " " << c.request;
            EXPECT_EQ(set[0].Text(0), lancer ? c.lancer : c.knight) << object << " " << c.request;
            const bool stays = lancer && std::string(c.request) == "ATTACK [INI]";
            EXPECT_EQ(Text(s, VAR(fsm_anim)), stays ? "ATTACK [EXE]" : "NONE") << object << " " << c.request;
        }
        Destroy(s);
    }
}

// Backing off: the knight turns to a random side and runs at ten times its pace for 12 to 25 steps, the archer
// turns about and runs at six times for 9 to 20, and the lancer only turns about and idles.
TEST_F(Soldier, EachKindBacksOffItsOwnWay)
{
    using Range = std::pair<double, double>;
    struct Case
    {
        int32_t object;
        std::vector<Range> draws;
        std::vector<double> rolls;
        double timer;
        double pace;
        const char* state;
    };
    const Case cases[] = {
        {Object::obj_knight_001, {{3, 5}, {4, 5}}, {5, 5}, 24, 10, "REARRANGE [EXE]"},
        {Object::obj_archer_001, {{3, 4}, {3, 5}}, {4, 5}, 19, 6, "REARRANGE [EXE]"},
        {Object::obj_lancer_001, {}, {}, 0, 0, "IDLE [INI]"},
    };
    for (const Case& c : cases)
    {
        CInstance* s = Spawned(c.object, 3500);
        CallScript(Script::scr_face_exe, s, s, {1});
        Set(s, VAR(ai_active), 0);
        Set(s, VAR(fsm_state), "REARRANGE [INI]");
        // The knight's random side: left.
        Rolls(kIrandom, {0});
        for (const double roll : c.rolls)
            Rolls(kIrandomRange, {roll});
        ClearRanges();
        const double x = Real(s, VAR(x));
        Step(s);
        s_Rolls[kIrandom].clear();
        EXPECT_EQ(Ranges(kIrandomRange), c.draws) << c.object;
        EXPECT_EQ(Real(s, VAR(is_facing)), -1) << c.object;
        EXPECT_EQ(Real(s, VAR(timer_ai)), c.timer) << c.object;
        EXPECT_NEAR(Real(s, VAR(x)), x - c.pace * Real(s, VAR(move_speed_x)), 1e-3) << c.object;
        EXPECT_EQ(State(s), c.state) << c.object;
        EXPECT_EQ(Real(s, VAR(ai_active)), 0) << c.object;
        Destroy(s);
    }
}

// Recovering from a hit, a knight charges again on 75 rolls in 101 and otherwise backs off with its decisions
// off; the ranged soldiers always back off.
TEST_F(Soldier, AfterAHitAKnightChargesAgainOnThreeRollsInFour)
{
    struct Case
    {
        int32_t object;
        double roll;
        const char* state;
        double ai;
    };
    const Case cases[] = {
        {Object::obj_knight_001, 74, "RUN [INI]", 0},
        {Object::obj_knight_001, 75, "REARRANGE [INI]", 0},
        {Object::obj_archer_001, 0, "REARRANGE [INI]", 0},
    };
    for (const Case& c : cases)
    {
        CInstance* s = Spawned(c.object, 3500);
        Set(s, VAR(num_health), 3);
        Set(s, VAR(fsm_state), "BEING HIT [INI]");
        Step(s);
        ASSERT_EQ(State(s), "BEING HIT [EXE]");
        Set(s, VAR(timer_state_being_hit_abort), 0);
        Rolls(kIrandom, {c.roll});
        Step(s);
        s_Rolls[kIrandom].clear();
        EXPECT_EQ(State(s), c.state) << c.object << " " << c.roll;
        EXPECT_EQ(Real(s, VAR(ai_active)), c.ai) << c.object << " " << c.roll;
        EXPECT_EQ(Real(s, VAR(is_burning)), 0);
        Destroy(s);
    }
}

// Charging onto its target, an archer backs off once closer than a fifth of the tiny ruler and switches its
// decisions off; a lancer already within the tiny ruler, its decisions left on; a knight never.
TEST_F(Soldier, ARangedSoldierTooCloseToItsTargetBacksOff)
{
    const double T = Tiny();
    struct Case
    {
        int32_t object;
        double gap;
        bool backs;
        double ai;
    };
    const Case cases[] = {
        {Object::obj_archer_001, 0.2 * T - 0.01, true, 0},  {Object::obj_archer_001, 0.2 * T + 0.01, false, 1},
        {Object::obj_lancer_001, T - 0.01, true, 1},        {Object::obj_lancer_001, T + 0.01, false, 1},
        {Object::obj_knight_001, 1, false, 1},
    };
    for (const Case& c : cases)
    {
        CInstance* s = Spawned(c.object, 4000 - c.gap);
        Set(s, VAR(fsm_state), "RUN [EXE]");
        Set(s, VAR(ai_active), 1);
        Set(s, VAR(can_chase), 0);
        Set(s, VAR(can_attack), 0);
        Set(s, VAR(timer_ai), 10);
        Set(s, VAR(my_target), m_Monster->m_ID);
        Rolls(kIrandom, {1});
        Step(s);
        s_Rolls[kIrandom].clear();
        EXPECT_EQ(State(s), c.backs ? "REARRANGE [INI]" : "RUN [EXE]") << c.object << " " << c.gap;
        EXPECT_EQ(Real(s, VAR(ai_active)), c.ai) << c.object << " " << c.gap;
        Destroy(s);
    }
}

// The end of a throw: the archer rests 0 to 30 steps and asks for its idle, the lancer 0, 10, ... 50 steps and
// asks for its walk; both then back off.
TEST_F(Soldier, AfterAThrowEachRangedSoldierRestsItsOwnCoolDown)
{
    using Range = std::pair<double, double>;
    Record(BUILTIN(skeleton_animation_set), "skeleton_animation_set");
    struct Case
    {
        int32_t object;
        Range draw;
        double roll, coolDown;
        const char* animation;
    };
    const Case cases[] = {
        {Object::obj_archer_001, {0, 30}, 3, 3, "idle_001"},
        {Object::obj_lancer_001, {0, 5}, 3, 30, "walk_001"},
    };
    for (const Case& c : cases)
    {
        CInstance* s = Spawned(c.object, 3500);
        Set(s, VAR(fsm_state), "ATTACK [EXE]");
        Set(s, VAR(fsm_anim), "ATTACK [EXE]");
        Set(s, VAR(ai_active), 0);
        Set(s, VAR(timer_attack), 0);
        Set(s, VAR(image_index), 1000);
        Set(s, VAR(image_speed), 0);
        // The aim's two offsets, then the cool-down.
        Rolls(kIrandomRange, {0, 0, c.roll});
        ClearRanges();
        ClearLog();
        Step(s);
        EXPECT_EQ(State(s), "REARRANGE [INI]") << c.object;
        EXPECT_EQ(Real(s, VAR(timer_attack)), c.coolDown) << c.object;
        EXPECT_EQ(Ranges(kIrandomRange).back(), c.draw) << c.object;
        const std::vector<Recorded> set = Calls("skeleton_animation_set");
        ASSERT_EQ(set.size(), 1u) << c.object;
        EXPECT_EQ(set[0].Text(0), c.animation) << c.object;
        EXPECT_EQ(Text(s, VAR(fsm_anim)), "NONE") << c.object;
        Destroy(s);
    }
}

// The swing sound comes at frame 60 of the swing, for a knight in view only, at priority 21 with its gain and
// pitch drawn from their own ranges.
TEST_F(Soldier, AKnightInViewSoundsItsSwingAtFrameSixty)
{
    using Range = std::pair<double, double>;
    Record(BUILTIN(audio_sound_pitch), "audio_sound_pitch");
    struct Case
    {
        double x, frame;
        bool heard;
    };
    for (const Case c : {Case{3500, 60, true}, Case{3500, 61, false}, Case{2900, 60, false}})
    {
        CInstance* knight = Spawned(Object::obj_knight_001, c.x);
        Set(knight, VAR(fsm_state), "ATTACK [EXE]");
        Set(knight, VAR(ai_active), 0);
        Set(knight, VAR(has_played_sfx), 1);
        Set(knight, VAR(image_index), c.frame);
        Set(knight, VAR(image_speed), 0);
        ClearLog();
        ClearRanges();
        Step(knight);
        const std::vector<Recorded> played = Calls("scr_audio_play");
        ASSERT_EQ(played.size(), c.heard ? 1u : 0u) << c.x << " " << c.frame;
        if (!c.heard)
        {
            Destroy(knight);
            continue;
        }
        EXPECT_EQ(played[0].Real(0), Sound::sfx_sword_swing_001);
        EXPECT_EQ(played[0].Real(1), 21);
        EXPECT_EQ(played[0].Real(2), 0);
        EXPECT_GE(played[0].Real(3), 0.5);
        EXPECT_LE(played[0].Real(3), 0.6);
        const std::vector<Range> draws = {{0.5, 0.6}, {0.9, 1.1}};
        EXPECT_EQ(Ranges(kRandomRange), draws);
        EXPECT_EQ(Real(knight, VAR(sfx_id_sword_swing)), 400001);
        const std::vector<Recorded> pitch = Calls("audio_sound_pitch");
        ASSERT_EQ(pitch.size(), 1u);
        EXPECT_EQ(pitch[0].Real(0), 400001);
        Destroy(knight);
    }
}

// A lancer may throw from standing at a target within 1.2 medium rulers; a knight or archer standing about
// never attacks, and an archer's reach is drawn between one and 1.1 medium rulers on each side.
TEST_F(Soldier, ALancerThrowsFromStandingWhereOthersMustChargeFirst)
{
    using Range = std::pair<double, double>;
    const double M = Global(VAR(RULER_MEDIUM));
    struct Case
    {
        int32_t object;
        const char* state;
        double gap;
        bool attacks;
    };
    const Case cases[] = {
        {Object::obj_lancer_001, "IDLE [INI]", 1.2 * M - 1, true},
        {Object::obj_knight_001, "IDLE [INI]", 10, false},
        {Object::obj_archer_001, "IDLE [INI]", 100, false},
        {Object::obj_archer_001, "RUN [INI]", M - 1, true},
    };
    for (const Case& c : cases)
    {
        CInstance* s = Spawned(c.object, 4000 - c.gap);
        Set(s, VAR(fsm_state), c.state);
        Set(s, VAR(is_pissed), 0);
        Set(s, VAR(timer_attack), 0);
        Set(m_Monster, VAR(x), 10000);
        // Idle's draw, then the baby and egg chances fail, the chase roll fails, and the attack roll passes.
        Rolls(kIrandomRange, {1});
        Step(s);
        Set(s, VAR(can_chase), 0);
        Set(m_Monster, VAR(x), 4000);
        Rolls(kIrandom, {99, 99, 0});
        ClearRanges();
        Step(s);
        s_Rolls[kIrandom].clear();
        s_Rolls[kIrandomRange].clear();
        EXPECT_EQ(State(s) == "ATTACK [INI]", c.attacks) << c.object << " " << c.state;
        if (c.object == Object::obj_archer_001 && c.attacks)
        {
            const std::vector<Range>& drawn = Ranges(kRandomRange);
            ASSERT_GE(drawn.size(), 2u);
            EXPECT_EQ(drawn[drawn.size() - 2], Range(M, 1.1 * M));
            EXPECT_EQ(drawn.back(), Range(M, 1.1 * M));
        }
        Destroy(s);
    }
}

// The three auras glow over the narrow middle of the body, each over the same region, in their order.
TEST_F(Soldier, TheAurasCoverTheMiddleOfTheBody)
{
    for (const int32_t script : {Script::scr_part_damage_increase_exe, Script::scr_part_defense_increase_exe,
                                 Script::scr_part_damage_defense_exe})
        RecordScript(script, "aura");
    CInstance* s = Spawned(Object::obj_archer_001, 3500);
    ClearLog();
    Step(s);
    const double x = Real(s, VAR(x)), y = Real(s, VAR(y));
    const double w = Real(s, VAR(bbox_right)) - Real(s, VAR(bbox_left));
    const double h = Real(s, VAR(bbox_bottom)) - Real(s, VAR(bbox_top));
    const std::vector<Recorded> auras = Calls("aura");
    ASSERT_EQ(auras.size(), 3u);
    for (const Recorded& aura : auras)
    {
        EXPECT_DOUBLE_EQ(aura.Real(0), x - 0.25 * w);
        EXPECT_DOUBLE_EQ(aura.Real(1), x + 0.25 * w);
        EXPECT_DOUBLE_EQ(aura.Real(2), y - h);
        EXPECT_DOUBLE_EQ(aura.Real(3), y - 0.1 * h);
    }
}

// In debug mode the knight shows its health under its feet once spawned; the archer shows no health.
TEST_F(Soldier, InDebugModeTheKnightShowsItsHealth)
{
    Record(BUILTIN(draw_text), "draw_text");
    Record(BUILTIN(draw_circle), "draw_circle");
    SetGlobal(VAR(DEBUG_MODE), 1);
    for (const int32_t object : {Object::obj_knight_001, Object::obj_archer_001})
    {
        CInstance* s = Spawned(object, 3500);
        ClearLog();
        Draw(s);
        ASSERT_EQ(Calls("draw_circle").size(), 1u) << object;
        EXPECT_DOUBLE_EQ(Calls("draw_circle")[0].Real(2), 0.1 * Tiny());
        const std::vector<Recorded> text = Calls("draw_text");
        if (object == Object::obj_knight_001)
        {
            ASSERT_EQ(text.size(), 1u);
            EXPECT_EQ(text[0].Real(0), 3500);
            EXPECT_DOUBLE_EQ(text[0].Real(1), kGround + 0.25 * Tiny());
            EXPECT_EQ(text[0].Real(2), 10);
        }
        else
            EXPECT_TRUE(text.empty());
        Destroy(s);
    }
}

// With the mouse over its feet an archer or lancer names itself in green, debug mode or not; the knight does not.
TEST_F(Soldier, TheMouseOverARangedSoldiersFeetShowsItsIdObjectStateAndAnimation)
{
    Record(BUILTIN(draw_text), "draw_text");
    Record(BUILTIN(draw_set_colour), "draw_set_colour");
    const double reach = 0.1 * Tiny(), height = 0.2 * Tiny();
    struct Case
    {
        int32_t object;
        double dx, dy;
        bool shown;
    };
    const Case cases[] = {
        {Object::obj_archer_001, 0, 0, true},
        {Object::obj_archer_001, -reach, -height, true},
        {Object::obj_lancer_001, reach, 0, true},
        {Object::obj_lancer_001, reach + 0.01, 0, false},
        {Object::obj_archer_001, -reach - 0.01, 0, false},
        {Object::obj_archer_001, 0, -height - 0.01, false},
        {Object::obj_archer_001, 0, 0.01, false},
        {Object::obj_knight_001, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.object << " " << c.dx << ", " << c.dy);
        CInstance* s = Spawned(c.object, 3500);
        Set(s, VAR(x), 3500);
        Set(s, VAR(y), kGround);
        Set(s, VAR(fsm_anim), "WALK [INI]");
        Record(BUILTIN(device_mouse_x), "device_mouse_x", 3500 + c.dx);
        Record(BUILTIN(device_mouse_y), "device_mouse_y", kGround + c.dy);
        ClearLog();
        Draw(s);
        const std::vector<Recorded> text = Calls("draw_text");
        if (!c.shown)
        {
            EXPECT_TRUE(text.empty());
            Destroy(s);
            continue;
        }
        ASSERT_EQ(text.size(), 4u);
        const double rows[] = {2.25, 2, 1.75, 1.5};
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(text[i].Real(0), 3500);
            EXPECT_DOUBLE_EQ(text[i].Real(1), kGround - rows[i] * Tiny());
        }
        EXPECT_EQ(text[0].Real(2), s->m_ID);
        EXPECT_EQ(text[1].Text(2), c.object == Object::obj_archer_001 ? "obj_archer_001" : "obj_lancer_001");
        EXPECT_EQ(text[2].Text(2), State(s));
        EXPECT_EQ(text[3].Text(2), "WALK [INI]");
        ASSERT_FALSE(Calls("draw_set_colour").empty());
        EXPECT_EQ(Calls("draw_set_colour")[0].Real(0), 65280);
        Destroy(s);
    }
}

// A knight knocked out of a swing that had already landed swings afresh next time: its next swing hits the
// monster again, where the landed mark left by the cut-short swing made it sound a hit that dealt nothing.
TEST_F(Soldier, AKnightsSwingAfterOneCutShortByAHitLandsAgain)
{
    ArmMonster();
    CInstance* knight = Spawned(Object::obj_knight_001, 4000);
    const auto swing = [&]
    {
        Set(knight, VAR(fsm_state), "ATTACK [INI]");
        Step(knight);
        ASSERT_EQ(State(knight), "ATTACK [EXE]");
        Set(knight, VAR(image_index), 160);
        Set(knight, VAR(image_speed), 0);
        Set(m_Monster, VAR(is_being_hit_by), -4);
        Set(m_Monster, VAR(num_damage_taken), 0);
        Step(knight);
    };
    swing();
    ASSERT_EQ(Real(m_Monster, VAR(is_being_hit_by)), knight->m_ID);
    // The monster's blow knocks it out of the swing before the animation ends.
    Set(m_Monster, VAR(can_attack), 1);
    Run(m_Monster, Script::scr_attack_exe,
        {3900, kGround - 400, 4100, kGround + 10, Object::obj_knight_001, 1, "BEING HIT", "PHYSICAL"});
    ASSERT_EQ(State(knight), "BEING HIT [INI]");
    Step(knight);
    ASSERT_EQ(State(knight), "BEING HIT [EXE]");
    // Landed again beside the monster, it starts its next swing.
    Set(knight, VAR(is_invincible), 0);
    Set(knight, VAR(x), 4000);
    Set(knight, VAR(y), kGround);
    Set(knight, VAR(num_vspeed), 0);
    Set(knight, VAR(num_hspeed), 0);
    swing();
    EXPECT_EQ(Real(m_Monster, VAR(is_being_hit_by)), knight->m_ID);
    EXPECT_EQ(Real(m_Monster, VAR(num_damage_taken)), 10);
}

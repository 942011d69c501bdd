// The foot soldiers as a player meets them: where they come in and how they are counted, charging and the
// knight's sword landing on the monster, the archer's and lancer's throws, eggs in view drawing their aim,
// backing off after a hit, and the end of the stage.
#include "tests/GameUnits/UnitsWorld.h"

#include <gtest/gtest.h>

#include <cmath>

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
    };
    const Case cases[] = {
        {Object::obj_knight_001, 2, 6000 + margin + 1, 41, "IDLE [EXE]", true},
        {Object::obj_knight_001, 2, 6000 + margin, 41, "IDLE [EXE]", false},
        {Object::obj_archer_001, 3, 2000 - margin - 1, 41, "WALK [EXE]", true},
        {Object::obj_lancer_001, 9, 2000 - margin - 1, 11, "WALK [EXE]", true},
        {Object::obj_lancer_001, 9, 2000 - margin - 1, 10, "WALK [EXE]", false},
        {Object::obj_knight_001, 2, 6000 + margin + 1, 41, "DIE [EXE]", false},
    };
    for (const Case& c : cases)
    {
        CInstance* s = Spawned(c.object, c.x);
        Set(s, VAR(fsm_state), c.state);
        Set(s, VAR(image_alpha), 1);
        Set(s, VAR(timer_ai), 50);
        SetCell(c.row, 3, c.count);
        Step(s);
        EXPECT_EQ(Alive(s), !c.culled) << c.row << " " << c.x;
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

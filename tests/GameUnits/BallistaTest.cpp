// The ballista as a player meets it: a bolt spear thirty steps after it finds its target in reach, a long
// reload, rolling towards a target out of reach, and a rage blow throwing it away from the monster.
#include "tests/GameUnits/UnitsWorld.h"

#include "Files/Object/Object_Main.h"
#include "tests/fixtures/ErrorReport.h"

#include <gtest/gtest.h>

#include <string>

using namespace Game;

class Ballista : public UnitsWorld
{
protected:
    double Tiny() { return Global(VAR(RULER_TINY)); }
    std::vector<CInstance*> Bolts() { return All(Object::obj_boltspear_001); }
};

TEST_F(Ballista, ShootsABoltSpearThirtyStepsIntoItsAttackThenReloadsForHundredsOfSteps)
{
    // Facing right; no baby or egg rolls matter without either on the stage.
    Rolls(kIrandom, {1});
    CInstance* b = Spawned(Object::obj_ballista_001, 3600);
    EXPECT_EQ(State(b), "ATTACK [INI]");
    EXPECT_EQ(Cell(10, 3), 1);
    Step(b);
    Set(b, VAR(image_speed), 0);
    Step(b, 29);
    EXPECT_TRUE(Bolts().empty());
    Rolls(kIrandomRange, {0, -40});
    Step(b);
    const std::vector<CInstance*> bolts = Bolts();
    ASSERT_EQ(bolts.size(), 1u);
    CInstance* bolt = bolts[0];
    EXPECT_EQ(Real(bolt, VAR(num_attack)), 25);
    EXPECT_EQ(Real(bolt, VAR(is_facing)), 1);
    EXPECT_EQ(Real(bolt, VAR(my_projectile_offset_y)), -40);
    const double d = Real(bolt, VAR(my_projectile_distance));
    EXPECT_GT(d, 0);
    EXPECT_LT(d, 3);
    const double T = Tiny();
    const auto clamp = [](double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; };
    EXPECT_NEAR(Real(bolt, VAR(num_hspeed)), 4 * clamp(d * d * d, 0.05 * T, 0.1 * T), 1e-9);
    EXPECT_NEAR(Real(bolt, VAR(num_vspeed)), -0.75 * clamp(d * d, 0.075 * T, T), 1e-9);
    EXPECT_NEAR(Real(bolt, VAR(num_gravity)), 0.005 * T, 1e-9);
    Destroy(bolt);

    Set(b, VAR(image_index), 1000);
    Set(b, VAR(image_speed), 1);
    Rolls(kIrandomRange, {3});
    Step(b);
    EXPECT_EQ(State(b), "IDLE [INI]");
    EXPECT_EQ(Real(b, VAR(timer_attack)), 150);
}

TEST_F(Ballista, RollsTowardsATargetOutOfReachAndKeepsRolling)
{
    SetGlobal(VAR(ROOM_RIGHT), 20000);
    Set(m_Monster, VAR(x), 9000);
    Rolls(kIrandom, {0});
    CInstance* b = Spawned(Object::obj_ballista_001, 3000);
    EXPECT_EQ(State(b), "WALK [INI]");
    const double x = Real(b, VAR(x));
    Step(b);
    EXPECT_EQ(State(b), "WALK [EXE]");
    EXPECT_EQ(Real(b, VAR(is_facing)), 1);
    Step(b, 9);
    EXPECT_NEAR(Real(b, VAR(x)), x + 10 * 0.01 * Tiny(), 1e-2);
}

TEST_F(Ballista, ARageBlowThrowsItAwayFromTheMonster)
{
    Set(m_Monster, VAR(fsm_attack), "RAGE [EXE]");
    for (const double side : {1.0, -1.0})
    {
        CInstance* b = Spawned(Object::obj_ballista_001, 4000 + side * 200);
        Set(b, VAR(num_health), 5);
        Set(b, VAR(num_damage_taken), 0);
        Set(b, VAR(fsm_state), "BEING HIT [INI]");
        Step(b);
        EXPECT_EQ(State(b), "BEING HIT [EXE]");
        EXPECT_DOUBLE_EQ(Real(b, VAR(num_hspeed)), side * 0.15 * Tiny()) << side;
        Set(b, VAR(timer_state_being_hit_abort), 0);
        Step(b);
        EXPECT_EQ(State(b), "IDLE [INI]") << side;
        Destroy(b);
    }
}

// A target high above the ground line gets a steeper shot: the upward speed grows with its height, at most by
// a fiftieth of the tiny ruler; on the ground the factor is 1.
TEST_F(Ballista, AFlyingTargetGetsASteeperShot)
{
    const double T = Tiny();
    const auto clamp = [](double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; };
    const struct
    {
        double above, factor;
    } cases[] = {{0, 1}, {1500, 0.02 * T}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.above);
        Set(m_Monster, VAR(y), kGround - c.above);
        Rolls(kIrandom, {1});
        CInstance* b = Spawned(Object::obj_ballista_001, 3600);
        s_Rolls[kIrandom].clear();
        Set(b, VAR(fsm_state), "ATTACK [INI]");
        Set(b, VAR(image_speed), 0);
        Step(b, 30);
        ASSERT_TRUE(Bolts().empty());
        Rolls(kIrandomRange, {0, -40});
        Step(b);
        ASSERT_EQ(Bolts().size(), 1u);
        CInstance* bolt = Bolts()[0];
        const double d = Real(bolt, VAR(my_projectile_distance));
        EXPECT_NEAR(Real(bolt, VAR(num_vspeed)), -0.75 * clamp(d * d, 0.075 * T, T) * c.factor, 1e-9);
        EXPECT_NEAR(Real(bolt, VAR(num_hspeed)), 4 * clamp(d * d * d, 0.05 * T, 0.1 * T), 1e-9);
        Destroy(bolt);
        Destroy(b);
    }
    Set(m_Monster, VAR(y), kGround);
}

// A bolt spear whose object is missing is reported and not made; the ballista keeps its own motion, damage and
// place, where the shot's values were set on the engine itself.
TEST_F(Ballista, AShotWhoseBoltCannotBeMadeLeavesTheBallistaAsItWas)
{
    Rolls(kIrandom, {1});
    CInstance* b = Spawned(Object::obj_ballista_001, 3600);
    Step(b);
    Set(b, VAR(image_speed), 0);
    Step(b, 29);
    const double x = Real(b, VAR(x)), attack = Real(b, VAR(num_attack)), gravity = Real(b, VAR(num_gravity));
    const double hspeed = Real(b, VAR(num_hspeed)), vspeed = Real(b, VAR(num_vspeed));
    CObject* missing = FindObject(Object::obj_boltspear_001);
    ASSERT_NE(missing, nullptr);
    g_pObjectMap->Delete(Object::obj_boltspear_001, HASH_KEEP_VALUE);
    Fixture::ForgetLastError();
    Rolls(kIrandomRange, {0, -40});
    Step(b);
    g_pObjectMap->Insert(Object::obj_boltspear_001, missing);
    EXPECT_TRUE(Fixture::Reported("Creating instance for non-existing object: " +
                                  std::to_string(Object::obj_boltspear_001)));
    EXPECT_TRUE(Bolts().empty());
    EXPECT_EQ(Real(b, VAR(my_projectile)), -1);
    EXPECT_EQ(Real(b, VAR(x)), x);
    EXPECT_EQ(Real(b, VAR(num_attack)), attack);
    EXPECT_EQ(Real(b, VAR(num_gravity)), gravity);
    EXPECT_EQ(Real(b, VAR(num_hspeed)), hspeed);
    EXPECT_EQ(Real(b, VAR(num_vspeed)), vspeed);
}

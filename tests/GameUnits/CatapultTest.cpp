// The catapult as a player meets it: where the first one comes in, the boulder it lobs after its wind-up and
// the reload between throws, rolling when the target is out of reach, and being knocked about and killed.
#include "tests/GameUnits/UnitsWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Game;

class Catapult : public UnitsWorld
{
protected:
    double Tiny() { return Global(VAR(RULER_TINY)); }
    std::vector<CInstance*> Boulders() { return All(Object::obj_boulder_001); }
};

TEST_F(Catapult, TheFirstOfTheStageComesInAtTheViewEdgeTheMonsterFaces)
{
    SetCell(5, 9, 0);
    Set(m_Monster, VAR(is_facing), 0);
    CInstance* first = Spawned(Object::obj_catapult_001, 3500);
    EXPECT_DOUBLE_EQ(Real(first, VAR(x)), 3000 - Real(first, VAR(sprite_width)));
    EXPECT_EQ(Cell(5, 3), 1);
    EXPECT_EQ(Real(first, VAR(num_health)), 10);
    EXPECT_EQ(Real(first, VAR(can_be_eaten)), 0);
    CInstance* second = Spawned(Object::obj_catapult_001, 3600);
    EXPECT_EQ(Real(second, VAR(x)), 3600);
    EXPECT_EQ(Cell(5, 3), 2);
}

TEST_F(Catapult, ATargetInRangeGetsABoulderOnTheTwentyNinthStepAndTheNextAfterTheReload)
{
    // Facing left, away from the monster: the throw turns it round.
    Rolls(kIrandom, {0, 99, 99});
    CInstance* c = Spawned(Object::obj_catapult_001, 3600);
    EXPECT_EQ(State(c), "ATTACK [INI]");
    Step(c);
    EXPECT_EQ(State(c), "ATTACK [EXE]");
    EXPECT_EQ(Real(c, VAR(is_facing)), 1);
    Set(c, VAR(image_speed), 0);
    Step(c, 27);
    EXPECT_TRUE(Boulders().empty());
    Step(c);
    const std::vector<CInstance*> thrown = Boulders();
    ASSERT_EQ(thrown.size(), 1u);
    CInstance* b = thrown[0];
    EXPECT_EQ(Real(c, VAR(timer_attack)), -1);
    EXPECT_EQ(Real(b, VAR(my_target)), m_Monster->m_ID);
    EXPECT_EQ(Real(b, VAR(num_attack)), 25);
    EXPECT_EQ(Real(b, VAR(is_facing)), 1);
    EXPECT_NEAR(Real(b, VAR(num_hspeed)), 0.1 * Tiny(), 1e-9);
    EXPECT_NEAR(Real(b, VAR(num_vspeed)), -0.18 * Tiny(), 1e-9);
    EXPECT_NEAR(Real(b, VAR(num_gravity)), 0.005 * Tiny(), 1e-9);
    Destroy(b);

    // The throw animation ends: a reload of 100 steps counted while the target stays in range.
    Set(c, VAR(image_index), 1000);
    Set(c, VAR(image_speed), 1);
    Step(c);
    EXPECT_EQ(State(c), "IDLE [INI]");
    EXPECT_EQ(Real(c, VAR(timer_attack)), 100);
    for (int i = 0; i < 100; ++i)
        Step(c);
    EXPECT_EQ(Real(c, VAR(timer_attack)), 0);
    EXPECT_EQ(State(c), "IDLE [EXE]");
    Step(c);
    EXPECT_EQ(State(c), "ATTACK [INI]");
}

TEST_F(Catapult, OutOfRangeItIdlesUntilTheRareRollSetsItRolling)
{
    SetGlobal(VAR(ROOM_RIGHT), 20000);
    Set(m_Monster, VAR(x), 9000);
    Rolls(kIrandom, {1, 99, 99, 500});
    CInstance* c = Spawned(Object::obj_catapult_001, 3000);
    EXPECT_EQ(State(c), "IDLE [INI]");
    Rolls(kIrandom, {99, 99, 1});
    Step(c);
    EXPECT_EQ(State(c), "WALK [INI]");
    Rolls(kIrandom, {99, 99});
    const double x = Real(c, VAR(x));
    Step(c);
    EXPECT_EQ(State(c), "WALK [EXE]");
    EXPECT_EQ(Real(c, VAR(can_chase)), 0);
    EXPECT_EQ(Real(c, VAR(is_facing)), 1);
    EXPECT_NEAR(Real(c, VAR(x)), x + Real(c, VAR(move_speed_x_min)), 1e-3);
}

TEST_F(Catapult, AHitShakesItAndAKillingHitFadesItOutOfTheCount)
{
    Rolls(kIrandom, {1, 99, 99});
    CInstance* c = Spawned(Object::obj_catapult_001, 3600);
    Set(c, VAR(num_health), 0);
    Set(c, VAR(num_damage_taken), 0);
    Set(c, VAR(fsm_anim), "ATTACK [EXE]");
    Set(c, VAR(fsm_state), "BEING HIT [INI]");
    Step(c);
    EXPECT_EQ(State(c), "BEING HIT [EXE]");
    EXPECT_EQ(Text(c, VAR(fsm_anim)), "ATTACK [EXE]");
    EXPECT_NEAR(Real(c, VAR(shake_amount)), 0.02 * Tiny() * 4, 1e-9);
    Set(c, VAR(timer_state_being_hit_abort), 0);
    Step(c);
    EXPECT_EQ(State(c), "DIE [INI]");
    Step(c);
    EXPECT_EQ(State(c), "DIE [EXE]");
    Set(c, VAR(image_alpha), 0);
    Step(c);
    EXPECT_FALSE(Alive(c));
    EXPECT_EQ(Cell(5, 3), 0);
}

TEST_F(Catapult, KnockedFarAboveTheRoomItIsRemovedButStaysCounted)
{
    CInstance* c = Spawned(Object::obj_catapult_001, 3600);
    Set(c, VAR(y), Global(VAR(ROOM_TOP)) - Global(VAR(RULER_LARGE)) - 1);
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    Step(c);
    EXPECT_FALSE(Alive(c));
    EXPECT_EQ(Cell(5, 3), 1);
}

// Each step the target is the monster, unless the rolls pick the nearest baby monster (5 in 101) or egg
// (75 in 101, winning over a baby of the same step), which must be shown to be aimed at.
TEST_F(Catapult, ARollMayAimAtAShownBabyOrEgg)
{
    Rolls(kIrandom, {1, 99, 99});
    CInstance* c = Spawned(Object::obj_catapult_001, 3600);
    CInstance* baby = Create(Object::obj_baby_001, 3500, kGround);
    CInstance* egg = Create(Object::obj_egg_001, 3700, kGround);
    ASSERT_NE(baby, nullptr);
    ASSERT_NE(egg, nullptr);
    const struct
    {
        double babyRoll, eggRoll, babyShown, eggShown;
        CInstance* target; // null: the monster
    } cases[] = {
        {4, 75, 1, 1, baby},     {5, 75, 1, 1, nullptr}, {4, 74, 1, 1, egg},     {99, 74, 1, 1, egg},
        {4, 75, 0, 1, nullptr},  {99, 74, 1, 0, nullptr}, {4, 74, 1, 0, baby},
    };
    for (const auto& c2 : cases)
    {
        SCOPED_TRACE(std::to_string(c2.babyRoll) + " " + std::to_string(c2.eggRoll) + " " +
                     std::to_string(c2.babyShown) + std::to_string(c2.eggShown));
        Set(baby, VAR(visible), c2.babyShown);
        Set(egg, VAR(visible), c2.eggShown);
        Set(c, VAR(fsm_state), "IDLE [EXE]");
        Set(c, VAR(ai_active), 1);
        Set(c, VAR(my_target), m_Monster->m_ID);
        Rolls(kIrandom, {c2.babyRoll, c2.eggRoll, 99});
        Step(c);
        EXPECT_EQ(Real(c, VAR(my_target)), (c2.target != nullptr ? c2.target : m_Monster)->m_ID);
        s_Rolls[kIrandom].clear();
    }
    // Once the game-over wait begins the catapult aims at nothing, and stays so.
    SetGlobal(VAR(GAMEPLAY_GAMEOVER_IDLE), 1);
    Set(c, VAR(fsm_state), "IDLE [EXE]");
    Step(c);
    EXPECT_EQ(Real(c, VAR(my_target)), -4);
    SetGlobal(VAR(GAMEPLAY_GAMEOVER_IDLE), 0);
    Step(c);
    EXPECT_EQ(Real(c, VAR(my_target)), -4);
}

// The spawn's picks: a whole rolling speed within the truncated bounds and a whole offset within a tiny
// ruler either way.
TEST_F(Catapult, TheSpawnPicksItsSpeedAndOffsetFromTruncatedBounds)
{
    ClearRanges();
    Spawned(Object::obj_catapult_001, 3600);
    const std::vector<std::pair<double, double>>& ranges = Ranges(kIrandomRange);
    ASSERT_GE(ranges.size(), 2u);
    EXPECT_EQ(ranges[0], std::make_pair(std::trunc(0.01 * Tiny()), std::trunc(0.03 * Tiny())));
    EXPECT_EQ(ranges[1], std::make_pair(std::trunc(-Tiny()), std::trunc(Tiny())));
}

// A raging blow knocks the catapult away from the monster; any hit halves its vertical speed.
TEST_F(Catapult, ARagingBlowKnocksItAwayFromTheMonster)
{
    const struct
    {
        double x, hspeed;
    } cases[] = {{3600, -0.15}, {4400, 0.15}};
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.x);
        Rolls(kIrandom, {1, 99, 99});
        CInstance* c = Spawned(Object::obj_catapult_001, k.x);
        StandIn(Script::scr_state_being_hit_ini,
                [](CInstance* self, CInstance*, RValue* result, int32_t, RValue**) -> RValue* {
                    Set(self, VAR(num_hspeed), -9999);
                    Set(self, VAR(num_vspeed), -10);
                    Set(self, VAR(timer_state_being_hit_abort), 100);
                    Set(self, VAR(fsm_state), "BEING HIT [EXE]");
                    return result;
                });
        Set(c, VAR(fsm_state), "BEING HIT [INI]");
        Set(c, VAR(num_damage_taken), 0);
        Step(c);
        EXPECT_NEAR(Real(c, VAR(num_hspeed)), k.hspeed * Tiny(), 1e-9);
        EXPECT_EQ(State(c), "BEING HIT [EXE]");
        Destroy(c);
    }
}

// When the stage ends every catapult that is not dying starts to die, also while the game is paused.
TEST_F(Catapult, TheStagesEndKillsItEvenWhilePaused)
{
    CInstance* c = Spawned(Object::obj_catapult_001, 3600);
    const std::string before = State(c);
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    SetGlobal(VAR(GAMEPLAY_ENDING), 0.9);
    Step(c);
    EXPECT_EQ(State(c), before) << "an ending flag below 1 counts as none";
    SetGlobal(VAR(GAMEPLAY_ENDING), 1);
    Step(c);
    EXPECT_EQ(State(c), "DIE [INI]");
}

// The reduced villager: it idles, then stands in a walk for good; its count follows its life; V clears the
// full villagers, also while paused.
#include "tests/GameUnits/UnitsWorld.h"

#include <gtest/gtest.h>

using namespace Game;

class NewerPeasant : public UnitsWorld
{
};

TEST_F(NewerPeasant, IdlesItsDrawnTimeThenStandsInAWalkThatNeverMoves)
{
    CInstance* p = Create(Object::obj_peasant_001_NEWER, 3000, kGround);
    Step(p);
    EXPECT_EQ(Cell(1, 3), 1);
    EXPECT_EQ(State(p), "IDLE [INI]");
    Rolls(kIrandomRange, {1, 2});
    Step(p, 101);
    EXPECT_EQ(State(p), "WALK [INI]");
    const double x = Real(p, VAR(x));
    Step(p, 50);
    EXPECT_EQ(State(p), "WALK [EXE]");
    EXPECT_EQ(Real(p, VAR(x)), x);
    Destroy(p);
    EXPECT_EQ(Cell(1, 3), 0);
}

TEST_F(NewerPeasant, SpawnedProtectedItStaysScaredForGood)
{
    CInstance* p = Create(Object::obj_peasant_001_NEWER, 3000, kGround);
    Set(p, VAR(timer_invincible), 20);
    Step(p, 30);
    EXPECT_EQ(State(p), "SCARED [INI]");
    EXPECT_EQ(Real(p, VAR(ai_active)), 0);
    EXPECT_EQ(Real(p, VAR(is_invincible)), 1);
}

TEST_F(NewerPeasant, TheVKeyDestroysEveryFullVillagerEvenWhilePaused)
{
    CInstance* p = Spawned(Object::obj_peasant_001_NEWER, 3000);
    CInstance* full[] = {Spawned(Object::obj_peasant_001, 2500), Spawned(Object::obj_peasant_001, 2600)};
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    g_Fake.keys[0].insert(86);
    Step(p);
    g_Fake.keys[0].clear();
    for (CInstance* v : full)
        EXPECT_FALSE(Alive(v));
    EXPECT_TRUE(Alive(p));
}

// The spawn's settings are the villager's: one health, rewards of 1 and 50, edible, a speed drawn between a
// hundredth and a fiftieth of the tiny ruler that is kept for good; it is hittable at once.
TEST_F(NewerPeasant, SpawnsWithTheVillagersSettingsAndKeepsItsSpeed)
{
    const double tiny = Global(VAR(RULER_TINY));
    ClearRanges();
    Rolls(kRandomRange, {1.25});
    CInstance* p = Spawned(Object::obj_peasant_001_NEWER, 3000);
    ASSERT_FALSE(Ranges(kRandomRange).empty());
    EXPECT_EQ(Ranges(kRandomRange)[0], std::make_pair(0.01 * tiny, 0.02 * tiny));
    const std::pair<const VariableSlotRecord*, double> settings[] = {
        {&VAR(num_health), 1},       {&VAR(num_health_max), 1},  {&VAR(can_be_eaten), 1},
        {&VAR(can_take_physical), 1}, {&VAR(can_take_fire), 1},  {&VAR(has_spawned), 1},
        {&VAR(ai_active), 1},        {&VAR(can_flee), 1},        {&VAR(is_fleeing), 0},
        {&VAR(move_speed_x), 1.25},  {&VAR(is_invincible), 0},   {&VAR(timer_cant_flee), 0},
    };
    for (const auto& [variable, value] : settings)
        EXPECT_EQ(Real(p, *variable), value) << variable->pName;
    Step(p, 150);
    EXPECT_EQ(Real(p, VAR(move_speed_x)), 1.25) << "no idle entry sets it back";
}

// The count goes down on any destruction while the cell holds a number; anything else there is left alone.
TEST_F(NewerPeasant, ItsDestructionLowersTheCountOnlyWhenItIsANumber)
{
    CInstance* p = Spawned(Object::obj_peasant_001_NEWER, 3000);
    EXPECT_EQ(Cell(1, 3), 1);
    SetGlobalAt(VAR(ENTITIES_ARRAY), 1, 3, "MANY");
    Destroy(p);
    EXPECT_STREQ(GetGlobalAt(VAR(ENTITIES_ARRAY), 1, 3).Text(), "MANY");
    SetCell(1, 3, 0);
}

// One removed before its first step was never counted in, so it takes nothing from the count.
TEST_F(NewerPeasant, OneRemovedBeforeItsSpawnStepLeavesTheCount)
{
    SetCell(1, 3, 3);
    CInstance* p = Create(Object::obj_peasant_001_NEWER, 3000, kGround);
    Destroy(p);
    EXPECT_EQ(Cell(1, 3), 3);
}

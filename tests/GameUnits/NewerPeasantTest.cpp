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

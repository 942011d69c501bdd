// The animals and props as a player meets them: the kinds and what each can do, the cows' and chickens' walk and
// their shared voice cool-down, a hit breaking any of them, eating, the end of the stage, and the culls.
#include "tests/GameUnits/UnitsWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace Game;

class Misc : public UnitsWorld
{
protected:
    static constexpr int32_t kRow = 15;
    // Positions in the spawn draw of a cow, a chicken and a crate.
    static constexpr int kCow = 0, kChicken = 2, kCrate = 5;

    void SetUp() override
    {
        UnitsWorld::SetUp();
        SetGlobal(VAR(TIMER_MOO), 0);
        SetGlobal(VAR(TIMER_MOO_MAX), 60);
    }
    // An animal or prop of the kind at the given position of the spawn draw, facing right.
    CInstance* Made(int kind, double x = 3500)
    {
        Rolls(kIrandom, {1});
        Rolls(kChoose, {double(kind)});
        return Spawned(Object::obj_misc_001, x);
    }
};

TEST_F(Misc, SevenKindsInTheProportionsOfTheDrawAndOnlyCowsAndChickensAreAnimals)
{
    struct Kind
    {
        int count;
        bool edible;
        double reward;
    };
    const std::map<std::string, Kind> expected = {
        {"cow_idle_001", {2, true, 20}},     {"chicken_idle_001", {3, true, 10}}, {"crate_idle_001", {3, false, 0}},
        {"barrel_idle_001", {3, false, 0}},  {"hay_idle_001", {1, false, 0}},     {"wagon_idle_001", {1, false, 0}},
        {"wagonHay_idle_001", {1, false, 0}},
    };
    std::map<std::string, int> seen;
    for (int i = 0; i < 14; ++i)
    {
        CInstance* m = Made(i);
        const std::string type = Text(m, VAR(my_type));
        ASSERT_TRUE(expected.count(type)) << type;
        ++seen[type];
        const Kind& kind = expected.at(type);
        EXPECT_EQ(State(m), "IDLE [INI]");
        EXPECT_EQ(Real(m, VAR(can_be_eaten)), kind.edible ? 1 : 0) << type;
        EXPECT_EQ(Real(m, VAR(num_health)), 1);
        EXPECT_EQ(Real(m, VAR(image_xscale)), 1);
        if (kind.edible)
        {
            EXPECT_EQ(Real(m, VAR(num_reward_health)), kind.reward) << type;
        }
        Destroy(m);
    }
    for (const auto& [type, kind] : expected)
        EXPECT_EQ(seen[type], kind.count) << type;
    EXPECT_EQ(Cell(kRow, 3), 14);
}

TEST_F(Misc, ACowStepsOnceInThreeAChickenEveryStepAndPropsNeverMove)
{
    const double tiny = Global(VAR(RULER_TINY));
    struct Case
    {
        int kind;
        double moved; // after nine walking steps, in tiny rulers
    };
    const Case cases[] = {{kCow, 3 * 0.01}, {kChicken, 9 * 0.0075}};
    for (const Case& c : cases)
    {
        CInstance* m = Made(c.kind);
        Rolls(kIrandomRange, {5});
        Step(m);
        EXPECT_EQ(State(m), "IDLE [EXE]");
        Step(m, 4);
        EXPECT_EQ(State(m), "IDLE [EXE]");
        Step(m);
        EXPECT_EQ(State(m), "WALK [INI]");
        // Turned to the right, a walk of twenty steps.
        Rolls(kIrandom, {1});
        Rolls(kIrandomRange, {20});
        const double x = Real(m, VAR(x));
        Step(m);
        EXPECT_EQ(State(m), "WALK [EXE]");
        Step(m, 8);
        EXPECT_NEAR(Real(m, VAR(x)), x + c.moved * tiny, 1e-3) << c.kind;
        Step(m, 12);
        EXPECT_EQ(State(m), "IDLE [INI]");
        Destroy(m);
    }
    CInstance* crate = Made(kCrate);
    const double x = Real(crate, VAR(x));
    Step(crate, 200);
    EXPECT_EQ(State(crate), "IDLE [EXE]");
    EXPECT_EQ(Real(crate, VAR(x)), x);
}

TEST_F(Misc, CowsAndChickensShareOneVoiceCoolDown)
{
    CInstance* cow = Made(kCow);
    CInstance* chicken = Made(kChicken, 3700);
    ClearLog();
    Set(cow, VAR(fsm_state), "WALK [INI]");
    Set(chicken, VAR(fsm_state), "WALK [INI]");
    Rolls(kRandomRange, {1.5});
    Rolls(kChoose, {0});
    Step({cow, chicken});
    const std::vector<double> played = Played();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0], Sound::sfx_moo1);
    EXPECT_EQ(Global(VAR(TIMER_MOO)), 90);

    // The cool-down is 60 times the draw, halves rounded to the even neighbour.
    const std::pair<double, double> draws[] = {{0.8, 48}, {0.875, 52}, {1.125, 68}, {1.0125, 61}};
    for (const auto& [draw, coolDown] : draws)
    {
        SetGlobal(VAR(TIMER_MOO), 0);
        Set(cow, VAR(fsm_state), "WALK [INI]");
        Rolls(kRandomRange, {draw});
        Step(cow);
        s_Rolls[kRandomRange].clear();
        s_Rolls[kChoose].clear();
        EXPECT_EQ(Global(VAR(TIMER_MOO)), coolDown) << draw;
    }
}

TEST_F(Misc, AnyHitBreaksItSilentlyAndItIsGoneFortyFiveStepsLater)
{
    for (const int kind : {kCow, kCrate})
    {
        CInstance* m = Made(kind);
        Step(m);
        ClearLog();
        Set(m, VAR(fsm_state), "BEING HIT [INI]");
        Step(m);
        EXPECT_EQ(State(m), "DIE [EXE]");
        EXPECT_LT(Real(m, VAR(num_vspeed)), 0);
        EXPECT_TRUE(Played().empty());
        Set(m, VAR(image_alpha), 0);
        Step(m, 44);
        EXPECT_TRUE(Alive(m));
        Step(m);
        EXPECT_FALSE(Alive(m)) << kind;
        EXPECT_EQ(Cell(kRow, 3), 0);
    }
}

TEST_F(Misc, AnEatenAnimalFeedsTheMonsterAndAtTheStagesEndAnimalsCallOut)
{
    Set(m_Monster, VAR(has_health), 1);
    Set(m_Monster, VAR(num_health), 100);
    Set(m_Monster, VAR(num_health_max), 1000);
    Set(m_Monster, VAR(timer_max_init), 1000);
    CInstance* cow = Made(kCow);
    Step(cow);
    Set(cow, VAR(fsm_state), "EAT [INI]");
    Step(cow, 10);
    EXPECT_EQ(State(cow), "EAT [INI]");
    Step(cow);
    EXPECT_EQ(State(cow), "DIE [INI]");
    // A quarter of the cow's reward of 20.
    EXPECT_EQ(Real(m_Monster, VAR(num_health)), 105);
    Destroy(cow);

    std::vector<CInstance*> all = {Made(kCow), Made(kChicken), Made(kCrate)};
    ClearLog();
    SetGlobal(VAR(GAMEPLAY_ENDING), 1);
    Step({all[0], all[1], all[2]});
    for (CInstance* m : all)
        EXPECT_EQ(State(m), "DIE [INI]");
    Step({all[0], all[1], all[2]});
    for (CInstance* m : all)
        EXPECT_EQ(State(m), "DIE [EXE]");
    EXPECT_EQ(Played(), (std::vector<double>{Sound::sfx_moo2, Sound::sfx_chicken3}));
}

TEST_F(Misc, TheSurplusFarOffTheStageAndAnythingPastTheRoomEdgeIsRemovedOnce)
{
    const double large = Global(VAR(RULER_LARGE));
    const double tiny = Global(VAR(RULER_TINY));
    struct Case
    {
        double x;
        bool overCap, dying;
        bool removed;
    };
    const Case cases[] = {
        {2000 - 2 * large - 10, true, false, true},   // surplus, left of the stage
        {6000 + 2 * large + 10, true, false, true},   // surplus, right of the stage
        {2000 - 2 * large - 10, false, false, false}, // at the cap it stays
        {8000 + tiny + 10, false, false, true},       // past the room edge whatever the cap
        {-tiny - 10, true, false, true},              // both at once: counted off once
        {-tiny - 10, true, true, false},              // a dying one is never culled
    };
    for (const Case& c : cases)
    {
        CInstance* m = Made(kCrate, 3500);
        SetCell(kRow, 3, 5);
        SetCell(kRow, 4, c.overCap ? 4 : 5);
        Set(m, VAR(x), c.x);
        if (c.dying)
        {
            Set(m, VAR(fsm_state), "DIE [EXE]");
            Set(m, VAR(timer_die), 45);
        }
        Step(m);
        EXPECT_EQ(!Alive(m), c.removed) << c.x;
        EXPECT_EQ(Cell(kRow, 3), c.removed ? 4 : 5) << c.x;
        if (Alive(m)) Destroy(m);
    }
}

TEST_F(Misc, OneSetDownJustOutsideAStageEdgeAsTheSpawnerDoesStays)
{
    // The stage's own edges: the spawner puts a prop a tiny ruler beyond either one.
    SetGlobal(VAR(ROOM_LEFT), -3600);
    SetGlobal(VAR(ROOM_RIGHT), 3600);
    const double tiny = Global(VAR(RULER_TINY));
    for (double x : {-3600 - tiny, 3600 + tiny})
    {
        CInstance* m = Made(kCow, x);
        const double counted = Cell(kRow, 3);
        Rolls(kIrandom, {1});
        Step(m);
        ASSERT_TRUE(Alive(m)) << x;
        EXPECT_EQ(Cell(kRow, 3), counted) << x;
        Destroy(m);
    }
}

TEST_F(Misc, WhilePausedNothingMovesOrCountsDown)
{
    CInstance* chicken = Made(kChicken);
    Rolls(kIrandom, {1});
    Set(chicken, VAR(fsm_state), "WALK [INI]");
    Step(chicken);
    const double x = Real(chicken, VAR(x));
    const double timer = Real(chicken, VAR(timer_ai));
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    Step(chicken, 10);
    EXPECT_EQ(Real(chicken, VAR(x)), x);
    EXPECT_EQ(Real(chicken, VAR(timer_ai)), timer);
    EXPECT_EQ(State(chicken), "WALK [EXE]");
    // The end of the stage still reaches a paused animal.
    SetGlobal(VAR(GAMEPLAY_ENDING), 1);
    Step(chicken);
    EXPECT_EQ(State(chicken), "DIE [INI]");
}

// At every size of the art an animal or prop is drawn as wide as it is tall, facing the side it drew, where
// its spawn set the horizontal scale to exactly 1 or -1: at the 4K and low sizes it was drawn four times too
// wide or squeezed.
TEST_F(Misc, AtEverySizeOfTheArtItIsDrawnInProportionFacingItsSide)
{
    for (const auto& [type, scale] : {std::pair<double, double>{100, 0.25}, {15, 1.666}, {25, 1}})
    {
        SCOPED_TRACE(type);
        SetGlobal(VAR(ASSET_TYPE), type);
        SetGlobal(VAR(ASSET_SCALE), scale);
        for (const double side : {0.0, 1.0})
        {
            Rolls(kIrandom, {side});
            Rolls(kChoose, {double(kCrate)});
            CInstance* m = Spawned(Object::obj_misc_001, 3500);
            EXPECT_EQ(Real(m, VAR(is_facing)), side * 2 - 1);
            EXPECT_FLOAT_EQ(Real(m, VAR(image_xscale)), (side * 2 - 1) * scale);
            EXPECT_FLOAT_EQ(Real(m, VAR(image_yscale)), scale);
            Destroy(m);
        }
    }
    SetGlobal(VAR(ASSET_TYPE), 25);
    SetGlobal(VAR(ASSET_SCALE), 1);
}

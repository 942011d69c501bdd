// The common villager as a player meets it: it spawns and idles, panics near the monster and runs, is
// knocked about, eaten and culled, and dies with the stage; the crowd's screams share one cool-down.
#include "tests/GameUnits/UnitsWorld.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Game;

class Villager : public UnitsWorld
{
protected:
    double Tiny() { return Global(VAR(RULER_TINY)); }
    bool PlayedAny(std::initializer_list<double> sounds)
    {
        const std::vector<double> played = Played();
        return std::any_of(played.begin(), played.end(), [&](double s)
                           { return std::find(sounds.begin(), sounds.end(), s) != sounds.end(); });
    }
};

TEST_F(Villager, SpawnsCountedAndIdlesForItsDrawnTimeThenWalks)
{
    CInstance* v = Create(Object::obj_peasant_001, 2500, kGround);
    EXPECT_EQ(State(v), "SPAWN [INI]");
    EXPECT_EQ(Real(v, VAR(depth_init)), Real(v, VAR(depth)));
    Step(v);
    EXPECT_EQ(Real(v, VAR(has_spawned)), 1);
    EXPECT_EQ(Cell(1, 3), 1);
    EXPECT_EQ(State(v), "IDLE [INI]");
    EXPECT_EQ(Real(v, VAR(can_flee)), 1);
    EXPECT_EQ(Real(v, VAR(timer_cant_flee)), -1);
    EXPECT_GE(Real(v, VAR(move_speed_x)), 0.01 * Tiny());
    EXPECT_LE(Real(v, VAR(move_speed_x)), 0.02 * Tiny());

    // The entry and its first per-step pass share a step.
    Rolls(kIrandomRange, {2});
    Step(v);
    EXPECT_EQ(State(v), "IDLE [EXE]");
    EXPECT_EQ(Real(v, VAR(timer_ai)), 199);
    EXPECT_DOUBLE_EQ(Real(v, VAR(move_speed_x)), 0.01 * Tiny());
    Step(v, 199);
    EXPECT_EQ(State(v), "IDLE [EXE]");
    Step(v);
    EXPECT_EQ(State(v), "WALK [INI]");
    Rolls(kIrandom, {0});
    Rolls(kIrandomRange, {1});
    const double x = Real(v, VAR(x));
    Step(v);
    EXPECT_EQ(State(v), "WALK [EXE]");
    EXPECT_EQ(Real(v, VAR(is_facing)), -1);
    EXPECT_NEAR(Real(v, VAR(x)), x - 0.01 * Tiny(), 1e-3);
}

TEST_F(Villager, SpawnProtectionKeepsItScaredAndUnhurtThenSetsItRunning)
{
    struct Case
    {
        double timer;
        int invincibleSteps;
    };
    for (const Case c : {Case{2, 0}, Case{30, 28}})
    {
        CInstance* v = Create(Object::obj_peasant_001, 2500, kGround);
        Set(v, VAR(timer_invincible), c.timer);
        Step(v);
        for (int i = 0; i < c.invincibleSteps; ++i)
        {
            EXPECT_EQ(Real(v, VAR(is_invincible)), 1) << c.timer << " step " << i + 1;
            EXPECT_EQ(Real(v, VAR(ai_active)), 0) << c.timer << " step " << i + 1;
            EXPECT_NE(State(v), "RUN [INI]") << c.timer << " step " << i + 1;
            Step(v);
        }
        EXPECT_EQ(State(v), "RUN [INI]") << c.timer;
        EXPECT_EQ(Real(v, VAR(is_invincible)), 0) << c.timer;
        EXPECT_EQ(Real(v, VAR(ai_active)), 1) << c.timer;
        Destroy(v);
    }
}

TEST_F(Villager, TheMonsterCloseByScaresItOnceWithAGaspThatTheCrowdShares)
{
    CInstance* a = Create(Object::obj_peasant_001, 4050, kGround);
    CInstance* b = Create(Object::obj_peasant_001, 3950, kGround);
    // Speed, facing, scare roll and flee coin of each: both are scared in their very first step, and only
    // the first flees.
    Rolls(kRandomRange, {1, 1});
    Rolls(kIrandom, {1, 10, 0, 0, 10, 80});
    Step({a, b});
    EXPECT_EQ(State(a), "SCARED [INI]");
    EXPECT_EQ(State(b), "SCARED [INI]");
    EXPECT_EQ(Real(a, VAR(is_fleeing)), 1);
    EXPECT_EQ(Real(b, VAR(is_fleeing)), 0);
    // Scared before its first idle, it keeps the speed its spawn drew.
    EXPECT_EQ(Real(a, VAR(move_speed_x)), 1);
    Rolls(kRandomRange, {0.8});
    Step({a, b});
    EXPECT_EQ(State(a), "SCARED [EXE]");
    EXPECT_EQ(Real(a, VAR(can_flee)), 0);
    EXPECT_EQ(Global(VAR(TIMER_SCREAM)), 48);
    // Only the first gasps: the second is inside the shared cool-down.
    EXPECT_EQ(Played().size(), 1u);
    EXPECT_TRUE(PlayedAny({Sound::sfx_gasp, Sound::sfx_gasp2}));

    // Once the scared animation is over it runs, three times as fast as it walks, away from the monster.
    Set(a, VAR(image_index), 1000);
    Step(a);
    EXPECT_EQ(State(a), "RUN [INI]");
    Rolls(kIrandom, {0});
    const double x = Real(a, VAR(x));
    Step(a);
    EXPECT_EQ(State(a), "RUN [EXE]");
    EXPECT_EQ(Real(a, VAR(is_facing)), 1);
    EXPECT_GT(Real(a, VAR(x)), x);
    // A running villager is never scared again.
    for (int i = 0; i < 20; ++i)
        Step(a);
    EXPECT_EQ(State(a), "RUN [EXE]");
}

TEST_F(Villager, ReachingTheRoomEdgeWhileRunningTurnsItAboutAndEndsTheFlight)
{
    CInstance* v = Spawned(Object::obj_peasant_001, 30);
    Set(v, VAR(fsm_state), "RUN [INI]");
    Set(v, VAR(can_bump_wall), 1);
    CallScript(Script::scr_face_exe, v, v, {-1});
    Rolls(kIrandom, {50});
    for (int i = 0; i < 40 && Real(v, VAR(is_facing)) < 0; ++i)
        Step(v);
    EXPECT_EQ(Real(v, VAR(is_facing)), 1);
    EXPECT_EQ(Real(v, VAR(is_fleeing)), 0);
    EXPECT_EQ(Real(v, VAR(has_bumped_wall)), 0);
}

TEST_F(Villager, TheCullSparesBuildersAndTheDyingAndTheCleanUpLeavesTheCount)
{
    const double margin = 3 * Global(VAR(RULER_LARGE));
    struct Case
    {
        double x;
        const char* state;
        double count;
        bool culled;
    };
    const Case cases[] = {
        {2000 - margin - 1, "IDLE [EXE]", 81, true},  {2000 - margin, "IDLE [EXE]", 81, false},
        {6000 + margin + 1, "WALK [EXE]", 81, true},  {2000 - margin - 1, "BUILD [EXE]", 81, false},
        {2000 - margin - 1, "DIE [EXE]", 81, false},  {2000 - margin - 1, "IDLE [EXE]", 80, false},
    };
    SetGlobal(VAR(ROOM_LEFT), -8000);
    SetGlobal(VAR(ROOM_RIGHT), 16000);
    for (const Case& c : cases)
    {
        CInstance* v = Spawned(Object::obj_peasant_001, c.x);
        Set(v, VAR(fsm_state), c.state);
        Set(v, VAR(image_alpha), 1);
        SetCell(1, 3, c.count);
        Step(v);
        EXPECT_EQ(Alive(v), !c.culled) << c.x << " " << c.state;
        EXPECT_EQ(Cell(1, 3), c.culled ? c.count - 1 : c.count) << c.x << " " << c.state;
        if (Alive(v)) Destroy(v);
    }

    // Far outside the room the clean-up removes it without counting it out.
    SetGlobal(VAR(ROOM_LEFT), 0);
    SetCell(1, 3, 5);
    CInstance* v = Spawned(Object::obj_peasant_001, 4000);
    Set(v, VAR(x), -Global(VAR(RULER_LARGE)) - 10);
    Step(v);
    EXPECT_FALSE(Alive(v));
    EXPECT_EQ(Cell(1, 3), 6);
}

TEST_F(Villager, PauseFreezesItsStateButNotTheEndOfTheStage)
{
    CInstance* v = Spawned(Object::obj_peasant_001, 2500);
    Rolls(kIrandomRange, {1});
    Step(v);
    const double timer = Real(v, VAR(timer_ai));
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    Step(v, 5);
    EXPECT_EQ(Real(v, VAR(timer_ai)), timer);
    EXPECT_EQ(State(v), "IDLE [EXE]");

    SetGlobal(VAR(GAMEPLAY_ENDING), 1);
    Step(v);
    EXPECT_EQ(State(v), "DIE [INI]");
    Set(v, VAR(fsm_state), "BUILD [EXE]");
    Step(v);
    EXPECT_EQ(State(v), "DIE [INI]");
    Set(v, VAR(fsm_state), "DIE [EXE]");
    Step(v);
    EXPECT_EQ(State(v), "DIE [EXE]");
}

TEST_F(Villager, AnEatenVillagerIsHeldTenStepsThenDiesAndIsCountedOut)
{
    CInstance* v = Spawned(Object::obj_peasant_001, 2500);
    Step(v);
    EXPECT_EQ(Cell(1, 3), 1);
    Set(v, VAR(fsm_state), "EAT [INI]");
    Set(v, VAR(num_health), 0);
    for (int i = 0; i < 10; ++i)
    {
        Step(v);
        EXPECT_EQ(State(v), "EAT [INI]") << i;
    }
    Step(v);
    EXPECT_EQ(State(v), "DIE [INI]");
    EXPECT_EQ(Real(v, VAR(ai_active)), 0);
    Step(v);
    EXPECT_EQ(State(v), "DIE [EXE]");
    // One scream for the whole swallow: the cool-down and the still-playing voice hold the rest.
    const std::vector<double> played = Played();
    EXPECT_EQ(std::count_if(played.begin(), played.end(),
                            [](double s) { return s >= Sound::sfx_scream && s <= Sound::sfx_scream5; }),
              1);
    Set(v, VAR(image_alpha), 0);
    Step(v);
    EXPECT_FALSE(Alive(v));
    EXPECT_EQ(Cell(1, 3), 0);
}

TEST_F(Villager, ARageBlowThrowsItAwayFromTheMonsterAndItLandsRunning)
{
    Set(m_Monster, VAR(fsm_attack), "RAGE [EXE]");
    for (const double side : {1.0, -1.0})
    {
        CInstance* v = Spawned(Object::obj_peasant_001, 4000 + side * 100);
        Set(v, VAR(num_health), 5);
        Set(v, VAR(fsm_state), "BEING HIT [INI]");
        // The entry and its first pass share the step: no random death in either.
        Rolls(kIrandom, {50});
        Step(v);
        EXPECT_EQ(State(v), "BEING HIT [EXE]");
        EXPECT_DOUBLE_EQ(Real(v, VAR(num_hspeed)), side * 0.15 * Tiny()) << side;
        EXPECT_LT(Real(v, VAR(image_angle_mod)), 0);
        // No random death, then the landing.
        Rolls(kIrandom, {50});
        Set(v, VAR(timer_state_being_hit_abort), 1);
        Step(v);
        EXPECT_EQ(State(v), "RUN [INI]") << side;
        Destroy(v);
    }
}

// Barracks and towers as the player meets them: the units they send, how damage hurries them, and their
// ruins.
#include "tests/GameBuildings/BuildingsWorld.h"

#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Room.h"

#include <map>

using namespace Game;

// Raises barracks and towers in a game world, steps them and reads back their variables, the
// number of units standing and the recorded calls. The kinds of unit are steered through table
// rows, where the row number is also the value found in which_unit. The fixture first switches
// every listed row off in column 2, so a test has to enable the kinds it wants before the building
// gets to its send. Steps are counted exactly, because most expectations hang on the step in which
// a count-down runs out.
class SoldierBuildingsTest : public BuildingsWorld
{
protected:
    void SetUp() override
    {
        BuildingsWorld::SetUp();
        for (int32_t row : {2, 3, 5, 9, 10, 11, 12, 13})
            SetCell(row, 2, 0);
    }
    // Only knights may be sent, with room for more.
    void KnightsOnly()
    {
        // Column 2 enables the kind, column 3 holds how many there are and column 4 how many there
        // may be. With 0 of 10 standing, a send is allowed.
        SetCell(2, 2, 1);
        SetCell(2, 3, 0);
        SetCell(2, 4, 10);
    }
};

TEST_F(SoldierBuildingsTest, HealthComesFromTheBuildingKind)
{
    EXPECT_EQ(Real(Raise(Object::obj_barracks_001, 0), VAR(num_health)), 200);
    EXPECT_EQ(Real(Raise(Object::obj_tower_001, 600), VAR(num_health)), 300);
}

TEST_F(SoldierBuildingsTest, TheFirstUnitMarchesOutInTheEleventhIdleStep)
{
    KnightsOnly();
    for (int32_t object : {Object::obj_barracks_001, Object::obj_tower_001})
    {
        // Knights sent by the first building are still standing when the second is tried, so the
        // test compares against a count taken beforehand and not against 0.
        const int32_t before = Count(Object::obj_knight_001);
        CInstance* building = Raise(object, 300);
        Step(building, 10);
        EXPECT_EQ(Count(Object::obj_knight_001), before);
        Step(building);
        ASSERT_EQ(Count(Object::obj_knight_001), before + 1);
        EXPECT_EQ(Real(building, VAR(which_unit)), 2);
        const double timer = Real(building, VAR(timer_spawn_unit));
        // The lower bound is 99, while the game-over test below asks for 100. A timer drawn as 100
        // that has already lost one count passes here too.
        EXPECT_TRUE(timer >= 99 && timer <= 500) << timer;
    }
    // Both buildings stand at x 300, so it does not matter which of the two knights instance_find
    // returns for index 0.
    const Value knight = Call(BUILTIN(instance_find), m_pSelf, m_pSelf, {Object::obj_knight_001, 0});
    CInstance* unit = FindInstance(ToIndex(knight.Real()));
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(Real(unit, VAR(is_from_barracks)), 1);
    EXPECT_EQ(Real(unit, VAR(x)), 300);
}

TEST_F(SoldierBuildingsTest, NothingIsSentAtTheCap)
{
    KnightsOnly();
    // The count now equals the limit of 10 set by KnightsOnly. The kind is still chosen, as
    // which_unit 2 shows, but no knight appears.
    SetCell(2, 3, 10);
    CInstance* barracks = Raise(Object::obj_barracks_001, 0);
    Step(barracks, 11);
    EXPECT_EQ(Count(Object::obj_knight_001), 0);
    EXPECT_EQ(Real(barracks, VAR(which_unit)), 2);
}

TEST_F(SoldierBuildingsTest, WithNoKindEnabledTheSendIsGivenUp)
{
    SetGlobal(VAR(DEBUG_MODE), 1);
    CInstance* tower = Raise(Object::obj_tower_001, 0);
    Step(tower, 11);
    // No row is enabled here, so the search for a kind ends with -1 in which_unit instead of a row
    // number.
    EXPECT_EQ(Real(tower, VAR(which_unit)), -1);
    bool told = false;
    // Other debug lines may be in the log as well, so the whole list is searched. The wording says
    // Barracks for a tower too; only the object name in it changes.
    for (const Recorded& call : Calls("show_debug_message"))
        told = told || call.Text(0) == "Had to bail on: Barracks can't spawn obj_tower_001 unit!";
    EXPECT_TRUE(told);
}

TEST_F(SoldierBuildingsTest, DamageHurriesTheCountDown)
{
    struct Case
    {
        double health, perStep;
    };
    // A barracks starts with 200 health. At 100, exactly half, the count still drops by 1; at 99
    // it drops by 2, taking 50 to 48, and at 19 by 3, taking 50 to 47.
    for (const Case& c : {Case{200, 1}, Case{100, 1}, Case{99, 2}, Case{19, 3}})
    {
        CInstance* barracks = Raise(Object::obj_barracks_001, 0);
        // One step passes before health and timer are set, so that the values under test meet a
        // building that is already running and not its first step.
        Step(barracks);
        Set(barracks, VAR(num_health), c.health);
        Set(barracks, VAR(timer_spawn_unit), 50);
        Step(barracks);
        EXPECT_EQ(Real(barracks, VAR(timer_spawn_unit)), 50 - c.perStep) << c.health;
    }
}

// One draw picks among the eight rows with their own chances: knights 4 in 15, archers 5 in 15, every other
// kind 1 in 15.
TEST_F(SoldierBuildingsTest, ABarracksDrawsEachKindWithItsOwnChance)
{
    // Only archers are enabled, and the recorded choose answers 3, the archers' row. The draw
    // therefore lands on a kind that can be sent at once, and a single draw is enough.
    SetCell(3, 2, 1);
    SetCell(3, 3, 0);
    SetCell(3, 4, 10);
    Record(BUILTIN(choose), "choose", 3);
    CInstance* barracks = Raise(Object::obj_barracks_001, 700);
    // Calls made while the building was being raised are dropped, so the log holds just the draw
    // of these eleven steps.
    ClearLog();
    Step(barracks, 11);
    const std::vector<Recorded> draws = Calls("choose");
    ASSERT_EQ(draws.size(), 1u);
    std::map<double, int> chances;
    // Each argument of choose is equally likely, so a row's chance is the number of times it is
    // listed. The expected counts add up to 15: 4 + 5 + 6 times 1.
    for (const Game::Value& row : draws[0].arguments)
        ++chances[row.Real()];
    const std::map<double, int> expected = {{2, 4}, {3, 5}, {5, 1}, {9, 1}, {10, 1}, {11, 1}, {12, 1}, {13, 1}};
    EXPECT_EQ(chances, expected);
    ASSERT_EQ(Count(Object::obj_archer_001), 1);
    EXPECT_EQ(Real(barracks, VAR(which_unit)), 3);
}

// While the game is over the count-down stands and nothing is sent; a count-down hurried below 0 sends in the
// step that takes it there.
TEST_F(SoldierBuildingsTest, TheGameOverHoldsTheCountDownAndAHurriedOneSendsBelowZero)
{
    KnightsOnly();
    struct Case
    {
        double gameOver, health, timer;
        bool sent;
        double timerAfter;  // -1: re-armed to 100 to 500
    };
    // A game-over value of 0.6 counts as true and 0.5 as false, so the third case still counts
    // from 5 to 4. At 19 health a step takes 3: a timer of 2 goes to -1 and sends, while 3 stops
    // at exactly 0 and does not.
    for (const Case& c : {Case{0.6, 200, 0, false, 0}, Case{0.6, 200, 5, false, 5}, Case{0.5, 200, 5, false, 4},
                          Case{0, 19, 2, true, -1}, Case{0, 19, 3, false, 0}})
    {
        // The building is raised and takes its first step with the game running. The flag under
        // test covers just the one measured step and is cleared again after it.
        SetGlobal(VAR(GAMEPLAY_GAMEOVER), 0);
        const int32_t before = Count(Object::obj_knight_001);
        CInstance* barracks = Raise(Object::obj_barracks_001, 900);
        Step(barracks);
        Set(barracks, VAR(num_health), c.health);
        Set(barracks, VAR(timer_spawn_unit), c.timer);
        SetGlobal(VAR(GAMEPLAY_GAMEOVER), c.gameOver);
        Step(barracks);
        SetGlobal(VAR(GAMEPLAY_GAMEOVER), 0);
        EXPECT_EQ(Count(Object::obj_knight_001), before + (c.sent ? 1 : 0)) << c.gameOver << " " << c.timer;
        const double timer = Real(barracks, VAR(timer_spawn_unit));
        // A new timer is random, so a sent case can check its range only, while the other cases
        // know the exact value.
        if (c.timerAfter < 0)
            EXPECT_TRUE(timer >= 100 && timer <= 500) << timer;
        else
            EXPECT_EQ(timer, c.timerAfter) << c.gameOver << " " << c.timer;
    }
}

TEST_F(SoldierBuildingsTest, AHitKeepsABarracksReelingForAHundredSteps)
{
    KnightsOnly();
    CInstance* barracks = Raise(Object::obj_barracks_001, 0);
    Step(barracks, 3);
    const double timer = Real(barracks, VAR(timer_spawn_unit));
    Strike(barracks, 10);
    // After 99 steps the barracks is still reeling, and the step after that brings it back to
    // idle. The timer has not moved meanwhile, so a hit puts off the next unit instead of hurrying
    // it.
    Step(barracks, 99);
    EXPECT_EQ(Text(barracks, VAR(fsm_state)), "BEING HIT [EXE]");
    EXPECT_EQ(Real(barracks, VAR(timer_spawn_unit)), timer);
    Step(barracks);
    EXPECT_EQ(Text(barracks, VAR(fsm_state)), "IDLE [INI]");
}

TEST_F(SoldierBuildingsTest, ABarracksRuinCallsOffTheHudWarnings)
{
    CInstance* hud = Run_Room->CreateInstance(0, 0, Object::obj_gui_hud);
    CInstance* shown = Run_Room->CreateInstance(0, 0, Object::obj_gib_text);
    CInstance* idle = Run_Room->CreateInstance(0, 0, Object::obj_gib_text);
    Set(shown, VAR(fsm_state), "IDLE WARNING [EXE]");
    Set(idle, VAR(fsm_state), "NONE");
    // The hud refers to its two warning texts by instance id, and the ruin reaches them through
    // these variables.
    Set(hud, VAR(gib_text_warning1), shown->m_ID);
    Set(hud, VAR(gib_text_warning2), idle->m_ID);
    CInstance* barracks = Raise(Object::obj_barracks_001, 0);
    // Writing the state directly starts the collapse without having to strike the building down
    // first.
    Set(barracks, VAR(fsm_state), "DIE [INI]");
    Step(barracks, 2);
    EXPECT_EQ(Text(shown, VAR(fsm_state)), "IDLE NORMAL [EXE]");
    // A text that is not showing a warning keeps its state; the ruin does not force both texts to
    // the normal one.
    EXPECT_EQ(Text(idle, VAR(fsm_state)), "NONE");
    EXPECT_EQ(Animation(barracks), "destroyed_001");
}

TEST_F(SoldierBuildingsTest, SixBuildingsFellInOneStepEarnTheMassiveImpact)
{
    RecordScript(Script::scr_achievement_set, "scr_achievement_set");
    // The recorded getter answers 0, so the achievement reads as not yet earned.
    RecordScript(Script::scr_achievement_get, "scr_achievement_get", 0);
    std::vector<CInstance*> buildings;
    for (int i = 0; i < 6; ++i)
    {
        // Towers and houses alternate, which shows that different kinds of building add to the
        // same count. Each has 2 health left, so one strike of 2 fells it.
        buildings.push_back(Raise(i % 2 ? Object::obj_house_001 : Object::obj_tower_001, 200.0 * i));
        Set(buildings.back(), VAR(num_health), 2);
    }
    // The count is a global variable that the falling buildings raise, so it has to start from a
    // known 0.
    SetGlobal(VAR(ACHIEVEMENT_MULTIPLE_BUILDINGS), 0);
    for (size_t i = 0; i < 5; ++i)
    {
        Strike(buildings[i], 2);
        Step(buildings[i]);
    }
    EXPECT_TRUE(Calls("scr_achievement_set").empty());
    SetGlobal(VAR(ACHIEVEMENT_MULTIPLE_BUILDINGS), 0); // the monster's next step
    // Six buildings have now fallen in total, but the count was cleared after the fifth, so this
    // one is the first of a new step and earns nothing.
    Strike(buildings[5], 2);
    Step(buildings[5]);
    EXPECT_TRUE(Calls("scr_achievement_set").empty());
    // Five earlier falls are written in directly, which makes the next one the sixth. The building
    // used has fallen before, so is_invincible is cleared to let the second strike work.
    SetGlobal(VAR(ACHIEVEMENT_MULTIPLE_BUILDINGS), 5);
    Strike(buildings[0], 2);
    Set(buildings[0], VAR(is_invincible), 0);
    Step(buildings[0]);
    ASSERT_EQ(Calls("scr_achievement_set").size(), 1u);
    EXPECT_EQ(Calls("scr_achievement_set")[0].Real(0), 7);
}

// The earlier stage loops run on the stage controller in place of the live one: their openings, the waits
// for the first rampage, the older loop's timeline and the clock scripts that bring the kinds, the royals
// and the end of the stage.
#include "tests/Game/GameWorld.h"
#include "tests/GameStage/StageWorld.h"
#include "tests/fixtures/ErrorReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace Game;

// Drives each earlier stage loop and clock script directly on the controller and compares what a
// known number of passes leaves behind. SetUp clears the flags that hold a stage back and runs the
// game's own initialisation. A test then sets the clock, and where needed the count-down
// timer_gameplay_mod, calls Step, and reads the clock, the spawn table, the debug lines and the
// instances. With the count-down at 0 a single pass can move the clock on, so a test starts at the
// value it needs instead of playing up to it. In the table, column 2 switches a kind on and column
// 8 holds its interval multiplier.
class StageLoops : public StageWorld
{
protected:
    void SetUp() override
    {
        StageWorld::SetUp();
        // These are cleared before scr_gameplay_init, so that both the initialisation and the
        // first pass see a stage that is not paused, rampaging or over.
        for (const VariableSlotRecord* flag :
             {&VAR(PAUSE_GAMEPLAY), &VAR(GAMEPLAY_IS_RAMPAGING), &VAR(GAMEPLAY_GAMEOVER), &VAR(GAMEPLAY_ENDING),
              &VAR(BUILDINGS_DESTROYED)})
            SetGlobal(*flag, 0);
        // Text 89 is the first tutorial line. Texts 197 and 198 are the pieces from which the last
        // good loop puts together its eat prompt, text 90.
        SetLanguage(89, "EAT THEM ALL");
        SetLanguage(197, "PRESS ");
        SetLanguage(198, " TO EAT");
        Run(Script::scr_gameplay_init);
    }
    double Clock() { return GetReal(Controller(), VAR(timer_gameplay)); }
    void SetClock(double value) { Set(Controller(), VAR(timer_gameplay), value); }
    void Step(int32_t script, int count = 1)
    {
        for (int i = 0; i < count; ++i)
            Run(script);
    }
    // Compares whole lines, so the text given must match the logged line exactly; a part of it is
    // not found.
    bool Logged(const std::string& line)
    {
        return std::find(g_Fake.debugLines.begin(), g_Fake.debugLines.end(), line) != g_Fake.debugLines.end();
    }
    // Looks the id up afresh on each call, so the answer follows any change of ID_PLAYER. Tests
    // check the result for null before they write to it.
    CInstance* Player() { return Instance(GetGlobal(VAR(ID_PLAYER))); }
};

TEST_F(StageLoops, TheLastGoodLoopOpensThenWaitsForTheFirstRampageToStartAndEnd)
{
    Step(Script::scr_gameplay_update_LASTGOOD);
    EXPECT_EQ(Clock(), 2);
    EXPECT_EQ(GetReal(Controller(), VAR(timer_gameplay_pause)), 1);
    EXPECT_EQ(Count(Object::obj_house_001), 10);
    EXPECT_EQ(Cell(0, 3), 10);
    EXPECT_EQ(Count(Object::obj_bg_cloud_draw_001), 1);
    // A peasant of the first wave is known by its timer_cant_flee of 2000. Each comparison adds 1
    // or 0, so the sum is the number of such peasants.
    int firstWave = 0;
    for (CInstance* peasant : Instances(Object::obj_peasant_001))
        firstWave += GetReal(peasant, VAR(timer_cant_flee)) == 2000;
    EXPECT_EQ(firstWave, 20);
    // An rfind that may only match at position 0 is a test for how the text begins. The middle of
    // the prompt depends on the controls, so only its fixed pieces are compared.
    EXPECT_EQ(Language(90).rfind("PRESS ", 0), 0u);
    EXPECT_NE(Language(90).find(" TO EAT"), std::string::npos);
    EXPECT_NE(Language(91).find(" / "), std::string::npos);
    EXPECT_EQ(Cell(1, 2), 1);
    EXPECT_EQ(Cell(2, 2), 0);

    // Paused, nothing moves; then the first rampage starts and ends.
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    // The rampage is switched on while the game is still paused. Five passes must leave the clock
    // at 2, and the first pass after the pause then sees the rampage and moves to 3.
    SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 1);
    Step(Script::scr_gameplay_update_LASTGOOD, 5);
    EXPECT_EQ(Clock(), 2);
    SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
    Step(Script::scr_gameplay_update_LASTGOOD);
    EXPECT_EQ(Clock(), 3);
    Step(Script::scr_gameplay_update_LASTGOOD, 3);
    EXPECT_EQ(Clock(), 3) << "waits for the rampage to end";
    SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 0);
    Step(Script::scr_gameplay_update_LASTGOOD);
    EXPECT_EQ(Clock(), 4);
}

TEST_F(StageLoops, TheOldStyleLoopWaitsThenSwitchesTheKindsOnByItsTimeline)
{
    Step(Script::scr_gameplay_update_oldStyle);
    // The clock goes up in tenths here, which have no exact binary form, so these values are
    // compared with a small tolerance. The whole values further down are exact.
    EXPECT_NEAR(Clock(), 1.1, 1e-9);
    EXPECT_EQ(Count(Object::obj_house_001), 10);
    EXPECT_EQ(Language(90).rfind("Press ", 0), 0u);
    EXPECT_NE(Language(90).find(" to Eat and fill your Hunger Meter!"), std::string::npos);
    EXPECT_NE(Language(91).find(" or "), std::string::npos);
    Step(Script::scr_gameplay_update_oldStyle);
    EXPECT_NEAR(Clock(), 1.2, 1e-9);
    EXPECT_TRUE(Logged("Chillaxin"));
    SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 1);
    // Two passes move the clock by only one tenth: the first sees the rampage start, and the
    // second already waits for it to end.
    Step(Script::scr_gameplay_update_oldStyle, 2);
    EXPECT_NEAR(Clock(), 1.3, 1e-9);
    EXPECT_TRUE(Logged("waitin on ya..."));
    SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 0);
    Step(Script::scr_gameplay_update_oldStyle);
    EXPECT_EQ(Clock(), 2);
    EXPECT_EQ(GetReal(Controller(), VAR(timer_gameplay_mod)), 100);
    EXPECT_EQ(GetReal(Controller(), VAR(default_timer_spawn_mod)), 10);

    // One clock value per 35 steps; the knights come at 3, the archers at 5 with the knights slowed.
    int steps = 0;
    // The limit of 100 passes turns a clock that never moves into a failed count instead of a test
    // that hangs.
    while (Clock() < 3 && steps < 100)
    {
        Step(Script::scr_gameplay_update_oldStyle);
        ++steps;
    }
    EXPECT_EQ(steps, 35);
    EXPECT_EQ(Cell(2, 2), 1);
    EXPECT_EQ(Cell(2, 8), 2);
    // Seventy passes are two clock values at 35 each, which takes the clock from 3 to 5.
    Step(Script::scr_gameplay_update_oldStyle, 70);
    EXPECT_EQ(Clock(), 5);
    EXPECT_EQ(Cell(2, 8), 10);
    EXPECT_EQ(Cell(3, 2), 1);
}

TEST_F(StageLoops, TheOldStyleLoopHoldsItsClockForARoyalAndCutsTheIntervals)
{
    CInstance* player = Player();
    ASSERT_NE(player, nullptr);
    Set(player, VAR(is_touching_ground), 1);
    Set(player, VAR(num_hspeed), 0);
    // An empty count-down lets the very next pass move the clock. It is emptied again before each
    // later pass that has to move it, because a pass can fill it anew.
    Set(Controller(), VAR(timer_gameplay_mod), 0);
    SetClock(27);
    // At 40 the cut to a quarter gives 10, a result that shows the cut was made exactly once.
    SetCell(2, 8, 40);
    // In the air the princess waits, the clock holds at 28 and the intervals are cut to a quarter.
    Set(player, VAR(is_touching_ground), 0);
    Step(Script::scr_gameplay_update_oldStyle);
    EXPECT_EQ(Clock(), 28);
    EXPECT_EQ(GetReal(Controller(), VAR(timer_gameplay_pause)), 1);
    EXPECT_EQ(Cell(2, 8), 10);
    EXPECT_EQ(Count(Object::obj_princess_001), 0);
    Set(player, VAR(is_touching_ground), 1);
    // The clock goes to 29 in the same pass that brings the princess. The knights' multiplier
    // stays at 10, where another cut would have made it 2.5.
    Set(Controller(), VAR(timer_gameplay_mod), 0);
    Step(Script::scr_gameplay_update_oldStyle);
    EXPECT_EQ(Clock(), 29);
    EXPECT_EQ(Count(Object::obj_princess_001), 1);
    EXPECT_EQ(Cell(2, 8), 10) << "no cut at 29";
    Step(Script::scr_gameplay_update_oldStyle, 3);
    EXPECT_EQ(Clock(), 29) << "held while she is there";
    for (CInstance* princess : Instances(Object::obj_princess_001))
        Destroy(princess);
    // The destroyed princess must be out of the queues before the loop looks for her again;
    // otherwise the clock would stay held at 29.
    Run_ClearQueues();
    Set(Controller(), VAR(timer_gameplay_mod), 0);
    Step(Script::scr_gameplay_update_oldStyle, 2);
    EXPECT_EQ(Clock(), 30);
}

// This script reads the clock but is not relied on to move it, so the test sets 4 and 10 itself.
// At 4 it leaves only a debug line, and the knights stay off.
TEST_F(StageLoops, TheSmallClockScriptMarksFourAndBringsTheKnightsAtTen)
{
    SetClock(4);
    Step(Script::scr_gameplay_update_timer_LASTGOOD);
    EXPECT_TRUE(Logged("Made it to 4!"));
    EXPECT_EQ(Cell(2, 2), 0);
    SetClock(10);
    Step(Script::scr_gameplay_update_timer_LASTGOOD);
    EXPECT_EQ(Cell(2, 2), 1);
    EXPECT_EQ(Cell(2, 5), 0);
    EXPECT_EQ(Cell(2, 8), 2);
}

TEST_F(StageLoops, TheWaveClockBringsEachKindWhenEnoughBuildingsAreDown)
{
    CInstance* player = Player();
    ASSERT_NE(player, nullptr);
    // The player's first rampage has not ended yet, so this pass sets the pause flag and nothing
    // more. The same clock value goes through once first_rampage_end is set.
    SetClock(4);
    Step(Script::scr_gameplay_update_timer_DAMMIT);
    EXPECT_EQ(Clock(), 4) << "nothing before the first rampage has ended";
    EXPECT_EQ(GetReal(Controller(), VAR(timer_gameplay_pause)), 1);

    Set(player, VAR(first_rampage_end), 1);
    Step(Script::scr_gameplay_update_timer_DAMMIT);
    EXPECT_EQ(Clock(), 5);
    EXPECT_EQ(Cell(2, 2), 1);
    EXPECT_EQ(Cell(2, 8), 2);
    EXPECT_EQ(Count(Object::obj_gui_message_warning), 1);

    struct Case
    {
        double destroyed;
        bool rampaging;
        double clock;
    };
    SetClock(6);
    // The clock is set once, before the cases, because the first two must leave it at 6. The order
    // matters: only the last case, with 5 buildings and no rampage, moves it to 7.
    for (const Case& c : {Case{4, false, 6}, Case{5, true, 6}, Case{5, false, 7}})
    {
        SetGlobal(VAR(BUILDINGS_DESTROYED), c.destroyed);
        SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), c.rampaging ? 1 : 0);
        Step(Script::scr_gameplay_update_timer_DAMMIT);
        EXPECT_EQ(Clock(), c.clock) << c.destroyed << " " << c.rampaging;
    }
    EXPECT_EQ(Cell(3, 2), 1);
    EXPECT_EQ(Cell(2, 8), 10) << "the knights back to the usual interval";

    // A kind already on blocks its turn.
    SetClock(8);
    // The building count is met and the last case above ended without a rampage, so the switch set
    // by hand in row 4 is all that holds the clock at 8.
    SetGlobal(VAR(BUILDINGS_DESTROYED), 10);
    SetCell(4, 2, 1);
    Step(Script::scr_gameplay_update_timer_DAMMIT);
    EXPECT_EQ(Clock(), 8);
}

TEST_F(StageLoops, TheWaveClockBringsARoyalToAStillPlayerAwayFromIt)
{
    CInstance* player = Player();
    ASSERT_NE(player, nullptr);
    Set(player, VAR(first_rampage_end), 1);
    Set(player, VAR(is_touching_ground), 1);
    Set(player, VAR(num_hspeed), 0);
    const double large = Global(VAR(RULER_LARGE));
    // Four large rulers right of the middle puts the player clearly in the right half, so the
    // princess has to appear to its left, with room for the two rulers between them.
    Set(player, VAR(x), Global(VAR(ROOM_WIDTH)) * 0.5 + 4 * large);
    SetGlobal(VAR(BUILDINGS_DESTROYED), 80);
    // The step factor that clock 4 set on the way here.
    Set(Controller(), VAR(default_timer_spawn_mod), 10);
    SetClock(26);
    Step(Script::scr_gameplay_update_timer_DAMMIT);
    EXPECT_EQ(Clock(), 27);
    ASSERT_EQ(Count(Object::obj_princess_001), 1);
    CInstance* princess = Instances(Object::obj_princess_001)[0];
    EXPECT_LE(princess->m_X, GetReal(player, VAR(x)) - 2 * large) << "behind a player in the right half";
    // The place is drawn at random, so only its range is checked, with one unit of slack at the
    // room's edge.
    EXPECT_GE(princess->m_X, Global(VAR(ROOM_LEFT)) + large - 1);
    ASSERT_EQ(Count(Object::obj_gui_message_warning), 1);
    EXPECT_EQ(GetReal(Instances(Object::obj_gui_message_warning)[0], VAR(timer_display)), -9999);
}

TEST_F(StageLoops, TheWaveClockEndsTheStageWithMeatAndTheVillagesLastStand)
{
    CInstance* player = Player();
    ASSERT_NE(player, nullptr);
    Set(player, VAR(first_rampage_end), 1);
    SetGlobal(VAR(BUILDINGS_DESTROYED), 100);
    // The house is made by hand and has not run its own spawn step. Whatever that step would have
    // prepared has to be set up here before the script works on it.
    CInstance* house = Create(Object::obj_house_001, 100, Global(VAR(ROOM_GROUND)));
    // Its effects as its spawn step starts them; its Destroy frees them.
    for (int32_t effect :
         {Script::scr_part_smoking_init, Script::scr_part_burning_init, Script::scr_part_damage_increase_init,
          Script::scr_part_defense_increase_init, Script::scr_part_damage_defense_init})
        CallScript(effect, house, house, {0, 0, 0});
    CallScript(Script::scr_part_debris_init, house, house);
    Set(house, VAR(has_spawned), 1);
    // Health of 50 and invincibility are the opposite of what the last stand leaves, which is a
    // health of 1 and no protection, so both changes show.
    Set(house, VAR(num_health), 50);
    Set(house, VAR(is_invincible), 1);
    SetClock(32);
    // One pass goes from 32 to 35: it drops the meat, weakens the house and switches every row
    // from 1 to 15 off, then waits there while the house stands.
    Step(Script::scr_gameplay_update_timer_DAMMIT);
    EXPECT_TRUE(Logged("did I make it"));
    EXPECT_EQ(Count(Object::obj_meat_001), 11);
    EXPECT_EQ(Clock(), 35) << "the house still stands";
    EXPECT_EQ(GetReal(house, VAR(num_health)), 1) << "one hit left";
    EXPECT_EQ(GetReal(house, VAR(is_invincible)), 0);
    for (int32_t row = 1; row <= 15; ++row)
        EXPECT_EQ(Cell(row, 2), 0) << row;

    // Only what is already dying stays down.
    Set(house, VAR(fsm_state), "DIE [EXE]");
    // The clock goes on only when what remains is dying. With the house in its dying state the
    // next pass reaches 36 and sets both closing flags.
    Set(house, VAR(num_health), 0);
    Step(Script::scr_gameplay_update_timer_DAMMIT);
    EXPECT_EQ(Clock(), 36);
    EXPECT_EQ(Global(VAR(GAMEPLAY_GAMEOVER)), 1);
    EXPECT_EQ(Global(VAR(GAMEPLAY_ENDING)), 1);
    EXPECT_TRUE(Logged("timer_gameplay: 36"));
}

TEST_F(StageLoops, TheFirstLoopStartsWithTenHousesAndFifteenPeasantsAndNeverSpawns)
{
    // Taken before the first pass, so that the checks show what the loop itself leaves unchanged,
    // whatever the initialisation had put there.
    const double houses = Cell(0, 3);
    const int32_t clouds = Count(Object::obj_bg_cloud_draw_001);
    Step(Script::scr_gameplay_update_OLD);
    EXPECT_EQ(Clock(), 1);
    EXPECT_EQ(Count(Object::obj_house_001), 10);
    EXPECT_EQ(Cell(0, 3), houses) << "the house count is left alone";
    EXPECT_EQ(Count(Object::obj_bg_cloud_draw_001), clouds);
    EXPECT_EQ(GetReal(Controller(), VAR(num_entity)), 15);
    for (const int32_t row : {3, 5, 4})
        EXPECT_EQ(Cell(row, 4), 0) << row;
    // A pause set elsewhere does not hold its clock.
    Set(Controller(), VAR(timer_gameplay_pause), 1);
    // This loop takes 101 passes for one clock value, and the pause flag set just above makes no
    // difference to that count.
    Step(Script::scr_gameplay_update_OLD, 101);
    EXPECT_EQ(Clock(), 2);
}

TEST_F(StageLoops, TheDebugLoopHoldsItsClockAtFiveWithNoWaitBetweenSpawns)
{
    SetClock(5);
    // Rows 2 and 9 start from 7, a value the cut does not give, so the zeros at the end must come
    // from this pass.
    for (const int32_t row : {2, 9})
        SetCell(row, 8, 7);
    // Within one pass the clock goes from 5 to 6, the wizards are switched on, and the cut then
    // puts the clock back. That is why row 12 is on although the clock reads 5 again.
    Step(Script::scr_gameplay_update_debug);
    EXPECT_EQ(Clock(), 5) << "6 is cut back to 5";
    EXPECT_TRUE(Logged("Speed cut"));
    EXPECT_EQ(Cell(12, 2), 1) << "the wizards came at 6";
    for (const int32_t row : {2, 9})
        EXPECT_EQ(Cell(row, 8), 0) << row;
}

TEST_F(StageLoops, TheOrvelLoopSlowsEachKindWhenTheNextArrivesAndHalvesLateOn)
{
    SetClock(3);
    Step(Script::scr_gameplay_update_orvel);
    EXPECT_EQ(Clock(), 4);
    EXPECT_EQ(Cell(2, 8), 1000) << "the knights almost stop";
    EXPECT_EQ(Cell(3, 2), 1);
    EXPECT_EQ(Cell(3, 8), 2);
    // The knights still have the 1000 from the pass above, so one halving at 32 leaves 500. The
    // count-down is emptied because that pass may have filled it.
    SetClock(31);
    Set(Controller(), VAR(timer_gameplay_mod), 0);
    Step(Script::scr_gameplay_update_orvel);
    EXPECT_EQ(Clock(), 32);
    EXPECT_EQ(Cell(2, 8), 500);
}

TEST_F(StageLoops, TheLessOldLoopBringsTheQueenWhereverThePlayerIs)
{
    CInstance* player = Player();
    ASSERT_NE(player, nullptr);
    // In the air the player would keep a royal waiting in the old style loop. Here the queen comes
    // all the same.
    Set(player, VAR(is_touching_ground), 0);
    SetClock(19);
    Step(Script::scr_gameplay_update_LESSOLD);
    EXPECT_EQ(Count(Object::obj_queen_001), 1);
    // The single pass goes through 20, where the queen comes and the debug line is written, and on
    // to 21, because the hold looks for a princess and finds none.
    EXPECT_EQ(Clock(), 21);
    EXPECT_EQ(GetReal(Controller(), VAR(timer_gameplay_pause)), 0) << "released at once without a princess";
    EXPECT_TRUE(Logged("timer_gameplay: 20"));
}

TEST_F(StageLoops, ThePreTestLoopWritesTheEatPromptsInEnglishAndPassesEveryFiftyOneSteps)
{
    // Another language is made current, so that a prompt written to the English row can be told
    // apart from one written to the language in use.
    SetGlobal(VAR(LANG_DATA), 5);
    SetLanguage(90, "current language");
    Step(Script::scr_gameplay_update_preTest);
    EXPECT_NEAR(Clock(), 1.1, 1e-9);
    EXPECT_EQ(Language(90), "current language") << "the current language keeps its own text";
    // Row 3 of the language table is the English one. It is read directly because Language would
    // give the text of the current language.
    const Value english = GetGlobalAt(VAR(LANG_CURRENT), At(3, 90));
    ASSERT_NE(english.Text(), nullptr);
    EXPECT_EQ(std::string(english.Text()).rfind("Press ", 0), 0u);

    // The opening is left behind by hand: at clock 2, with no pause and a full count-down of 100,
    // the passes up to the next value can be counted.
    SetClock(2);
    Set(Controller(), VAR(timer_gameplay_pause), 0);
    Set(Controller(), VAR(timer_gameplay_mod), 100);
    int steps = 0;
    while (Clock() < 3 && steps < 100)
    {
        Step(Script::scr_gameplay_update_preTest);
        ++steps;
    }
    EXPECT_EQ(steps, 51);
    EXPECT_EQ(Cell(2, 2), 1);
}

// The timelines of the earlier loops, value by value: each pass that reaches a value switches its kinds on
// (or off), gives a newly brought kind its short multiplier and sends the kind brought before back to the
// usual one (1000 in the loop that nearly stops them). Every other cell is left as it was.
TEST_F(StageLoops, EachLoopsTimelineValueByValue)
{
    // One cell that a pass is expected to change, and the value it must hold afterwards.
    struct Cellv
    {
        int32_t row, column;
        double value;
    };
    // The clock value a pass arrives at, with the cells that must differ from their marks after
    // it. An empty entry is not needed for a value that changes nothing.
    struct Row
    {
        double clock;
        std::vector<Cellv> expected;
    };
    std::vector<Cellv> debugCut; // the debug loop's cut from 6 on: every multiplier but the barracks' to 0
    for (const int32_t row : {2, 3, 4, 5, 12, 13, 8, 7, 9, 10, 11})
        debugCut.push_back({row, 8, 0});
    // Adds the cut after the row's own cells. The comparison below lets the last matching entry
    // win, so a multiplier named in both ends as the cut's 0.
    const auto withCut = [&](std::vector<Cellv> cells)
    {
        cells.insert(cells.end(), debugCut.begin(), debugCut.end());
        return cells;
    };
    const struct
    {
        const char* name;
        int32_t script;
        std::vector<Row> rows;
    } members[] = {
        {"oldStyle",
         Script::scr_gameplay_update_oldStyle,
         {{7, {{3, 8, 10}, {4, 2, 1}}},
          {9, {{5, 2, 1}, {5, 8, 10}}},
          {11, {{5, 8, 10}, {12, 2, 1}, {12, 8, 40}}},
          {13, {{12, 8, 10}, {9, 2, 1}, {9, 8, 10}}},
          {15, {{9, 8, 10}, {8, 2, 1}}},
          {17, {{7, 2, 1}}},
          {19, {{10, 2, 1}, {10, 8, 10}}},
          {21, {{10, 8, 10}, {13, 2, 1}, {13, 8, 100}}},
          {23, {{13, 8, 10}, {11, 2, 1}}}}},
        {"preTest",
         Script::scr_gameplay_update_preTest,
         {{3, {{2, 2, 1}, {2, 8, 2}}},
          {5, {{2, 8, 10}, {3, 2, 1}, {3, 8, 2}}},
          {6, {{3, 8, 10}, {4, 2, 1}}},
          {7, {{5, 2, 1}, {5, 8, 10}}},
          {9, {{5, 8, 10}, {12, 2, 1}, {12, 8, 40}}},
          {12, {{12, 8, 10}, {13, 2, 1}, {13, 8, 100}}},
          {13, {{13, 8, 10}, {8, 2, 1}}},
          {15, {{7, 2, 1}}},
          {18, {{9, 2, 1}, {9, 8, 10}}},
          {22, {{9, 8, 10}, {10, 2, 1}, {10, 8, 10}}},
          {25, {{10, 8, 10}, {11, 2, 1}}}}},
        {"orvel",
         Script::scr_gameplay_update_orvel,
         {{2, {{2, 2, 1}, {2, 8, 2}}},
          {4, {{2, 8, 1000}, {3, 2, 1}, {3, 8, 2}}},
          {6, {{3, 8, 1000}, {4, 2, 1}}},
          {7, {{5, 2, 1}, {5, 8, 10}}},
          {9, {{5, 8, 1000}, {12, 2, 1}, {12, 8, 40}}},
          {12, {{12, 8, 1000}, {13, 2, 1}, {13, 8, 100}}},
          {13, {{13, 8, 1000}, {8, 2, 1}}},
          {15, {{7, 2, 1}}},
          {18, {{9, 2, 1}, {9, 8, 10}}},
          {22, {{9, 8, 1000}, {10, 2, 1}, {10, 8, 10}}},
          {25, {{10, 8, 1000}, {11, 2, 1}}}}},
        {"LESSOLD",
         Script::scr_gameplay_update_LESSOLD,
         {{2, {{10, 2, 0}}}, {5, {{3, 2, 1}, {7, 2, 1}}}, {8, {{5, 2, 1}}}}},
        {"debug",
         Script::scr_gameplay_update_debug,
         {{3, {{3, 2, 1}}},
          {4, {{4, 2, 1}}},
          {5, {{5, 2, 1}}},
          {9, withCut({{13, 2, 1}})},
          {12, withCut({{8, 2, 1}})},
          {13, withCut({{7, 2, 1}})},
          {15, withCut({{9, 2, 1}})},
          {18, withCut({{10, 2, 1}})},
          {20, withCut({{11, 2, 1}})}}},
    };
    for (const auto& member : members)
        for (const Row& r : member.rows)
        {
            // Names the loop and the clock value in a failure, since the same checks run for every
            // row of the table.
            SCOPED_TRACE(std::string(member.name) + " " + std::to_string(r.clock));
            // Every kind half on (which the spawner takes as off) with an odd multiplier, so that each change
            // shows. The count-downs are the spawner's to run and are not compared.
            for (int32_t row = 1; row <= 13; ++row)
            {
                SetCell(row, 2, 0.5);
                SetCell(row, 8, 77);
            }
            // The clock starts one short, with nothing to hold it, so exactly one pass arrives at
            // the value. For the orvel loop at 4 it starts at 3, and of the 26 cells compared
            // three change: row 2 gets multiplier 1000, row 3 is switched on and gets multiplier
            // 2.
            SetClock(r.clock - 1);
            Set(Controller(), VAR(timer_gameplay_pause), 0);
            Set(Controller(), VAR(timer_gameplay_mod), 0);
            Step(member.script);
            // The debug loop's cut sends the clock back to 5 from 6 on.
            ASSERT_EQ(Clock(), member.script == Script::scr_gameplay_update_debug && r.clock >= 6 ? 5 : r.clock);
            for (int32_t row = 1; row <= 13; ++row)
                for (const int32_t column : {2, 8})
                {
                    // A cell without an entry must still hold its mark, 0.5 or 77. This also
                    // catches a loop that touches a kind the table does not name.
                    double value = column == 2 ? 0.5 : 77;
                    for (const Cellv& e : r.expected)
                        if (e.row == row && e.column == column) value = e.value;
                    EXPECT_EQ(Cell(row, column), value) << "row " << row << " column " << column;
                }
        }
}

// The opening's tutorial lines: the first in large red, the second in a darker red below it, naming the
// gamepad at three quarters size when one is connected; both on the GUI layer, in their warning state, just
// behind the player.
TEST_F(StageLoops, TheOpeningsTutorialLines)
{
    CInstance* player = Player();
    ASSERT_NE(player, nullptr);
    const double small = Global(VAR(RULER_SMALL)), top = Global(VAR(GUI_TOP));
    // Both kinds of control run in one test. The clock is put back to 0 each time so that the
    // opening runs again and makes new lines, which the player's two variables then name.
    for (const bool pad : {false, true})
    {
        SCOPED_TRACE(pad);
        g_Fake.padConnected = pad;
        SetClock(0);
        Set(Controller(), VAR(timer_gameplay_pause), 0);
        Set(Controller(), VAR(timer_gameplay_mod), 0);
        Step(Script::scr_gameplay_update_LASTGOOD);
        CInstance* first = Instance(Get(player, VAR(gib_text_tutorial1)));
        CInstance* second = Instance(Get(player, VAR(gib_text_tutorial2)));
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        // This list is built after the pass because the loop writes texts 90 and 91 during the
        // opening; read earlier, they would not yet hold the prompt.
        const struct
        {
            CInstance* line;
            double y, scale, colour;
            std::string text;
        } lines[] = {{first, small * 1.7 + top, 1, 255, "EAT THEM ALL"},
                     {second, small * 2 + top, pad ? 0.75 : 1, 190, Language(pad ? 91 : 90)}};
        for (const auto& l : lines)
        {
            EXPECT_EQ(GetReal(l.line, VAR(x)), Global(VAR(GUI_CENTER_X)));
            EXPECT_FLOAT_EQ(GetReal(l.line, VAR(y)), l.y);
            EXPECT_FLOAT_EQ(GetReal(l.line, VAR(image_xscale)), l.scale);
            EXPECT_EQ(GetReal(l.line, VAR(my_color_font)), l.colour);
            EXPECT_EQ(Text(Get(l.line, VAR(my_text))), l.text);
            EXPECT_EQ(GetReal(l.line, VAR(is_gui)), 1);
            EXPECT_EQ(GetReal(l.line, VAR(my_blend_mode)), 1);
            // A larger depth is drawn further back, so two more than the player's puts the line
            // behind it.
            EXPECT_EQ(GetReal(l.line, VAR(depth)), GetReal(player, VAR(depth)) + 2);
            EXPECT_EQ(Text(Get(l.line, VAR(fsm_state))), "SPAWN WARNING [INI]");
        }
    }
    // The fake platform is shared, so the gamepad is taken away again once the test is done with
    // it.
    g_Fake.padConnected = false;
}

// With every slot taken no house is placed; the budget of 1,000 attempts runs out, which debug mode reports.
TEST_F(StageLoops, TheHousePlacementGivesUpWhenNoSlotIsFree)
{
    for (const double debug : {0.0, 1.0})
    {
        SCOPED_TRACE(debug);
        // Entries 32 to 68 are the 37 building slots. A 1 marks a slot as taken, and filling them
        // again in each round keeps the second one independent of the first.
        for (int32_t entry = 32; entry <= 68; ++entry)
            SetAt(Controller(), VAR(buildings_array), entry, 1);
        SetGlobal(VAR(DEBUG_MODE), debug);
        // Lines from earlier passes are dropped, so the check below sees only what this round
        // reported.
        g_Fake.debugLines.clear();
        // The initialisation may already have placed something, so the count before the pass is
        // the measure and not zero.
        const int32_t houses = Count(Object::obj_house_001);
        SetClock(0);
        Set(Controller(), VAR(timer_gameplay_pause), 0);
        Set(Controller(), VAR(timer_gameplay_mod), 0);
        Step(Script::scr_gameplay_update_LASTGOOD);
        EXPECT_EQ(Count(Object::obj_house_001), houses);
        EXPECT_EQ(GetReal(Controller(), VAR(num_buildings)), 0);
        // A thousand tenths off 100: 0 within the runner's tolerance, which ends the attempts.
        EXPECT_NEAR(Global(VAR(DO_EXIT)), 0, 1e-9);
        EXPECT_EQ(Logged("Had to bail on: Creating obj_main_engine buildings?"), debug == 1);
    }
    SetGlobal(VAR(DEBUG_MODE), 0);
}

// The first loop has no attempt budget: with fewer than ten slots free it fills those and goes on with
// the peasants rather than trying for ever.
TEST_F(StageLoops, TheFirstLoopFillsTheFreeSlotsWhenTenDoNotFit)
{
    // Of the 37 slots only 40, 50 and 60 are left free, so the loop can place three of its ten
    // houses.
    for (int32_t entry = 32; entry <= 68; ++entry)
        SetAt(Controller(), VAR(buildings_array), entry, entry == 40 || entry == 50 || entry == 60 ? 0 : 1);
    const int32_t houses = Count(Object::obj_house_001);
    Step(Script::scr_gameplay_update_OLD);
    EXPECT_EQ(Count(Object::obj_house_001), houses + 3);
    EXPECT_EQ(GetReal(Controller(), VAR(num_buildings)), 3);
    // A slot that was 0 and no longer is shows that a house was put there, so each of the three
    // was used.
    for (const int32_t entry : {40, 50, 60})
        EXPECT_NE(GetAt(Controller(), VAR(buildings_array), entry).Real(), 0) << entry;
    EXPECT_EQ(GetReal(Controller(), VAR(num_entity)), 15) << "the peasants still come";
}

// Every kind of the wave clock at its value: not one building short of its threshold, then at it, with the
// kind before it sent back to the usual interval, a built kind marked as placed, and its banner's two lines.
TEST_F(StageLoops, TheWaveClocksKindsRowByRow)
{
    CInstance* player = Player();
    ASSERT_NE(player, nullptr);
    Set(player, VAR(first_rampage_end), 1);
    for (int32_t n = 65; n <= 88; ++n)
        SetLanguage(n, ("T" + std::to_string(n)).c_str());
    const struct
    {
        // A previous value of -1 means that no earlier kind is sent back. A built kind keeps its
        // own multiplier and is marked in column 9, while the others get a multiplier of 2.
        double clock, destroyed;
        int32_t row, previous;
        bool built;
        int32_t text1, text2;
    } kinds[] = {
        {6, 5, 3, 2, false, 67, 68},     {8, 10, 4, 3, true, 69, 70},     {10, 20, 5, -1, false, 71, 72},
        {12, 25, 12, 5, false, 85, 86},  {14, 30, 9, 12, false, 79, 80},  {16, 35, 8, 9, true, 77, 78},
        {18, 45, 7, -1, true, 75, 76},   {20, 55, 10, -1, false, 81, 82}, {22, 60, 13, 10, false, 87, 88},
        {24, 70, 11, 13, false, 83, 84},
    };
    // The rows start at 6 and so skip clock 4, which normally sets this factor. The multiplier of
    // 10 expected for the previous kind needs it.
    Set(Controller(), VAR(default_timer_spawn_mod), 10);
    for (const auto& k : kinds)
    {
        SCOPED_TRACE(k.clock);
        // Old banners are removed and the queues cleared, so the single banner found after the
        // pass must be the one this kind brought.
        for (CInstance* banner : Instances(Object::obj_gui_message_warning))
            Destroy(banner);
        Run_ClearQueues();
        // All kinds are switched off again, since one left on would block its own turn. The 77 is
        // a mark that neither the short multiplier nor the usual one can be mistaken for.
        for (int32_t row = 2; row <= 13; ++row)
        {
            SetCell(row, 2, 0);
            SetCell(row, 8, 77);
            SetCell(row, 9, 0);
        }
        SetClock(k.clock);
        // For the row at 8, nine buildings leave the clock there. The tenth moves it to 9,
        // switches row 4 on, marks it as placed with its 77 kept, and sends row 3 back to 10.
        SetGlobal(VAR(BUILDINGS_DESTROYED), k.destroyed - 1);
        Step(Script::scr_gameplay_update_timer_DAMMIT);
        ASSERT_EQ(Clock(), k.clock) << "one building short";
        SetGlobal(VAR(BUILDINGS_DESTROYED), k.destroyed);
        Step(Script::scr_gameplay_update_timer_DAMMIT);
        ASSERT_EQ(Clock(), k.clock + 1);
        EXPECT_EQ(Cell(k.row, 2), 1);
        EXPECT_EQ(Cell(k.row, 8), k.built ? 77 : 2);
        EXPECT_EQ(Cell(k.row, 9), k.built ? 1 : 0);
        if (k.previous >= 0)
        {
            EXPECT_EQ(Cell(k.previous, 8), 10);
        }
        const std::vector<CInstance*> banners = Instances(Object::obj_gui_message_warning);
        ASSERT_EQ(banners.size(), 1u);
        EXPECT_EQ(Text(Get(banners[0], VAR(my_text1))), "T" + std::to_string(k.text1));
        EXPECT_EQ(Text(Get(banners[0], VAR(my_text2))), "T" + std::to_string(k.text2));
        EXPECT_NE(Instance(Get(banners[0], VAR(my_bg))), nullptr);
    }
}

// Each royal comes with its two lines and, for the princess and the queen, the banner's own colours; a player
// in the left half has the royal appear two large rulers or more ahead of it.
TEST_F(StageLoops, TheWaveClocksRoyalBanners)
{
    CInstance* player = Player();
    ASSERT_NE(player, nullptr);
    Set(player, VAR(first_rampage_end), 1);
    Set(player, VAR(is_touching_ground), 1);
    Set(player, VAR(num_hspeed), 0);
    const double large = Global(VAR(RULER_LARGE));
    // One large ruler from the left edge is well inside the left half, so the royal has to come
    // from the right.
    Set(player, VAR(x), Global(VAR(ROOM_LEFT)) + large);
    for (int32_t n = 99; n <= 104; ++n)
        SetLanguage(n, ("R" + std::to_string(n)).c_str());
    Set(Controller(), VAR(default_timer_spawn_mod), 10);
    // Packs a colour with red in the lowest byte and blue in the third: rgb(255, 0, 140) is 255 +
    // 140 * 65536 = 9175295.
    const auto rgb = [](double r, double g, double b) { return r + g * 256 + b * 65536; };
    const struct
    {
        double clock, destroyed;
        int32_t royal, text1, text2;
        bool coloured;
        double colour1, colour2, background, outline;
    } royals[] = {
        {26, 80, Object::obj_princess_001, 99, 100, true, rgb(255, 0, 140), rgb(170, 0, 90), rgb(100, 0, 60),
         rgb(255, 0, 200)},
        {28, 90, Object::obj_queen_001, 101, 102, true, 65280, rgb(0, 110, 0), rgb(0, 70, 0), 65280},
        {30, 100, Object::obj_king_001, 103, 104, false, 0, 0, 0, 0},
    };
    for (const auto& r : royals)
    {
        SCOPED_TRACE(r.clock);
        // Each royal's banner stays up for as long as the royal does, so the one from the row
        // before has to be removed by hand for the count of one to hold.
        for (CInstance* banner : Instances(Object::obj_gui_message_warning))
            Destroy(banner);
        Run_ClearQueues();
        SetCell(11, 8, 77);
        SetClock(r.clock);
        SetGlobal(VAR(BUILDINGS_DESTROYED), r.destroyed);
        Step(Script::scr_gameplay_update_timer_DAMMIT);
        ASSERT_EQ(Clock(), r.clock + 1);
        EXPECT_EQ(Cell(11, 8), r.royal == Object::obj_princess_001 ? 10 : 77) << "the riders slow for the princess";
        const std::vector<CInstance*> made = Instances(r.royal);
        ASSERT_EQ(made.size(), 1u);
        // The lower bound allows one unit of slack, while the upper one keeps the royal a full
        // large ruler inside the right edge.
        EXPECT_GE(made[0]->m_X, GetReal(player, VAR(x)) + 2 * large - 1);
        EXPECT_LE(made[0]->m_X, Global(VAR(ROOM_RIGHT)) - large);
        const std::vector<CInstance*> banners = Instances(Object::obj_gui_message_warning);
        ASSERT_EQ(banners.size(), 1u);
        CInstance* banner = banners[0];
        EXPECT_EQ(Text(Get(banner, VAR(my_text1))), "R" + std::to_string(r.text1));
        EXPECT_EQ(Text(Get(banner, VAR(my_text2))), "R" + std::to_string(r.text2));
        EXPECT_EQ(GetReal(banner, VAR(timer_display)), -9999);
        CInstance* background = Instance(Get(banner, VAR(my_bg)));
        ASSERT_NE(background, nullptr);
        if (r.coloured)
        {
            EXPECT_EQ(GetReal(banner, VAR(my_color1)), r.colour1);
            EXPECT_EQ(GetReal(banner, VAR(my_color2)), r.colour2);
            EXPECT_EQ(GetReal(background, VAR(color_bg)), r.background);
            EXPECT_EQ(GetReal(background, VAR(color_outline)), r.outline);
        }
        // A royal already there is not brought again.
        SetClock(r.clock);
        // The building count is still met and the player still stands, so the royal just made is
        // the only thing that can hold the clock.
        Step(Script::scr_gameplay_update_timer_DAMMIT);
        EXPECT_EQ(Clock(), r.clock);
        EXPECT_EQ(Instances(r.royal).size(), 1u);
    }
}

// A clock or house count that holds a text cannot be counted on: each loop's pass reports the language's
// operator error and leaves the text, where the text was read as 0 and the stage opened again (the first
// loop, whose houses have no attempt budget, then looked for free slots for ever).
TEST_F(StageLoops, AClockThatHoldsATextIsReportedAndLeftAsItIs)
{
    const struct
    {
        const char* what;
        int32_t script;
    } cases[] = {{"first", Script::scr_gameplay_update_OLD},        {"old style", Script::scr_gameplay_update_oldStyle},
                 {"pre-test", Script::scr_gameplay_update_preTest}, {"last good", Script::scr_gameplay_update_LASTGOOD},
                 {"less old", Script::scr_gameplay_update_LESSOLD}, {"debug", Script::scr_gameplay_update_debug},
                 {"orvel", Script::scr_gameplay_update_orvel}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Declared inside the loop, so that each case gets its own and a report is not carried
        // over from the loop tested before.
        CaughtErrors caught;
        Set(Controller(), VAR(timer_gameplay), "noon");
        // With no count-down and no pause the pass goes straight to adding to the clock, which is
        // where the text has to be noticed.
        Set(Controller(), VAR(timer_gameplay_mod), 0);
        Set(Controller(), VAR(timer_gameplay_pause), 0);
        const int32_t houses = Count(Object::obj_house_001);
        Run(c.script);
        EXPECT_TRUE(Fixture::Reported("unable to add a number to string"));
        EXPECT_EQ(Text(Get(Controller(), VAR(timer_gameplay))), "noon");
        EXPECT_EQ(Count(Object::obj_house_001), houses) << "the stage does not open again";
    }

    CaughtErrors caught;
    // The clock is a number again, so this pass gets as far as the opening and meets the text in
    // the house count instead.
    SetClock(0);
    Set(Controller(), VAR(timer_gameplay_mod), 0);
    SetGlobalAt(VAR(ENTITIES_ARRAY), 0, 3, "many");
    Run(Script::scr_gameplay_update_LASTGOOD);
    EXPECT_TRUE(Fixture::Reported("unable to add a number to string"));
    EXPECT_EQ(Text(GetGlobalAt(VAR(ENTITIES_ARRAY), 0, 3)), "many");
}

// A player id that names no instance (NaN, infinite, past 32 bits) makes the player's blocks run on no one,
// where it was read as -1 and they ran on the stage controller itself: tutorial texts kept on it and the first
// wave counted from its position.
TEST_F(StageLoops, APlayerIdThatIsNoIntegerNamesNoInstance)
{
    // The last id is 2 to the power of 32 plus 100001. Cut down to 32 bits it would become 100001
    // and could name a real instance, so it must be refused as a whole.
    const double ids[] = {std::nan(""), INFINITY, 4294967296.0 + 100001};
    for (const double id : ids)
    {
        SCOPED_TRACE(id);
        CaughtErrors caught;
        SetGlobal(VAR(ID_PLAYER), id);
        SetClock(0);
        Set(Controller(), VAR(timer_gameplay_mod), 0);
        Set(Controller(), VAR(timer_gameplay_pause), 0);
        Run(Script::scr_gameplay_update_LASTGOOD);
        int firstWave = 0;
        for (CInstance* peasant : Instances(Object::obj_peasant_001))
            firstWave += Exists(peasant, VAR(timer_cant_flee)) && GetReal(peasant, VAR(timer_cant_flee)) == 2000;
        EXPECT_EQ(firstWave, 0) << "no first wave without a player";
        EXPECT_FALSE(Exists(Controller(), VAR(gib_text_tutorial1))) << "nothing written on the controller";
        EXPECT_TRUE(Fixture::Reported("")) << Fixture::LastError();
    }
}

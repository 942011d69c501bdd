// The stage clock and the opening: the village, the tutorial lines, the first wave, the peasants' switch and
// the two rampage gates, as the controller's steps leave them.
#include "tests/GameStage/StageWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace Game;

// Drives the stage controller one update at a time and checks what each step leaves in the clock,
// the spawn table, the slot table and the instances. The set-up clears the global flags, supplies
// the language lines the opening uses, and runs the stage's set-up script, so the first step of a
// test is normally the opening. Later tests set the clock, its divider and its pause by hand to
// reach a phase without playing up to it. Just the update script runs here, so instances don't go
// through their own events between steps.
class StageLoop : public StageWorld
{
protected:
    // The flags and language lines are put in place before any step, because the opening composes
    // its tutorial text from entries 197 and 198 and shows entry 89 as it stands.
    void SetUp() override
    {
        StageWorld::SetUp();
        SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
        SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 0);
        SetGlobal(VAR(GAMEPLAY_GAMEOVER), 0);
        SetGlobal(VAR(BUILDINGS_DESTROYED), 0);
        SetLanguage(89, "EAT THEM ALL");
        SetLanguage(197, "PRESS");
        SetLanguage(198, "TO RAGE");
        Run(Script::scr_gameplay_init);
    }
    // Looks the monster up again on each call, so it follows a changed ID_PLAYER and gives null
    // when that holds no instance.
    CInstance* Player() { return Instance(GetGlobal(VAR(ID_PLAYER))); }
    double Clock() { return GetReal(m_pSelf, VAR(timer_gameplay)); }
    void Step() { Run(Script::scr_gameplay_update); }
};

// The set-up leaves the divider at 0, so this step already ticks. The clock goes to 1, the opening
// runs, and the clock is left at 2 and paused.
TEST_F(StageLoop, TheFirstStepRunsTheWholeOpeningAndLeavesTheClockPausedAtTwo)
{
    Step();
    EXPECT_EQ(Clock(), 2);
    EXPECT_EQ(GetReal(m_pSelf, VAR(timer_gameplay_pause)), 1);
    EXPECT_EQ(GetReal(m_pSelf, VAR(timer_gameplay_mod)), 0);
    EXPECT_NE(std::find(g_Fake.debugLines.begin(), g_Fake.debugLines.end(), "timer_gameplay: 1"),
              g_Fake.debugLines.end());

    // Ten houses on free slots of the block grid, each in the slot table and counted in.
    const std::vector<CInstance*> houses = Instances(Object::obj_house_001);
    ASSERT_EQ(houses.size(), 10u);
    EXPECT_EQ(Cell(0, 3), 10);
    std::set<double> slots;
    for (CInstance* house : houses)
    {
        const double slot = GetReal(house, VAR(my_slot));
        EXPECT_GE(slot, 32);
        // Slots 32 to 68 map to x from -3600 to 3600, for example (32 - 50) x 200 = -3600, so the
        // houses stay within the room's edges.
        EXPECT_LE(slot, 68);
        EXPECT_FLOAT_EQ(house->m_X, (slot - 50) * 200);
        EXPECT_FLOAT_EQ(house->m_Y, Global(VAR(ROOM_GROUND)));
        EXPECT_EQ(GetAt(m_pSelf, VAR(buildings_array), int32_t(slot)).Real(), house->m_ID);
        slots.insert(slot);
    }
    EXPECT_EQ(slots.size(), 10u) << "never two on one slot";
    EXPECT_EQ(Count(Object::obj_bg_cloud_draw_001), 1);

    // Twenty peasants around the monster at (0, -0.2 R) facing right, who do not flee yet.
    const double tiny = Global(VAR(RULER_TINY));
    const std::vector<CInstance*> peasants = Instances(Object::obj_peasant_001);
    // At least twenty, not exactly: the spawner also runs in this step and can add a peasant of
    // its own. The flee timer of 2000 marks the ones of the first wave.
    ASSERT_GE(peasants.size(), 20u);
    int32_t firstWave = 0;
    for (CInstance* peasant : peasants)
    {
        if (GetReal(peasant, VAR(timer_cant_flee)) != 2000) continue;
        ++firstWave;
        EXPECT_GE(peasant->m_X, float(-6 * tiny));
        EXPECT_LE(peasant->m_X, float(6 * tiny));
    }
    EXPECT_EQ(firstWave, 20);
    EXPECT_EQ(GetReal(Player(), VAR(num_firstWave)), 20);
    EXPECT_EQ(GetReal(Player(), VAR(timer_announcement)), 50);

    // Peasants on with the quick factor (and already attempted once), every soldier and trap off.
    EXPECT_EQ(Cell(1, 2), 1);
    EXPECT_EQ(Cell(1, 8), 2);
    // The table starts peasants at 0, so the attempt comes in the same step and restarts the
    // period at 5 to 10 times the factor 2, which is 10 to 20.
    EXPECT_GE(Cell(1, 5), 10);
    EXPECT_LE(Cell(1, 5), 20);
    for (int32_t row : {2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13})
        EXPECT_EQ(Cell(row, 2), 0) << row;
    EXPECT_EQ(Cell(15, 2), 1);
}

// The line is joined from entry 197, a space with the key in brackets, and entry 198, which is why
// no space follows the bracket. The two-binding line is written as well even when no gamepad is
// there, with nothing after its slash.
TEST_F(StageLoop, TheTutorialLinesNameTheRageBindingInFrontOfTheMonster)
{
    SetGlobal(VAR(INPUT_ACTION3_BIND), 40);
    Step();
    EXPECT_EQ(Language(90), "PRESS (DOWN)TO RAGE") << "the bound key by name";
    EXPECT_EQ(Language(91), "PRESS (DOWN) / TO RAGE") << "no gamepad: no button name";
    CInstance* player = Player();
    CInstance* first = Instance(Get(player, VAR(gib_text_tutorial1)));
    CInstance* second = Instance(Get(player, VAR(gib_text_tutorial2)));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Text(Get(first, VAR(my_text))), "EAT THEM ALL");
    EXPECT_EQ(Text(Get(second, VAR(my_text))), Language(90)) << "no gamepad: the keyboard line";
    for (CInstance* text : {first, second})
    {
        EXPECT_EQ(text->m_ObjectIndex, Object::obj_gib_text);
        EXPECT_EQ(GetReal(text, VAR(depth)), GetReal(player, VAR(depth)) + 2);
        EXPECT_EQ(Text(Get(text, VAR(fsm_state))), "SPAWN WARNING [INI]");
        EXPECT_EQ(GetReal(text, VAR(x)), Global(VAR(GUI_CENTER_X)));
        EXPECT_EQ(GetReal(text, VAR(my_blend_mode)), 1);
    }
    EXPECT_EQ(GetReal(first, VAR(my_color_font)), 255);
    EXPECT_EQ(GetReal(second, VAR(my_color_font)), 190);
    EXPECT_EQ(GetReal(second, VAR(image_xscale)), 1);
}

TEST_F(StageLoop, WithAGamepadTheSecondLineIsSmallerAndNamesBothBindings)
{
    g_Fake.padConnected = true;
    SetGlobal(VAR(INPUT_ACTION3_BIND), 88);
    SetGlobal(VAR(INPUT_ACTION3_BIND_GP), 32770);
    Step();
    CInstance* second = Instance(Get(Player(), VAR(gib_text_tutorial2)));
    ASSERT_NE(second, nullptr);
    // The double space comes from the separator ending in a space and the button's name starting
    // with one.
    EXPECT_EQ(Language(91), "PRESS (X) /  (btn 2)TO RAGE");
    EXPECT_EQ(Text(Get(second, VAR(my_text))), Language(91));
    EXPECT_EQ(GetReal(second, VAR(image_xscale)), 0.75);
}

// At x = 0 the wave surrounds the monster even when it faces left. Away from 0 it stands 9 to 21
// tiny units to the faced side. The bounds are multiples of the tiny ruler alone and don't add the
// monster's x.
TEST_F(StageLoop, TheFirstWaveStandsOnTheSideTheMonsterFaces)
{
    const double tiny = Global(VAR(RULER_TINY));
    const struct
    {
        double x, facing, low, high;
    } cases[] = {{0, -1, -6, 6}, {100, 1, 9, 21}, {100, -1, -21, -9}};
    for (const auto& c : cases)
    {
        // The product of position and facing tells the three cases apart in a failure: 0, 100 and
        // -100.
        SCOPED_TRACE(c.x * c.facing);
        for (CInstance* p : Instances(Object::obj_peasant_001))
            Destroy(p);
        // The peasants of the previous case are removed, and the clock, divider and pause go back
        // to 0, so that the next step runs the opening again.
        Run_ClearQueues();
        Set(m_pSelf, VAR(timer_gameplay), 0);
        Set(m_pSelf, VAR(timer_gameplay_mod), 0);
        Set(m_pSelf, VAR(timer_gameplay_pause), 0);
        Set(Player(), VAR(x), c.x);
        Set(Player(), VAR(is_facing), c.facing);
        Step();
        int32_t firstWave = 0;
        for (CInstance* peasant : Instances(Object::obj_peasant_001))
        {
            if (GetReal(peasant, VAR(timer_cant_flee)) != 2000) continue;
            ++firstWave;
            // The slack of 0.01 absorbs the rounding of positions stored as floats.
            EXPECT_GE(peasant->m_X, float(c.low * tiny) - 0.01f);
            EXPECT_LE(peasant->m_X, float(c.high * tiny) + 0.01f);
        }
        EXPECT_EQ(firstWave, 20);
    }
}

TEST_F(StageLoop, APausedGameChangesNothing)
{
    Step();
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    const double countdown = Cell(15, 5);
    const double peasants = Cell(1, 5);
    // Thirty steps are longer than the longest period of either kind, 10 for props and 20 for
    // peasants, so a count-down that still ran would have had time to restart.
    for (int32_t i = 0; i < 30; ++i)
        Step();
    EXPECT_EQ(Clock(), 2);
    EXPECT_EQ(Cell(15, 5), countdown);
    EXPECT_EQ(Cell(1, 5), peasants);
}

// The divider counts from 100 to 0 in a hundred steps, and the step that finds it at 0 ticks. The
// pause has to be cleared by hand because the opening set it.
TEST_F(StageLoop, TheClockTicksEveryHundredAndFirstStepWhileItRuns)
{
    Step(); // the opening
    Set(m_pSelf, VAR(timer_gameplay), 0);
    Set(m_pSelf, VAR(timer_gameplay_pause), 0);
    Set(m_pSelf, VAR(timer_gameplay_mod), 100);
    SetGlobal(VAR(ID_PLAYER), TARGET_NOONE);
    for (CInstance* p : Instances(Object::obj_player))
        Destroy(p);
    Run_ClearQueues();
    for (int32_t i = 0; i < 100; ++i)
        Step();
    EXPECT_EQ(Clock(), 0);
    Step();
    EXPECT_EQ(Clock(), 2) << "the 101st step ticks to 1, and the opening leaves it at 2";
}

// With the clock paused, each gate is still looked at in every step and opens in the first one
// where its condition holds: at 2 a rampage must be running, at 3 it must have ended. The monster
// stays short of its first rampage end, so the clock stops at 4.
TEST_F(StageLoop, TheRampageGatesOpenTheDirectorsPhases)
{
    Step();
    CInstance* player = Player();
    Set(player, VAR(first_rampage_end), 0);
    Step();
    EXPECT_EQ(Clock(), 2) << "waits for the first rampage";
    SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 1);
    Step();
    EXPECT_EQ(Clock(), 3);
    Step();
    EXPECT_EQ(Clock(), 3) << "waits for the rampage to end";
    SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 0);
    Step();
    EXPECT_EQ(Clock(), 4);
    EXPECT_EQ(GetReal(m_pSelf, VAR(timer_gameplay_pause)), 1) << "the director pauses it again";
    EXPECT_EQ(GetReal(m_pSelf, VAR(default_timer_spawn_mod)), 10);
}

TEST_F(StageLoop, AMonsterPastItsFirstRampageGoesFromTwoToTheKnightsInOneStep)
{
    Step();
    SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 1);
    // The rampage flag stays on, yet the gate at 3 opens: a first rampage already ended is enough
    // for it, and then for the phase after it.
    Set(Player(), VAR(first_rampage_end), 1);
    Step();
    EXPECT_EQ(Clock(), 5) << "2 -> 3 -> 4 -> 5 within the one tick";
    EXPECT_EQ(Cell(2, 2), 1);
}

TEST_F(StageLoop, WithoutAMonsterTheOpeningStillSwitchesThePeasantsOn)
{
    for (CInstance* p : Instances(Object::obj_player))
        Destroy(p);
    Run_ClearQueues();
    SetGlobal(VAR(ID_PLAYER), TARGET_NOONE);
    // Fills the table again so the peasants' row is known to hold its starting values before the
    // step.
    Run(Script::scr_gameplay_spawn_init);
    const double countdown = Cell(1, 5);
    Step();
    EXPECT_EQ(Clock(), 2);
    EXPECT_EQ(Cell(1, 2), 1);
    EXPECT_EQ(Cell(1, 8), 100) << "the table's factor, not the opening's";
    EXPECT_EQ(countdown, 0);
    EXPECT_EQ(Count(Object::obj_gib_text), 0);
    int32_t waiting = 0;
    for (CInstance* peasant : Instances(Object::obj_peasant_001))
        waiting += GetReal(peasant, VAR(timer_cant_flee)) == 2000 ? 1 : 0;
    EXPECT_EQ(waiting, 0) << "no first wave";
    EXPECT_EQ(Instances(Object::obj_house_001).size(), 10u);
}

// Both arrays are replaced by plain numbers. The step has to build them before the village is
// placed, since each house writes its slot and raises the count in row 0.
TEST_F(StageLoop, AStageSteppedWithoutItsSetUpStartsFromAFreshTable)
{
    SetGlobal(VAR(ENTITIES_ARRAY), 0);
    Set(m_pSelf, VAR(buildings_array), 0);
    Step();
    EXPECT_EQ(Clock(), 2);
    EXPECT_EQ(Global(VAR(NUM_ENTITIES)), 15);
    EXPECT_EQ(Instances(Object::obj_house_001).size(), 10u);
    EXPECT_EQ(Cell(0, 3), 10);
}

TEST_F(StageLoop, AVillageWithNoFreeSlotGivesUpAfterAThousandTriesAndSaysSo)
{
    SetGlobal(VAR(DEBUG_MODE), 1);
    SetGlobal(VAR(GAMEPLAY_GAMEOVER), 1); // keeps the spawner from drawing
    for (CInstance* p : Instances(Object::obj_player))
        Destroy(p);
    Run_ClearQueues();
    SetGlobal(VAR(ID_PLAYER), TARGET_NOONE);
    // Any value other than 0 marks a slot as taken. The range is the whole span houses are placed
    // in, so no draw can succeed.
    for (int32_t slot = 32; slot <= 68; ++slot)
        SetAt(m_pSelf, VAR(buildings_array), slot, 1);
    s_Rolls = std::deque<double>(1000, 0); // slot 50, taken
    Step();
    // A counter moved by 0.1 a thousand times gathers rounding error, as 0.1 has no exact binary
    // form, hence the tolerance.
    EXPECT_NEAR(Global(VAR(DO_EXIT)), 0, 1e-6) << "a thousand tries of 0.1 each, not one more";
    EXPECT_EQ(GetReal(m_pSelf, VAR(num_buildings)), 0);
    EXPECT_EQ(Count(Object::obj_house_001), 0);
    EXPECT_EQ(Clock(), 2) << "the stage goes on";
    EXPECT_NE(std::find(g_Fake.debugLines.begin(), g_Fake.debugLines.end(),
                        "Had to bail on: Creating obj_main_engine buildings?"),
              g_Fake.debugLines.end());
}

TEST_F(StageLoop, EveryUnpausedStepGivesEachSpawnableKindOneAttemptAndNeverTheBuiltKinds)
{
    Step(); // the opening
    // Fifty is far enough from 0 that no kind attempts in this step. One call for a row shows as
    // 49, two would show as 48, and none leaves 50.
    for (int32_t row = 0; row <= 15; ++row)
        SetCell(row, 5, 50);
    Set(m_pSelf, VAR(timer_gameplay_mod), 30); // a step that is not a tick
    Step();
    EXPECT_EQ(GetReal(m_pSelf, VAR(timer_gameplay_mod)), 29);
    for (int32_t row = 0; row <= 15; ++row)
    {
        // The rows left out are houses, turrets, barracks, walls and towers. The others count down
        // whether switched on or off.
        const bool spawned = row != 0 && row != 4 && row != 6 && row != 7 && row != 14;
        EXPECT_EQ(Cell(row, 5), spawned ? 49 : 50) << row;
    }
}

// Starts at clock 32 with 100 buildings destroyed and steps until the end-game object appears. The
// spawner is offered work before each step, so an unchanged count shows that it made nothing
// during the pass.
TEST_F(StageLoop, NothingSpawnsOnceTheKillPassHasBegunSoNoneOutlivesTheKingdom)
{
    Step(); // the opening
    Set(Player(), VAR(first_rampage_end), 1);
    SetGlobal(VAR(BUILDINGS_DESTROYED), 100);
    Set(m_pSelf, VAR(timer_gameplay), 32);
    // Stands in for a newcomer's own first step, which nothing else here runs: it is marked as
    // spawned and put in an idle state. A newcomer made during the pass would then stay visible as
    // one that isn't dying.
    const auto arrive = [&] {
        // Peasants and props due at once, each newcomer through its first Step before the next call.
        SetCell(1, 5, 0);
        SetCell(15, 5, 0);
        for (int32_t kind : {1, 15})
            for (CInstance* made : Instances(static_cast<int32_t>(Cell(kind, 0))))
                if (!Get(made, VAR(has_spawned)).Truth())
                {
                    Set(made, VAR(has_spawned), 1);
                    Set(made, VAR(fsm_state), "IDLE [EXE]");
                }
    };
    arrive();
    const int32_t peasants = Count(Object::obj_peasant_001);
    const int32_t props = Count(Object::obj_misc_001);
    // The limit of 52 calls keeps the loop finite if the end-game object never comes; the
    // assertion after it then fails.
    for (int32_t call = 0; call < 52 && Count(Object::obj_ENDGAME) == 0; ++call)
    {
        Step();
        arrive();
    }
    EXPECT_EQ(Clock(), 35);
    ASSERT_EQ(Count(Object::obj_ENDGAME), 1);
    EXPECT_EQ(Count(Object::obj_peasant_001), peasants);
    EXPECT_EQ(Count(Object::obj_misc_001), props);
    // The dying instances still exist at this point, so their state is checked, not their absence.
    for (int32_t object : {Object::obj_peasant_001, Object::obj_misc_001})
        for (CInstance* left : Instances(object))
            EXPECT_NE(Text(Get(left, VAR(fsm_state))).find("DIE"), std::string::npos) << left->m_ID;
}

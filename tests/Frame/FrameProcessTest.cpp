// The run loop end to end: the runner with the test link as a real process on fixture containers, checking
// the order of the lines its event and creation-code functions write and the exit code.
#include "Files/Object/Event_Class.h"
#include "tests/Frame/FrameScenes.h"
#include "tests/fixtures/CallsGame.h"
#include "tests/fixtures/ContainerRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace FrameScene;
using Fixture::RunOptions;
using Fixture::RunProcessOn;
using Fixture::RunResult;

namespace
{
class FrameProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Fixture::TestRunnerBuilt()) GTEST_SKIP() << "skarnhold-testrunner is not built beside the tests";
    }
};

// obj_a logs its life events; obj_ctrl ends the game in the Step of frame 2.
std::vector<Pack::Object> StartObjects()
{
    return {Object("obj_a", {{EVENT_CREATE, 0, TEST_CODE_LOG},
                             {EVENT_OTHER, EVENT_OTHER_GAME_START, TEST_CODE_LOG},
                             {EVENT_OTHER, EVENT_OTHER_ROOM_START, TEST_CODE_LOG},
                             {EVENT_OTHER, EVENT_OTHER_ROOM_END, TEST_CODE_LOG},
                             {EVENT_OTHER, EVENT_OTHER_GAME_END, TEST_CODE_LOG}}),
            Object("obj_ctrl", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_SCRIPTED}})};
}

std::vector<uint8_t> StartContainer()
{
    return Container(StartObjects(),
                     {Room("rm_start",
                           {Place(0, 100001, 0, 0, TEST_CODE_CREATION), Place(0, 100002, 0, 0, TEST_CODE_CREATION),
                            Place(1, 100003, 0, TEST_PROGRAMME_END)},
                           false, TEST_CODE_ROOM_CREATION)});
}
} // namespace

TEST_F(FrameProcess, GameStartRunsCreateAndCreationCodeThenGameStartRoomCodeAndRoomStart)
{
    RunOptions options;
    options.headless = false;
    RunResult run = RunProcessOn(StartContainer(), options);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Joined(TestLines(run.output)), "event Create obj_a 100001\n"
                                             "creation obj_a 100001\n"
                                             "event Create obj_a 100002\n"
                                             "creation obj_a 100002\n"
                                             "event GameStart obj_a 100001\n"
                                             "event GameStart obj_a 100002\n"
                                             "room code 0\n"
                                             "event RoomStart obj_a 100001\n"
                                             "event RoomStart obj_a 100002\n"
                                             "event Step obj_ctrl 100003\n"
                                             "event Step obj_ctrl 100003\n"
                                             "event Step obj_ctrl 100003\n"
                                             "event RoomEnd obj_a 100001\n"
                                             "event RoomEnd obj_a 100002\n"
                                             "event GameEnd obj_a 100001\n"
                                             "event GameEnd obj_a 100002\n")
        << run.output;
    // Without -headless both consoles also print on standard output.
    EXPECT_NE(run.out.find("Entering main loop."), std::string::npos);
    EXPECT_NE(run.out.find("event RoomStart obj_a 100002"), std::string::npos);
}

TEST_F(FrameProcess, HeadlessEndsWithExitCodeZeroRightAfterTheRoomCreationCode)
{
    // The run's temporary folder goes with it, though the run ends before its shut-down.
    char pattern[] = "/tmp/skarnhold-tmpdirXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const char* old = std::getenv("TMPDIR");
    const std::string oldTmp = old != nullptr ? old : "";
    setenv("TMPDIR", pattern, 1);
    RunResult run = RunProcessOn(StartContainer(), RunOptions{});
    if (old != nullptr)
        setenv("TMPDIR", oldTmp.c_str(), 1);
    else
        unsetenv("TMPDIR");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(pattern))
        left.push_back(entry.path().filename().string());
    std::filesystem::remove_all(pattern);

    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = TestLines(run.output);
    ASSERT_FALSE(lines.empty()) << run.output;
    EXPECT_EQ(lines.back(), "room code 0") << run.output;
    EXPECT_EQ(run.debugLog.find("Entering main loop."), std::string::npos);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(left, std::vector<std::string>{}) << "left in the temporary folder";
}

// With -headless the run ends right after the first room's creation code; a fatal error reported before it (a
// Create event asking for a room that does not exist) ends it with exit code 1, as a game stopped by a fatal
// error ends, not with the 0 of a run that went well.
TEST_F(FrameProcess, HeadlessEndsWithExitCodeOneAfterAFatalErrorBeforeTheRoomCreationCode)
{
    RunOptions options;
    options.files = {{"calls.txt", Fixture::CallsFile({"Create * room_goto 99"})}};
    const RunResult run = RunProcessOn(Container({Object("obj_c", {{EVENT_CREATE, 0, TEST_CODE_CALLS}})},
                                                 {Room("rm", {Place(0, 100001)}, false, TEST_CODE_ROOM_CREATION)}),
                                       options);
    EXPECT_EQ(run.exitCode, 1) << run.err << run.output;
    EXPECT_NE(run.err.find("Unexisting room number: 99"), std::string::npos) << run.err;
    EXPECT_NE(run.output.find("room code 0"), std::string::npos) << "the creation code still ran\n" << run.output;
}

// A close asked for while the game is still starting (here by the input script before the first frame) ends
// the game as a close during play does: the game starts, its end runs, and the process ends with exit code 0.
TEST_F(FrameProcess, ACloseDuringStartUpEndsTheGameAsACloseDuringPlayDoes)
{
    const std::vector<uint8_t> container =
        Container({StartObjects()[0]}, {Room("rm_start", {Place(0, 100001, 0, 0, TEST_CODE_CREATION)})});
    RunOptions options;
    options.arguments = "-inputscript quit.txt";
    options.files = {{"quit.txt", {'0', ' ', 'q', 'u', 'i', 't', '\n'}}};
    RunResult run = RunProcessOn(container, options);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Joined(TestLines(run.output)), "event Create obj_a 100001\n"
                                             "creation obj_a 100001\n"
                                             "event GameStart obj_a 100001\n"
                                             "event RoomStart obj_a 100001\n"
                                             "event RoomEnd obj_a 100001\n"
                                             "event GameEnd obj_a 100001\n")
        << run.output;
    EXPECT_EQ(run.err, "");
}

// One instance that has every stage's event: alarm 0 set to 1, time line 0 running, moving right by 2 from
// x = 637 so that it leaves the 640-wide room in frame 1's motion, and a finished asynchronous request.
TEST_F(FrameProcess, EveryStageOfAFrameRunsInItsOrder)
{
    std::vector<Pack::Object> objects = {Object("obj_stage", {{EVENT_CREATE, 0, TEST_CODE_STAGE_SETUP},
                                                              {EVENT_STEP, EVENT_STEP_BEGIN, TEST_CODE_LOG},
                                                              {EVENT_ALARM, 0, TEST_CODE_LOG},
                                                              {EVENT_KEYBOARD, 0, TEST_CODE_LOG},
                                                              {EVENT_KEYPRESS, 0, TEST_CODE_LOG},
                                                              {EVENT_KEYRELEASE, 0, TEST_CODE_LOG},
                                                              {EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_LOG_X},
                                                              {EVENT_OTHER, EVENT_OTHER_OUTSIDE, TEST_CODE_LOG_X},
                                                              {EVENT_OTHER, EVENT_OTHER_ASYNC_HTTP, TEST_CODE_LOG},
                                                              {EVENT_STEP, EVENT_STEP_END, TEST_CODE_LOG_X},
                                                              {EVENT_DRAW, EVENT_DRAW_NORMAL, TEST_CODE_LOG}}),
                                         Object("obj_ctrl", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_SCRIPTED}})};
    Pack::TimeLine timeLine;
    timeLine.name = "tl_stage";
    timeLine.moments = {{0, TEST_CODE_LOG}, {1, TEST_CODE_LOG}};
    RunResult run = RunProcessOn(
        Container(objects, {Room("rm_stage", {Place(0, 100001, 637), Place(1, 100002, 0, TEST_PROGRAMME_END)})},
                  {timeLine}),
        RunOptions{});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Joined(TestLines(run.output)), "event Create obj_stage 100001\n"
                                             // frame 0
                                             "event BeginStep obj_stage 100001\n"
                                             "event Moment0 obj_stage 100001\n"
                                             "event Alarm0 obj_stage 100001\n"
                                             "event Keyboard0 obj_stage 100001\n"
                                             "event KeyPress0 obj_stage 100001\n"
                                             "event KeyRelease0 obj_stage 100001\n"
                                             "event Step obj_stage 100001 x=637\n"
                                             "event Step obj_ctrl 100002\n"
                                             "event Other62 obj_stage 100001\n"
                                             "event EndStep obj_stage 100001 x=639\n"
                                             "event Draw0 obj_stage 100001\n"
                                             // frame 1: motion takes it out of the room before Other
                                             "event BeginStep obj_stage 100001\n"
                                             "event Moment1 obj_stage 100001\n"
                                             "event Keyboard0 obj_stage 100001\n"
                                             "event KeyPress0 obj_stage 100001\n"
                                             "event KeyRelease0 obj_stage 100001\n"
                                             "event Step obj_stage 100001 x=639\n"
                                             "event Step obj_ctrl 100002\n"
                                             "event OutsideRoom obj_stage 100001 x=641\n"
                                             "event EndStep obj_stage 100001 x=641\n"
                                             "event Draw0 obj_stage 100001\n"
                                             // frame 2: the game ends in Step, so no later stage runs
                                             "event BeginStep obj_stage 100001\n"
                                             "event Keyboard0 obj_stage 100001\n"
                                             "event KeyPress0 obj_stage 100001\n"
                                             "event KeyRelease0 obj_stage 100001\n"
                                             "event Step obj_stage 100001 x=641\n"
                                             "event Step obj_ctrl 100002\n")
        << run.output;
}

TEST_F(FrameProcess, AnInstanceCreatedDuringAStageGetsNoEventOfThatStage)
{
    std::vector<Pack::Object> objects = {Object("obj_spawner", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_SPAWN_ONCE}}),
                                         Object("obj_child", {{EVENT_STEP, EVENT_STEP_BEGIN, TEST_CODE_LOG},
                                                              {EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_LOG},
                                                              {EVENT_STEP, EVENT_STEP_END, TEST_CODE_LOG},
                                                              {EVENT_DRAW, EVENT_DRAW_NORMAL, TEST_CODE_LOG}}),
                                         Object("obj_ctrl", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_SCRIPTED}})};
    RunResult run = RunProcessOn(
        Container(objects, {Room("rm_spawn", {Place(0, 100001), Place(2, 100002, 0, TEST_PROGRAMME_END)})}),
        RunOptions{});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Joined(Only(TestLines(run.output),
                          {"event Step obj_spawner", "spawned", "event BeginStep obj_child", "event Step obj_child",
                           "event EndStep obj_child", "event Draw0 obj_child"})),
              "event Step obj_spawner 100001\n"
              "spawned 100011\n"
              "event EndStep obj_child 100011\n"
              "event Draw0 obj_child 100011\n"
              "event BeginStep obj_child 100011\n"
              "event Step obj_spawner 100001\n"
              "event Step obj_child 100011\n"
              "event EndStep obj_child 100011\n"
              "event Draw0 obj_child 100011\n"
              "event BeginStep obj_child 100011\n"
              "event Step obj_spawner 100001\n"
              "event Step obj_child 100011\n")
        << run.output;
}

// Room 0 is not persistent and places the persistent controller (id 100001); room 1 is persistent and holds
// a mover that goes right by 2 a frame. The controller goes to room 1 in frame 1, back to room 0 in frame 3,
// to room 1 in frame 5 and ends the game in frame 7.
TEST_F(FrameProcess, PersistentInstancesTravelAndAPersistentRoomIsFoundAsItWasLeft)
{
    std::vector<Pack::Object> objects = {Object("obj_ctrl",
                                                {{EVENT_CREATE, 0, TEST_CODE_LOG},
                                                 {EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_SCRIPTED},
                                                 {EVENT_OTHER, EVENT_OTHER_ROOM_START, TEST_CODE_LOG}},
                                                true),
                                         Object("obj_plain", {{EVENT_CREATE, 0, TEST_CODE_LOG},
                                                              {EVENT_OTHER, EVENT_OTHER_ROOM_START, TEST_CODE_LOG},
                                                              {EVENT_OTHER, EVENT_OTHER_ROOM_END, TEST_CODE_LOG}}),
                                         Object("obj_mover", {{EVENT_CREATE, 0, TEST_CODE_MOVE_RIGHT},
                                                              {EVENT_OTHER, EVENT_OTHER_ROOM_START, TEST_CODE_LOG_X},
                                                              {EVENT_OTHER, EVENT_OTHER_ROOM_END, TEST_CODE_LOG_X}})};
    RunResult run = RunProcessOn(
        Container(objects, {Room("rm_zero",
                                 {Place(0, 100001, 0, TEST_PROGRAMME_ROOM_TOUR, TEST_CODE_CREATION), Place(1, 100002)}),
                            Room("rm_one", {Place(2, 100003, 10), Place(1, 100004)}, true)}),
        RunOptions{});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Joined(Only(TestLines(run.output), {"event Create", "creation", "event Room", "goto"})),
              "event Create obj_ctrl 100001\n"
              "creation obj_ctrl 100001\n"
              "event Create obj_plain 100002\n"
              "event RoomStart obj_ctrl 100001\n"
              "event RoomStart obj_plain 100002\n"
              "goto 1\n"
              "event RoomEnd obj_plain 100002\n"
              "event Create obj_mover 100003\n"
              "event Create obj_plain 100004\n"
              "event RoomStart obj_mover 100003 x=10\n"
              "event RoomStart obj_plain 100004\n"
              "event RoomStart obj_ctrl 100001\n"
              "goto 0\n"
              "event RoomEnd obj_mover 100003 x=12\n"
              "event RoomEnd obj_plain 100004\n"
              // room 0 is filled again: its placed controller takes the carried state, without Create or
              // creation code
              "event Create obj_plain 100002\n"
              "event RoomStart obj_ctrl 100001\n"
              "event RoomStart obj_plain 100002\n"
              "goto 1\n"
              "event RoomEnd obj_plain 100002\n"
              // room 1 as it was left: no Create, the mover where it stopped
              "event RoomStart obj_mover 100003 x=12\n"
              "event RoomStart obj_plain 100004\n"
              "event RoomStart obj_ctrl 100001\n"
              "event RoomEnd obj_mover 100003 x=14\n"
              "event RoomEnd obj_plain 100004\n")
        << run.output;
}

// A room_goto in a Create event: the other instance's Create is skipped but its creation code runs, Game
// Start and Room Start do not fire, Room End fires all the same, and the game goes on in room 1.
TEST_F(FrameProcess, ARoomRequestInCreateRestrictsTheRestOfTheRoomStart)
{
    std::vector<Pack::Object> objects = {Object("obj_goer", {{EVENT_CREATE, 0, TEST_CODE_ROOM_GOTO_1}}),
                                         Object("obj_plain", {{EVENT_CREATE, 0, TEST_CODE_LOG},
                                                              {EVENT_OTHER, EVENT_OTHER_GAME_START, TEST_CODE_LOG},
                                                              {EVENT_OTHER, EVENT_OTHER_ROOM_START, TEST_CODE_LOG},
                                                              {EVENT_OTHER, EVENT_OTHER_ROOM_END, TEST_CODE_LOG},
                                                              {EVENT_ALARM, 0, TEST_CODE_LOG}}),
                                         Object("obj_ctrl", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_SCRIPTED}})};
    RunResult run = RunProcessOn(
        Container(objects, {Room("rm_zero", {Place(0, 100001), Place(1, 100002, 0, 0, TEST_CODE_CREATION)}),
                            Room("rm_one", {Place(1, 100003), Place(2, 100004, 0, TEST_PROGRAMME_END)})}),
        RunOptions{});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Joined(Only(TestLines(run.output), {"event Create", "creation", "event Room", "event Game"})),
              "event Create obj_goer 100001\n"
              "creation obj_plain 100002\n"
              "event RoomEnd obj_plain 100002\n"
              "event Create obj_plain 100003\n"
              "event RoomStart obj_plain 100003\n"
              "event RoomEnd obj_plain 100003\n")
        << run.output;
}

TEST_F(FrameProcess, GameRestartEndsTheGameAndStartsItAgain)
{
    std::vector<Pack::Object> objects = StartObjects();
    RunResult run = RunProcessOn(
        Container(objects, {Room("rm_start", {Place(0, 100001), Place(1, 100002, 0, TEST_PROGRAMME_RESTART)})}),
        RunOptions{});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Joined(Only(TestLines(run.output), {"event Create", "event Room", "event Game", "restart"})),
              "event Create obj_a 100001\n"
              "event GameStart obj_a 100001\n"
              "event RoomStart obj_a 100001\n"
              "restart\n"
              "event RoomEnd obj_a 100001\n"
              "event GameEnd obj_a 100001\n"
              "event Create obj_a 100001\n"
              "event GameStart obj_a 100001\n"
              "event RoomStart obj_a 100001\n"
              "event RoomEnd obj_a 100001\n"
              "event GameEnd obj_a 100001\n")
        << run.output;
}

// Exit codes: a fatal error of compiled code ends the process with 1, running out of memory with -1, and a
// game that ends by request with 0.
TEST_F(FrameProcess, ExitCodes)
{
    struct Case
    {
        const char* name;
        int32_t stepCode;
        int exitCode;
        const char* output;
    };
    const Case cases[] = {
        {"game end", TEST_CODE_SCRIPTED, 0, "event Step obj_x 100001"},
        {"fatal error", TEST_CODE_FATAL, 1, "frame test failure"},
        {"out of memory", TEST_CODE_EXHAUST_MEMORY, 255, "event Step obj_x 100001"},
    };
    for (const Case& c : cases)
    {
        RunResult run = RunProcessOn(Container({Object("obj_x", {{EVENT_STEP, EVENT_STEP_NORMAL, c.stepCode}})},
                                               {Room("rm", {Place(0, 100001, 0, TEST_PROGRAMME_END)})}),
                                     RunOptions{});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << "\n" << run.err << run.output;
        EXPECT_NE(run.output.find(c.output), std::string::npos) << c.name << "\n" << run.output;
    }
}

// A fatal error of a built-in ends the process with 1 wherever the game stands: in a Step, or in the Room End
// or Game End that the game's end runs after its last frame; a non-fatal one there leaves the 0 of a game ended
// by request.
TEST_F(FrameProcess, AFatalErrorOfABuiltInAtTheGamesEndGivesExitCodeOne)
{
    struct Case
    {
        const char* name;
        const char* call;
        int exitCode;
    };
    const Case cases[] = {
        {"in a step", "Step 1 show_error \"broke\" 1", 1},
        {"in room end", "Other5 * show_error \"broke\" 1", 1},
        {"in game end", "Other3 * show_error \"broke\" 1", 1},
        {"not fatal, in game end", "Other3 * show_error \"broke\" 0", 0},
    };
    for (const Case& c : cases)
    {
        RunOptions options;
        options.files = {{"calls.txt", Fixture::CallsFile({"Step 2 game_end", c.call})}};
        const RunResult run =
            RunProcessOn(Container({Object("obj_c", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_CALLS},
                                                     {EVENT_OTHER, EVENT_OTHER_ROOM_END, TEST_CODE_CALLS},
                                                     {EVENT_OTHER, EVENT_OTHER_GAME_END, TEST_CODE_CALLS}})},
                                   {Room("rm", {Place(0, 100001)})}),
                         options);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << "\n" << run.err << run.output;
        EXPECT_NE(run.output.find("ERROR!!! :: "), std::string::npos) << c.name << "\n" << run.output;
        EXPECT_NE(run.output.find("broke"), std::string::npos) << c.name << "\n" << run.output;
    }
}

// The start-up lines of the runner console continue through loading and the start of the game to the
// main loop; "-debugoutput" gets the runner console and "-output" the debug console.
TEST_F(FrameProcess, HeadlessStartUpLinesEndWithTheMainLoopLine)
{
    RunResult run = RunProcessOn(Container({Object("obj_x", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_SCRIPTED}})},
                                           {Room("rm", {Place(0, 100001, 0, TEST_PROGRAMME_END)})}),
                                 RunOptions{});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    const char* steps[] = {
        "Zuvo Works Runner v1.0(999)[r32908]",
        "RunnerLoadGame: ",
        "Get Resolution\n",
        "Fini\n",
        "Create Window\n",
        "Init Graphics\n",
        "IO Init\n",
        "Process Messages\n",
        "Splash!\n",
        "Start Frame\n",
        "Debug Init Remote Interface\n",
        "VM Init\n",
        "Do The Work\n",
        "LoadGameData()\n",
        "PrepareGame()\n",
        "Finished PrepareGame() \n",
        "Run_Start\n",
        "StartGame()\n",
        "StartGame() - DONE\n",
        "**********************************.\nEntering main loop.\n**********************************.\n"};
    size_t at = 0;
    for (const char* step : steps)
    {
        const size_t found = run.debugLog.find(step, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << step << "\nlog:\n" << run.debugLog;
        at = found + 1;
    }
    EXPECT_EQ(run.debugLog.find("event Step"), std::string::npos) << "the debug console's lines stay out";
    EXPECT_NE(run.output.find("event Step obj_x 100001\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Entering main loop."), std::string::npos) << "the runner console's lines stay out";
}

// A change of game in a real process: the first game hands over to a second one, which runs with the first as
// its exit file, and the first runs again after it. Each pass starts the subsystems afresh.
#include "Files/Object/Event_Class.h"
#include "tests/Frame/FrameScenes.h"
#include "tests/fixtures/CallsGame.h"
#include "tests/fixtures/ContainerRun.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

using namespace FrameScene;

namespace
{
// Run by the Create event of each game's first object; in the first game also by its Step. The third pass
// (the first game again) puts its first object to sleep, so that the controller ends it.
std::vector<std::string> Calls(int32_t port)
{
    return {
        "Create 0 zvw_player_restarted > r",
        "Create 0 part_system_create",
        "Create 0 network_create_server 0 " + std::to_string(port) + " 4",
        "Create 0 vertex_format_begin",
        "Create 0 vertex_format_add_position",
        "Create 0 vertex_format_end",
        "Create 0 vertex_create_buffer",
        "Create 0 d3d_model_create",
        "Create 0 surface_create 8 8",
        "Create 0 path_add",
        "Create 0 ds_list_create",
        "Create 0 ds_map_create",
        "Create 0 ds_grid_create 2 2",
        "Create 0 ds_stack_create",
        "Create 0 ds_queue_create",
        "Create 0 ds_priority_create",
        "Create 0 lerp 7 0 $r > asleep",
        "Create 0 instance_deactivate_object $asleep",
        "Step 1 zvw_player_run \"game2.win\" \"other_saves\" 0 0",
    };
}

// A port that no listener holds now, so that the process's server never meets one that another run left.
int32_t FreePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t length = sizeof address;
    const bool found = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    if (fd >= 0) close(fd);
    return found ? ntohs(address.sin_port) : 6517;
}

// The first object runs the calls; the controller counts its Steps across the passes: the second game ends at
// the third, the first game (when it runs again) at the twelfth.
std::vector<uint8_t> Game(bool first)
{
    const Pack::Object calls =
        first ? Object("obj_first", {{EVENT_CREATE, 0, TEST_CODE_CALLS}, {EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_CALLS}})
              : Object("obj_second", {{EVENT_CREATE, 0, TEST_CODE_CALLS}});
    return Container({calls, Object("obj_ctrl", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_SCRIPTED}})},
                     {Room("rm", {Place(0, 100001), Place(1, 100002, 0, first ? TEST_PROGRAMME_END_LATE : TEST_PROGRAMME_END)})});
}

// The answers of zvw_player_restarted, one a pass, in order.
std::vector<std::string> RestartedAnswers(const Fixture::RunResult& run)
{
    std::vector<std::string> restarted;
    for (const std::string& line : Fixture::CallLines(run.output))
        if (line.rfind("call 0 zvw_player_restarted = ", 0) == 0) restarted.push_back(line.substr(30));
    return restarted;
}

// Runs the first game with its calls: it hands over to the second game, which hands back to it; the run ends by
// itself.
Fixture::RunResult RunChange(const std::vector<std::string>& calls)
{
    Fixture::RunOptions options;
    options.files = {{"calls.txt", Fixture::CallsFile(calls)}, {"game2.win", Game(false)}};
    Fixture::RunResult run = Fixture::RunProcessOn(Game(true), options);
    EXPECT_EQ(run.exitCode, 0) << run.err << run.output;
    return run;
}
} // namespace

TEST(GameChangeProcess, EachGameOfAChangeStartsWithFreshParticlesSocketsPathsFormatsBuffersModelsSurfacesAndDataStructures)
{
    if (!Fixture::TestRunnerBuilt()) GTEST_SKIP() << "skarnhold-testrunner is not built beside the tests";
    Fixture::CProcessSaveArea save;
    const Fixture::RunResult run = RunChange(Calls(FreePort()));
    std::vector<std::string> creates;
    for (const std::string& line : Fixture::CallLines(run.output))
        if (line.rfind("call 0 ", 0) == 0 && line.find("lerp") == std::string::npos &&
            line.find("deactivate") == std::string::npos && line.find("vertex_format_add") == std::string::npos &&
            line.find("vertex_format_begin") == std::string::npos)
            creates.push_back(line.substr(7));
    const std::vector<std::string> pass = {"part_system_create = 0",
                                           "network_create_server = 0",
                                           "vertex_format_end = 16777216",
                                           "vertex_create_buffer = 0",
                                           "d3d_model_create = 0",
                                           "surface_create = 0",
                                           "path_add = 0",
                                           "ds_list_create = 0",
                                           "ds_map_create = 0",
                                           "ds_grid_create = 0",
                                           "ds_stack_create = 0",
                                           "ds_queue_create = 0",
                                           "ds_priority_create = 0"};
    std::vector<std::string> expected;
    for (const char* restarted : {"0", "1", "1"})
    {
        expected.push_back(std::string("zvw_player_restarted = ") + restarted);
        expected.insert(expected.end(), pass.begin(), pass.end());
    }
    EXPECT_EQ(creates, expected) << run.output;
}


// The buffers and a buffer group that a game leaves when it hands over to another game are not the next game's:
// each game's first buffer is index 0, each game saves outside a group at once (a request id, not -1), and its
// items never join the other's group.
TEST(GameChangeProcess, TheBuffersAndAnOpenBufferGroupOfOneGameAreNotTheNexts)
{
    if (!Fixture::TestRunnerBuilt()) GTEST_SKIP() << "skarnhold-testrunner is not built beside the tests";
    Fixture::CProcessSaveArea save;
    const std::vector<std::string> calls = {
        "Create 0 zvw_player_restarted > r",
        "Create 0 buffer_create 4 0 1 > b",
        "Create 0 buffer_save_async $b \"alone.bin\" 0 4",
        "Create 0 buffer_async_group_begin \"left\"",
        "Create 0 buffer_save_async $b \"in_group.bin\" 0 4",
        "Create 0 lerp 7 0 $r > asleep",
        "Create 0 instance_deactivate_object $asleep",
        "Step 1 zvw_player_run \"game2.win\" \"other_saves\" 0 0",
    };
    const Fixture::RunResult run = RunChange(calls);
    std::vector<std::string> saves, creates;
    for (const std::string& line : Fixture::CallLines(run.output))
    {
        if (line.rfind("call 0 buffer_save_async = ", 0) == 0) saves.push_back(line.substr(27));
        if (line.rfind("call 0 buffer_create = ", 0) == 0) creates.push_back(line.substr(23));
    }
    EXPECT_EQ(creates, std::vector<std::string>(3, "0")) << run.output;
    ASSERT_EQ(saves.size(), 6u) << run.output;
    for (size_t i = 0; i < saves.size(); i += 2)
    {
        EXPECT_NE(saves[i], "-1") << "pass " << i / 2 << ": a save outside a group is a request of its own\n"
                                  << run.output;
        EXPECT_EQ(saves[i + 1], "-1") << "pass " << i / 2 << ": a save inside the group waits for its end";
    }
}

// A save-area folder one game opened with buffer_async_group_option's "temprloc" is not opened to the next game
// of a change, whose save area lies inside the first's: the second game's file there is refused as any other
// outside its own area, while each pass of the first game writes there.
TEST(GameChangeProcess, AFolderOneGameOpenedIsNotOpenToTheNext)
{
    if (!Fixture::TestRunnerBuilt()) GTEST_SKIP() << "skarnhold-testrunner is not built beside the tests";
    Fixture::CProcessSaveArea save;
    const std::string shared =
        std::string(std::getenv("XDG_DATA_HOME")) + "/" + Fixture::MinimalHeader().gameName + "/shared";
    const std::vector<std::string> calls = {
        "Create 0 zvw_player_restarted > r",
        "Create 0 buffer_create 4 0 1 > b",
        "Create 0 buffer_save $b \"" + shared + "/made.bin\"",
        "Create 0 file_text_open_append \"" + shared + "/log.txt\"",
        "Create 0 lerp 7 0 $r > asleep",
        "Create 0 instance_deactivate_object $asleep",
        "Step 1 buffer_async_group_option \"temprloc\" \"" + shared + "\"",
        "Step 1 zvw_player_run \"game2.win\" \"other_saves\" 0 0",
    };
    const Fixture::RunResult run = RunChange(calls);
    std::vector<bool> opened;
    for (const std::string& line : Fixture::CallLines(run.output))
        if (line.rfind("call 0 file_text_open_append = ", 0) == 0) opened.push_back(line.substr(31) != "-1");
    EXPECT_EQ(opened, (std::vector<bool>{true, false, true})) << run.output;
}

// The GUI size and the application-surface switches are the game's own: a game started by a change sees them
// as a game started alone does, whatever the game before it set.
TEST(GameChangeProcess, EachGameStartsWithTheDefaultGuiSizeAndApplicationSurface)
{
    if (!Fixture::TestRunnerBuilt()) GTEST_SKIP() << "skarnhold-testrunner is not built beside the tests";
    Fixture::CProcessSaveArea save;
    const std::vector<std::string> calls = {
        "Create 0 zvw_player_restarted > r",
        "Create 0 display_get_gui_width",
        "Create 0 display_get_gui_height",
        "Create 0 application_surface_is_enabled",
        "Create 0 display_set_gui_size 37 23",
        "Create 0 application_surface_enable 0",
        "Create 0 application_surface_draw_enable 0",
        "Create 0 lerp 7 0 $r > asleep",
        "Create 0 instance_deactivate_object $asleep",
        "Step 1 zvw_player_run \"game2.win\" \"other_saves\" 0 0",
    };
    const Fixture::RunResult run = RunChange(calls);
    std::vector<std::string> reads;
    for (const std::string& line : Fixture::CallLines(run.output))
        if (line.rfind("call 0 display_get_gui_", 0) == 0 || line.rfind("call 0 application_surface_is", 0) == 0)
            reads.push_back(line.substr(7));
    ASSERT_EQ(reads.size(), 9u) << run.output;
    EXPECT_NE(reads[0], "display_get_gui_width = 37") << run.output;
    EXPECT_EQ(reads[2], "application_surface_is_enabled = 1");
    for (size_t pass = 1; pass < 3; ++pass)
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(reads[pass * 3 + i], reads[i]) << "pass " << pass << "\n" << run.output;
}

// A game run with an empty folder name keeps to the save area of the game that ran it: the change happens, the
// second game runs and the first comes back after it.
TEST(GameChangeProcess, AnEmptyFolderNameRunsTheGameInTheSameSaveArea)
{
    if (!Fixture::TestRunnerBuilt()) GTEST_SKIP() << "skarnhold-testrunner is not built beside the tests";
    Fixture::CProcessSaveArea save;
    const std::vector<std::string> calls = {
        "Create 0 zvw_player_restarted > r",
        "Create 0 lerp 7 0 $r > asleep",
        "Create 0 instance_deactivate_object $asleep",
        "Step 1 zvw_player_run \"game2.win\" \"\" 0 0",
    };
    const Fixture::RunResult run = RunChange(calls);
    EXPECT_EQ(RestartedAnswers(run), (std::vector<std::string>{"0", "1", "1"})) << run.output;
}

// A change to a game that cannot be found ends that game as any other game of the chain ends: the message is
// shown, the exit file (the first game) runs again after it, and the process ends by itself.
TEST(GameChangeProcess, AChangeToAMissingGameEndsItAndTheFirstGameRunsAgain)
{
    if (!Fixture::TestRunnerBuilt()) GTEST_SKIP() << "skarnhold-testrunner is not built beside the tests";
    Fixture::CProcessSaveArea save;
    const std::vector<std::string> calls = {
        "Create 0 zvw_player_restarted > r",
        "Create 0 lerp 7 0 $r > asleep",
        "Create 0 instance_deactivate_object $asleep",
        "Step 1 zvw_player_run \"missing.win\" \"other_saves\" 0 0",
    };
    const Fixture::RunResult run = RunChange(calls);
    EXPECT_NE((run.err + run.output).find("Unable to find game!!: "), std::string::npos) << run.err << run.output;
    EXPECT_EQ(RestartedAnswers(run), (std::vector<std::string>{"0", "1"})) << run.err << run.output;
}

// The view frustum and the random generator are the game's own: a game started by a change tests spheres and
// draws numbers as the same game started alone does, whatever the game before it built, seeded or chose.
TEST(GameChangeProcess, EachGameStartsWithTheFrustumAndRandomNumbersOfANewProcess)
{
    if (!Fixture::TestRunnerBuilt()) GTEST_SKIP() << "skarnhold-testrunner is not built beside the tests";
    Fixture::CProcessSaveArea save;
    const std::vector<std::string> calls = {
        "Create 0 zvw_player_restarted > r",
        "Create 0 frustum_test_sphere 1000000000 0 0 0",
        "Create 0 random_get_seed",
        "Create 0 irandom 1000000",
        "Create 0 frustum_build",
        "Create 0 random_set_seed 5",
        "Create 0 random_use_old_version 1",
        "Create 0 lerp 7 0 $r > asleep",
        "Create 0 instance_deactivate_object $asleep",
        "Step 1 zvw_player_run \"game2.win\" \"other_saves\" 0 0",
    };
    const Fixture::RunResult run = RunChange(calls);
    std::vector<std::string> reads;
    for (const std::string& line : Fixture::CallLines(run.output))
        if (line.rfind("call 0 frustum_test_sphere", 0) == 0 || line.rfind("call 0 random_get_seed", 0) == 0 ||
            line.rfind("call 0 irandom", 0) == 0)
            reads.push_back(line.substr(7));
    ASSERT_EQ(reads.size(), 9u) << run.output;
    for (size_t pass = 1; pass < 3; ++pass)
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(reads[pass * 3 + i], reads[i]) << "pass " << pass << "\n" << run.output;
}

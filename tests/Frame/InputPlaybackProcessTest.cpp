// Recorded input drives a whole run: a recording made here from SDL events pushed through the window
// procedure is played into the runner with the test link, whose object logs what the game reads each Step.
#include "Files/Base/Gen8.h"
#include "Files/Base/Messages.h"
#include "Files/Base/RunConfig.h"
#include "Files/Graphics_API/Display.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/IO_Record.h"
#include "Files/Object/Event_Class.h"
#include "Host/Inject/Inject.h"
#include "Platform/MemoryManager.h"
#include "tests/Frame/FrameScenes.h"
#include "tests/fixtures/ContainerRun.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace FrameScene;

namespace
{
constexpr int32_t kRecordedFrames = 10;

// Input of each recorded frame: A goes down in frame 1 and stays held; the left button clicks over
// frames 3 and 4; "ok" is typed in frame 5 and a backspace in frame 6; the mouse moves every frame.
void Play(int32_t frame)
{
    HWND w = g_hMainWindow;
    Inject_MouseMove(w, 10 + frame * 7, 20 + frame * 3);
    if (frame == 1) Inject_Key(w, 'A', true);
    if (frame == 2) Inject_Key(w, 'A', true, true);
    if (frame == 3) Inject_MouseButton(w, 1, true, 31, 29);
    if (frame == 4) Inject_MouseButton(w, 1, false, 38, 32);
    if (frame == 5) Inject_Text(w, "ok");
    if (frame == 6) Inject_Key(w, VK_BACK, true), Inject_Key(w, VK_BACK, false);
    if (frame == 7) Inject_Key(w, 'B', true);
}

std::vector<std::string> InputLines(const std::string& console)
{
    std::vector<std::string> lines;
    std::istringstream in(console);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("input ", 0) == 0) lines.push_back(line);
    return lines;
}
} // namespace

TEST(InputPlayback, APlayedBackRecordingReproducesTheRecordedRunFrameByFrame)
{
    if (!Fixture::TestRunnerBuilt()) GTEST_SKIP() << "skarnhold-testrunner is not built beside the tests";
    g_GameHeader.infoFlags = 0;
    Display_CreateWindow(640, 480);
    if (!g_hMainWindow) GTEST_SKIP() << "no window could be made (no video driver answers)";

    const std::string path = (std::filesystem::temp_directory_path() / "skarnhold_input_e2e.rec").string();
    g_Record = true;
    g_pRecordFile = static_cast<char*>(MemoryManager::Alloc(path.size() + 1, __FILE__, __LINE__, false));
    std::memcpy(g_pRecordFile, path.c_str(), path.size() + 1);
    IO_Init();
    std::vector<std::string> recorded;
    for (int32_t frame = 0; frame < kRecordedFrames; ++frame)
    {
        Play(frame);
        Run_ProcessMessages();
        IO_Update();
        recorded.push_back(TestLink_InputLine(frame));
    }
    IO_Shutdown();
    g_Record = false;
    MemoryManager::Free(g_pRecordFile);
    g_pRecordFile = nullptr;
    Display_DestroyWindow(g_hMainWindow);

    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> recording{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::remove(path);
    ASSERT_EQ(recording.size(), size_t(kRecordedFrames * IO_RECORD_FRAME_SIZE));

    // The reader logs in each Step; the controller ends the game after twelve frames, two past the recording.
    std::vector<uint8_t> container =
        Container({Object("obj_input", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_LOG_INPUT}}),
                   Object("obj_ctrl", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_SCRIPTED}})},
                  {Room("rm_input", {Place(0, 100001), Place(1, 100002, 0, TEST_PROGRAMME_END_LATE)})});
    Fixture::RunOptions options;
    options.arguments = "-playback input.rec";
    options.files = {{"input.rec", recording}};
    Fixture::RunResult run = Fixture::RunProcessOn(container, options);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> played = InputLines(run.output);
    ASSERT_EQ(played.size(), size_t(12)) << run.output;
    // The runner numbers its frames its own way: the lines are compared after the frame number.
    auto state = [](const std::string& line) { return line.substr(line.find(' ', 6)); };
    for (int32_t frame = 0; frame < kRecordedFrames; ++frame)
        EXPECT_EQ(state(played[size_t(frame)]), state(recorded[size_t(frame)])) << "frame " << frame;
    EXPECT_EQ(recorded[1].substr(0, 12), "input 1 11 6") << "A went down in frame 1";
    EXPECT_EQ(recorded[2].substr(0, 12), "input 2 10 6") << "auto-repeat does not press again";
    EXPECT_NE(recorded[5].find("[ok]"), std::string::npos);
    EXPECT_NE(recorded[6].find("[o]"), std::string::npos);
    // After the file ends the last frame's held keys stay and nothing is pressed again.
    EXPECT_EQ(state(played[10]), state(recorded.back()));
    EXPECT_EQ(state(played[11]), state(recorded.back()));
}

// A run recorded from a scripted player plays back to the same input in every frame, across room changes and a
// restart of the game, and hands the game the recorded clock (the ".sync" file beside the recording).
TEST(InputPlayback, ARecordedRunPlaysBackTheSameAcrossRoomChangesAndARestart)
{
    if (!Fixture::TestRunnerBuilt()) GTEST_SKIP() << "skarnhold-testrunner is not built beside the tests";
    const std::string script = "1 down A\n2 text hi\n2 mouse 30 40\n3 press B\n4 up A\n5 text !\n6 click 1 5 6\n";
    struct Case
    {
        const char* name;
        int32_t programme;
    } cases[] = {{"room tour", TEST_PROGRAMME_ROOM_TOUR}, {"restart", TEST_PROGRAMME_RESTART}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path =
            (std::filesystem::temp_directory_path() /
             ("skarnhold_input_rooms_" + std::to_string(getpid()) + "_" + std::to_string(c.programme) + ".rec"))
                .string();
        std::vector<uint8_t> container =
            Container({Object("obj_input", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_LOG_INPUT}}, true),
                       Object("obj_ctrl", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_SCRIPTED}}, true)},
                      {Room("rm_zero", {Place(0, 100001), Place(1, 100002, 0, c.programme)}), Room("rm_one", {})});
        Fixture::RunOptions record;
        record.arguments = "-record " + path + " -inputscript script.txt";
        record.files = {{"script.txt", std::vector<uint8_t>(script.begin(), script.end())}};
        Fixture::RunResult recorded = Fixture::RunProcessOn(container, record);
        ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
        Fixture::RunOptions play;
        play.arguments = "-playback " + path;
        Fixture::RunResult played = Fixture::RunProcessOn(container, play);
        ASSERT_EQ(played.exitCode, 0) << played.err;
        std::filesystem::remove(path);
        std::filesystem::remove(path + ".sync");
        const std::vector<std::string> a = InputLines(recorded.output), b = InputLines(played.output);
        ASSERT_GE(a.size(), size_t(4)) << recorded.output;
        EXPECT_NE(Joined(a).find("[hi]"), std::string::npos) << "the scripted player reached the recording";
        EXPECT_EQ(a, b) << "recorded:\n" << recorded.output << "played:\n" << played.output;
        const std::string console = played.out + played.debugLog;
        EXPECT_EQ(console.find("Playback:"), std::string::npos) << "the recording holds every read: " << console;
    }
}

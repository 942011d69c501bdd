// A tick while the debugger holds the game runs no frame, but still paces itself: a debugger that lifted the
// frame-rate limit does not turn the held game into a busy loop; and a held tick is no frame of the profile.
#include "Files/Base/Profiler.h"
#include "Files/Debug/Debug_NetworkInterface.h"
#include "Files/Run/Run_Main.h"
#include "tests/Frame/FrameWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// One tick: whether it slept, and the test lines its frame wrote.
bool TickSlept(std::vector<std::string>& lines)
{
    Profiler::Create(nullptr, 0);
    Profiler::SetEnabled(true);
    testing::internal::CaptureStdout();
    Run_Tick();
    lines = FrameScene::TestLines(testing::internal::GetCapturedStdout());
    int32_t count = 0;
    const ProfileNode* nodes = Profiler::Nodes(&count);
    bool slept = false;
    const uint32_t sleep = (uint32_t(PROFILER_KIND_STAGE) << 28) | 20u;
    for (int32_t i = 0; i < count; ++i)
        slept = slept || nodes[i].key == sleep;
    Profiler::Free();
    return slept;
}
} // namespace

TEST_F(FrameWorld, AHeldTickSleepsEvenWithTheFrameRateLimitOff)
{
    Start({Object("obj_h", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_LOG}})}, {Room("rm", {Place(0, 100001, 0, 0)})});
    struct Case
    {
        bool held, noSleep, sleeps, steps;
    } const cases[] = {
        {false, false, true, true},
        {false, true, false, true},
        {true, false, true, false},
        {true, true, true, false},
    };
    const bool running = g_GameRunning;
    g_GameRunning = true;
    for (const Case& c : cases)
    {
        g_DebuggerHold = c.held;
        g_DebugNoSleep = c.noSleep;
        std::vector<std::string> lines;
        EXPECT_EQ(TickSlept(lines), c.sleeps) << "held " << c.held << ", limit off " << c.noSleep;
        EXPECT_EQ(!lines.empty(), c.steps) << "held " << c.held << ", limit off " << c.noSleep;
    }
    g_DebuggerHold = false;
    g_DebugNoSleep = false;
    g_GameRunning = running;
}

// A start held for a debugger to connect holds the game as a pause does: its ticks run no frame and are no frames
// of the profile, for the report or for the debugger, until the resume.
TEST_F(FrameWorld, AStartHeldForTheDebuggerCountsNoProfiledFrames)
{
    Start({Object("obj_h", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_LOG}})}, {Room("rm", {Place(0, 100001, 0, 0)})});
    testing::internal::CaptureStdout();
    ASSERT_TRUE(Debug_StartServer(0));
    ASSERT_TRUE(Debug_HoldStart());
    const bool running = g_GameRunning;
    g_GameRunning = true;
    Profiler::Create(nullptr, 0);
    Profiler::SetEnabled(true);
    Run_EndGame();
    StartGame();
    ASSERT_TRUE(g_DebuggerHold);
    for (int i = 0; i < 2; ++i)
        Run_Tick();
    EXPECT_EQ(Profiler::FrameCount(), 0);
    Debug_SetPaused(false);
    EXPECT_TRUE(Profiler_Enabled()) << "the resume lets it collect";
    Debug_StopServer();
    testing::internal::GetCapturedStdout();
    Profiler::Free();
    g_DebuggerHold = false;
    g_GameRunning = running;
}

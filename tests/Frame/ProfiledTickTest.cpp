// A profiled tick whose frame ends the game: the frame is counted and the profiler stops collecting, so that the
// report written at the end of the run holds it and the game's end is not measured as part of a frame.
#include "Files/Base/Messages.h"
#include "Files/Base/Profiler.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_Main.h"
#include "tests/Frame/FrameWorld.h"
#include "tests/fixtures/TestLink.h"

#include <gtest/gtest.h>

TEST_F(FrameWorld, ATickThatEndsTheGameStillClosesItsProfiledFrame)
{
    struct Case
    {
        const char* name;
        void (*end)();
    } const cases[] = {
        {"game_end", [] { Game_End(); }},
        {"a fatal error", [] { Error_Show("it broke", true); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Start({Object("obj_e", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_HOOK}})},
              {Room("rm", {Place(0, 100001, 0, 0)})});
        static void (*s_End)() = nullptr;
        s_End = c.end;
        g_TestLinkHook = [](CInstance*, CInstance*) { s_End(); };
        const bool running = g_GameRunning, headless = g_HeadlessNoDialogs;
        g_GameRunning = true;
        g_HeadlessNoDialogs = true;
        Profiler::Create(nullptr, 0);
        Profiler::SetEnabled(true);
        testing::internal::CaptureStdout();
        Run_Tick();
        testing::internal::GetCapturedStdout();
        g_TestLinkHook = nullptr;
        EXPECT_EQ(g_Running, 0) << "the game ended";
        EXPECT_EQ(Profiler::FrameCount(), 1);
        EXPECT_FALSE(g_ProfilerCollecting);
        Profiler::Free();
        // The quit a fatal error posts is taken here, not by a later test's pump.
        g_Running = 1;
        Run_ProcessMessages();
        g_Running = 0;
        g_GameRunning = running;
        g_HeadlessNoDialogs = headless;
        g_ErrorAborting = false;
        TearDown();
        SetUp();
    }
}

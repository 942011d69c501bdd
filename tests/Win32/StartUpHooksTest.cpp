/*
 * Checks the wiring done at start-up, where modules that do not call each other directly are
 * joined through tables of function pointers. Run_InstallBaseHooks fills the tables, and most
 * tests then only compare the stored pointers with the expected routines, without calling them.
 * Each of those tests installs the hooks itself, so none depends on another having run first. The
 * script runtime is also tried through its hooks with a machine of the test's own, and the last
 * test runs Run_InitSubsystems to see old state cleared.
 */
#include "Files/Base/FrameServices.h"
#include "Files/Code/Code_Main.h"
#include "Files/Debug/DebugOverlay.h"
#include "Files/Debug/Debug_NetworkInterface.h"
#include "Files/Debug/FrameInspect.h"
#include "Files/Extension/Extension.h"
#include "Files/Font/Graphics_Text.h"
#include "Files/Function/Zuvo_Functions.h"
#include "Files/Graphics_API/ScreenDraw.h"
#include "Files/IO/Graphics_Window.h"
#include "Files/Networking/Network_Functions.h"
#include "Files/Object/Event_Main.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Sound/Sound_Legacy.h"
#include "Files/Steam/Steam_Main.h"
#include "Files/VM/VM_Exec.h"
#include "Files/javascript/JS_Machine.h"
#include "Files/javascript/JS_Runtime.h"
#include "Files/timeline/TimeLine_Main.h"
#include "Win32/StartUp.h"

#include <gtest/gtest.h>

namespace
{
// The start-up wiring puts each module's routine in its slot: the frame and the display reach them only so.
TEST(StartUpHooks, EveryPerFrameServiceHoldsItsModulesRoutine)
{
    Run_InstallBaseHooks();
    const struct
    {
        FrameService slot;
        FrameServiceRoutine routine;
    } expected[] = {
        {FRAME_SERVICE_COLLECT, ZVObject_Collect},
        {FRAME_SERVICE_PLATFORM, Services_Tick},
        {FRAME_SERVICE_NETWORK, Network_Tick},
        {FRAME_SERVICE_STEAM, Steam_Tick},
        {FRAME_SERVICE_ASYNC, Services_DispatchAsync},
        {TICK_SERVICE_SOUND, Sound_Tick},
        {TICK_SERVICE_FRAME_DRAWN, FrameInspect_Arm},
        {TICK_SERVICE_DEBUGGER, Debug_ServiceLink},
        {GAME_END_SERVICE_SOUND, Sound_EndGame},
        {GAME_END_SERVICE_BUILTINS, Services_EndGame},
        {DISPLAY_SERVICE_START, DebugOverlay_Init},
        {DISPLAY_SERVICE_TEXTURES_MADE, Particle_RestoreTextures},
        {DISPLAY_SERVICE_BEGIN_SCENE, DebugOverlay_BeginFrame},
        {DISPLAY_SERVICE_END_SCENE, DebugOverlay_EndFrame},
        {DISPLAY_SERVICE_FRAME_DONE, FrameInspect_FrameFinished},
        {DISPLAY_SERVICE_SHUTDOWN, DebugOverlay_Shutdown},
        {DISPLAY_SERVICE_FONT_GONE, Text_FreeDefaultFont},
        {DISPLAY_SERVICE_TEXTURES_GONE, Particle_FreeTextures},
        {DISPLAY_SERVICE_REPORT_FPS, DebugOverlay_ReportFPS},
    };
    // A slot added to the enumeration without a row here stops the build. Only the number of rows
    // is compared, so each slot has to be listed once.
    static_assert(sizeof(expected) / sizeof(expected[0]) == FRAME_SERVICE_COUNT);
    // The check goes on after a mismatch, so one run names every slot that holds the wrong
    // routine.
    for (const auto& entry : expected)
        EXPECT_EQ(FrameService_Get(entry.slot), entry.routine) << "slot " << entry.slot;
    // The gates are kept apart from the services and have a getter of their own, so the row count
    // above does not cover them.
    EXPECT_EQ(GameGate_Get(GAME_GATE_START), &Extension_Initialise);
    EXPECT_EQ(GameGate_Get(GAME_GATE_END), &Extension_Finalise);
}

TEST(StartUpHooks, TheRunLoopReachesTheDebuggerLinkAndTheTimeLines)
{
    Run_InstallBaseHooks();
    EXPECT_EQ(g_RunHooks.WaitingForDebugger, &Debug_IsWaitingForDebugger);
    EXPECT_EQ(g_RunHooks.DispatchTimeLines, &Event_DispatchTimeLines);
}

TEST(StartUpHooks, EventsAskTheRunLoopWhetherTheRoomBeingPlayedIsPersistent)
{
    Run_InstallBaseHooks();
    EXPECT_EQ(g_EventHooks.RoomPersistent, &Run_RoomIsPersistent);
}

TEST(StartUpHooks, RoomsMakeTheirCreationCodeThroughTheCodeInterface)
{
    Run_InstallBaseHooks();
    EXPECT_EQ(g_RoomCodeHooks.Add, &Code_Add);
    EXPECT_EQ(g_RoomCodeHooks.GetByIndex, &Code_GetByIndex);
}

TEST(StartUpHooks, TheScriptObjectRuntimeReachesTheRunningMachine)
{
    Run_InstallBaseHooks();
    EXPECT_EQ(g_JSMachineHooks.ExecuteCode, &VM_ExecuteCode);
    // The machine and the local count are globals shared with other tests, and the machine below
    // lives only as long as this test. Both are put back before it ends, and the checks between
    // are EXPECT rather than ASSERT so that a failure cannot skip that.
    VMMachine* const savedMachine = VM_CurrentMachine;
    const int32_t savedLocals = g_VMMaxLocals;
    VMMachine machine;
    VM_CurrentMachine = &machine;
    g_VMMaxLocals = 7;
    EXPECT_EQ(JS_RunningMachine(), &machine);
    EXPECT_EQ(JS_MachineMaxLocals(), 7);
    VM_CurrentMachine = savedMachine;
    g_VMMaxLocals = savedLocals;
    // Asking again after the change back shows that the runtime reads the current machine at each
    // call rather than keeping the one it saw first.
    EXPECT_EQ(JS_RunningMachine(), savedMachine);
}

// Each pass of the restart loop starts its subsystems anew: the view mapping the previous game's last frame
// left is not the mouse's mapping in the first frame of the next.
TEST(StartUpHooks, TheSubsystemsStartWithNoViewMapping)
{
    ViewMouse_Set(2, 0, 0, 320, 240, 100, 100, 320, 240, 0, -1);
    // Without an entry in use at this point, the count of zero after the start would prove
    // nothing.
    ASSERT_EQ(g_ViewMouseCount, 1);
    ASSERT_TRUE(Run_InitSubsystems());
    EXPECT_EQ(g_ViewMouseCount, 0);
    // The -1 is a marker: it is still there afterwards only if the conversion wrote nothing to x.
    int32_t x = -1, y = -1;
    ViewMouse_WindowToRoom(2, 10, 10, &x, &y);
    EXPECT_EQ(x, -1) << "an entry not in use converts nothing";
}
} // namespace

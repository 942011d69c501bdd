// The main window: its size at creation and the window procedure's handling of sizing, focus and limits.
#include "DeviceRunnerFixture.h"

#include "Files/Base/Messages.h"
#include "Files/Base/RunConfig.h"
#include "Files/Graphics_API/DisplayModes.h"
#include "Files/IO/IO_Main.h"
#include "Files/Run/Run_Main.h"

#include <set>
#include <string>

class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_GameHeader.infoFlags = 0;
        g_DisplayChangeCountdown = 0;
    }
    void TearDown() override
    {
        if (g_hMainWindow) Display_DestroyWindow(g_hMainWindow);
        g_DisplayChangeCountdown = 0;
        g_WindowMinWidth = g_WindowMaxWidth = g_WindowMinHeight = g_WindowMaxHeight = -1;
    }
    void Create(int32_t width, int32_t height)
    {
        Display_CreateWindow(width, height);
        if (!g_hMainWindow) GTEST_SKIP() << "no window could be made (no video driver answers)";
    }
};

TEST_F(WindowTest, ABigWindowIsCutToTheScreenLessCaptionAndFrames)
{
    Create(5000, 5000);
    int32_t caption = GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME);
    EXPECT_EQ(g_ClientWidth, Display_GetWidth());
    EXPECT_EQ(g_ClientHeight, Display_GetHeight() - caption);
    EXPECT_EQ(g_SavedWindowedWidth, 5000);
    RECT client{};
    GetClientRect(g_hMainWindow, &client);
    EXPECT_EQ(client.right, g_ClientWidth);
    EXPECT_EQ(client.bottom, g_ClientHeight);
}

TEST_F(WindowTest, OnlyLaterSizeMessagesRequestADisplayChange)
{
    Create(200, 100);
    // Creation delivered the first size message already.
    EXPECT_FALSE(g_FirstSize);
    EXPECT_EQ(g_DisplayChangeCountdown, 0);
    SendMessageW(g_hMainWindow, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(200, 100));
    EXPECT_EQ(g_DisplayChangeCountdown, 10);
    EXPECT_TRUE(g_UserResize);
    EXPECT_EQ(g_RequestedWidth, 200);
    g_UserResize = false;
    g_RequestedWidth = g_RequestedHeight = -1;
}

TEST_F(WindowTest, EndOfSizeMoveWithoutSizingChangesNothing)
{
    Create(200, 100);
    SendMessageW(g_hMainWindow, WM_EXITSIZEMOVE, 0, 0);
    EXPECT_EQ(g_DisplayChangeCountdown, 0);
    SendMessageW(g_hMainWindow, WM_SIZING, 0, 0);
    SendMessageW(g_hMainWindow, WM_SIZE, SIZE_RESTORED, 0);
    EXPECT_EQ(g_DisplayChangeCountdown, 0) << "size messages while sizing wait for the end";
    SendMessageW(g_hMainWindow, WM_EXITSIZEMOVE, 0, 0);
    EXPECT_EQ(g_DisplayChangeCountdown, 10);
    EXPECT_FALSE(g_Sizing);
    g_UserResize = false;
    g_RequestedWidth = g_RequestedHeight = -1;
}

TEST_F(WindowTest, SizeLimitsAreAppliedOnlyWhenSet)
{
    Create(200, 100);
    MINMAXINFO info{};
    info.ptMinTrackSize = {11, 12};
    info.ptMaxTrackSize = {1000, 1000};
    g_WindowMinWidth = 0;
    g_WindowMinHeight = -1;
    g_WindowMaxWidth = 300;
    SendMessageW(g_hMainWindow, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 11);
    EXPECT_EQ(info.ptMinTrackSize.y, 12);
    RECT outer{}, client{};
    GetWindowRect(g_hMainWindow, &outer);
    GetClientRect(g_hMainWindow, &client);
    EXPECT_EQ(info.ptMaxTrackSize.x, 300 + (outer.right - outer.left) - client.right);
    EXPECT_EQ(info.ptMaxTrackSize.y, 1000);
}

// Limits the game set at the top of the range stay there with the frame added, instead of wrapping round to
// the far side (a minimum that would allow any size, a maximum that would allow none).
TEST_F(WindowTest, SizeLimitsAtTheTopOfTheRangeHoldThere)
{
    Create(200, 100);
    MINMAXINFO info{};
    g_WindowMinWidth = g_WindowMinHeight = g_WindowMaxWidth = g_WindowMaxHeight = INT32_MAX;
    SendMessageW(g_hMainWindow, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, INT32_MAX);
    EXPECT_EQ(info.ptMinTrackSize.y, INT32_MAX);
    EXPECT_EQ(info.ptMaxTrackSize.x, INT32_MAX);
    EXPECT_EQ(info.ptMaxTrackSize.y, INT32_MAX);
}

TEST_F(WindowTest, FocusFollowsTheFocusMessages)
{
    Create(200, 100);
    SendMessageW(g_hMainWindow, WM_KILLFOCUS, 0, 0);
    EXPECT_FALSE(g_HasFocus);
    SendMessageW(g_hMainWindow, WM_NCACTIVATE, 1, 0);
    EXPECT_TRUE(g_HasFocus);
    SendMessageW(g_hMainWindow, WM_ACTIVATEAPP, 0, 0);
    EXPECT_FALSE(g_HasFocus);
    SendMessageW(g_hMainWindow, WM_SETFOCUS, 0, 0);
    EXPECT_TRUE(g_HasFocus);
}

TEST_F(WindowTest, ClosingTheWindowEndsThePump)
{
    Create(200, 100);
    EXPECT_TRUE(Display_PumpMessages());
    PostMessageW(g_hMainWindow, WM_CLOSE, 0, 0);
    EXPECT_FALSE(Display_PumpMessages());
    EXPECT_FALSE(IsWindow(g_hMainWindow));
    g_hMainWindow = nullptr;
}

// While the game starts, a close keeps the window (the game has yet to start in it) and is asked for again
// when the main loop begins, where it ends the pump as a close during play does.
TEST_F(WindowTest, ACloseDuringStartUpIsHeldUntilTheMainLoopBegins)
{
    Create(200, 100);
    g_StartingUp = true;
    PostMessageW(g_hMainWindow, WM_CLOSE, 0, 0);
    EXPECT_TRUE(Display_PumpMessages());
    EXPECT_TRUE(IsWindow(g_hMainWindow));
    g_StartingUp = false;
    Display_ReleaseHeldClose();
    EXPECT_FALSE(Display_PumpMessages());
    EXPECT_FALSE(IsWindow(g_hMainWindow));
    Display_ReleaseHeldClose();
    EXPECT_TRUE(Display_PumpMessages()) << "held once, asked for once";
}

// A game whose window went without a close to end it does not run on blind: its next tick ends it with the
// reason, as a start that failed.
TEST_F(WindowTest, AGameWhoseWindowIsGoneEndsWithTheReason)
{
    Create(200, 100);
    DestroyWindow(g_hMainWindow);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    {
    }
    g_Running = 1;
    g_GameRunning = true;
    g_StartFailed = false;
    testing::internal::CaptureStdout();
    Run_Tick();
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_Running, 0);
    EXPECT_FALSE(g_GameRunning);
    EXPECT_TRUE(g_StartFailed) << "the process ends with exit code 1";
    EXPECT_NE(console.find("The game's window is gone: the game cannot go on without it\n"), std::string::npos)
        << console;
    g_StartFailed = false;
    g_Running = 0;
}

// Each key message reaches input as the generic key and then its left or right key; every other key is left
// alone.
TEST_F(WindowTest, KeysAreReportedAsTheGenericKeyThenItsSide)
{
    Create(200, 100);
    IO_Init();
    IO_UpdatePlatform();
    constexpr LPARAM kExtended = LPARAM(1) << 24;
    constexpr LPARAM kRightShiftScan = LPARAM(0x36) << 16, kLeftShiftScan = LPARAM(0x2A) << 16;
    struct Case
    {
        const char* what;
        UINT message;
        WPARAM key;
        LPARAM lParam;
        std::set<int32_t> down, up;
    } cases[] = {
        {"Alt", WM_SYSKEYDOWN, 18, 0, {18, 164}, {}},
        {"right Alt", WM_KEYDOWN, 18, kExtended, {18, 165}, {}},
        {"Ctrl", WM_KEYDOWN, 17, 0, {17, 162}, {}},
        {"right Ctrl", WM_KEYDOWN, 17, kExtended, {17, 163}, {}},
        {"Shift with the right shift up", WM_KEYDOWN, 16, kRightShiftScan, {16, 160}, {}},
        {"F4 with Alt held, no exit chain", WM_SYSKEYDOWN, 115, 0, {115}, {}},
        {"Alt up", WM_SYSKEYUP, 18, 0, {}, {18, 164}},
        {"right Ctrl up", WM_KEYUP, 17, kExtended, {}, {17, 163}},
        {"Shift up with the remembered scan code", WM_KEYUP, 16, kRightShiftScan, {}, {16, 161}},
        {"Shift up with another scan code", WM_KEYUP, 16, kLeftShiftScan, {}, {16, 160}},
    };
    const int32_t sides[] = {16, 17, 18, 115, 160, 161, 162, 163, 164, 165};
    for (const Case& c : cases)
    {
        IO_Clear();
        g_RightShiftScanCode = 0x36;
        EXPECT_EQ(SendMessageW(g_hMainWindow, c.message, c.key, c.lParam), 0) << c.what;
        IO_UpdatePlatform();
        for (int32_t key : sides)
        {
            EXPECT_EQ(IO_KeyDown(key), c.down.count(key) == 1) << c.what << ": key " << key << " held";
            EXPECT_EQ(IO_KeyReleased(key), c.up.count(key) == 1) << c.what << ": key " << key << " released";
        }
    }
    IO_Clear();
}

TEST_F(WindowTest, WheelAndButtonsReachInputWithCapture)
{
    Create(200, 100);
    IO_Init();
    IO_UpdatePlatform();
    EXPECT_EQ(SendMessageW(g_hMainWindow, WM_MOUSEWHEEL, WPARAM(uint16_t(120)) << 16, 0), 0) << "handled";
    EXPECT_EQ(SendMessageW(g_hMainWindow, WM_MOUSEWHEEL, WPARAM(uint16_t(-120)) << 16, 0), 0);
    EXPECT_EQ(SendMessageW(g_hMainWindow, WM_MOUSEWHEEL, 0, 0), 1) << "a zero delta is not handled";
    IO_UpdatePlatform();
    EXPECT_TRUE(IO_WheelUp(0));
    EXPECT_TRUE(IO_WheelDown(0));

    g_MouseCaptureCount = 0;
    SendMessageW(g_hMainWindow, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 6));
    SendMessageW(g_hMainWindow, WM_RBUTTONDOWN, 0, MAKELPARAM(5, 6));
    EXPECT_EQ(g_MouseCaptureCount, 2);
    SendMessageW(g_hMainWindow, WM_LBUTTONUP, 0, MAKELPARAM(5, 6));
    SendMessageW(g_hMainWindow, WM_NCRBUTTONUP, 0, MAKELPARAM(5, 6));
    SendMessageW(g_hMainWindow, WM_MBUTTONUP, 0, MAKELPARAM(5, 6));
    EXPECT_EQ(g_MouseCaptureCount, 0) << "an unmatched release never leaves the count below zero";
    IO_UpdatePlatform();
    EXPECT_TRUE(IO_ButtonReleased(1, 0));
    EXPECT_TRUE(IO_ButtonReleased(2, 0));
    IO_Clear();
}

// The built-ins that take the window's messages inside a frame (io_clear, keyboard_clear, mouse_clear, io_handle,
// the waits) may meet the window's close there. The run ends after that frame, as with a close between frames,
// and the window stays until shut-down: the rest of the frame draws and presents into it, and the device made
// for it is released before it goes.
class WindowCloseInFrame : public DeviceRunnerFixture
{
};

TEST_F(WindowCloseInFrame, ACloseTakenWhileAFrameDrawsEndsTheRunAndKeepsTheWindowForTheFrame)
{
    const int32_t running = g_Running;
    g_Running = 1;
    ASSERT_TRUE(Graphics_BeginFrame());
    PostMessageW(g_hMainWindow, WM_CLOSE, 0, 0);
    Run_ProcessMessages();
    EXPECT_EQ(g_Running, 0) << "the close ends the run";
    EXPECT_TRUE(IsWindow(g_hMainWindow)) << "the frame still draws into its window";
    DrawQuad(0, 0, 10, 10, 0xFFFFFFFFu);
    EXPECT_TRUE(Graphics_EndFrame(true));
    EXPECT_TRUE(IsWindow(g_hMainWindow)) << "the window goes at shut-down, after the device";
    Run_ProcessMessages();
    EXPECT_TRUE(IsWindow(g_hMainWindow));
    g_Running = running;
}

TEST_F(WindowTest, TheCloseShortcutAndTheLossOfActivationReachTheModulesLinkedToThem)
{
    static int closes, deactivations;
    closes = deactivations = 0;
    Display_SetCloseShortcutHandler([] { ++closes; });
    Display_SetDeactivateHandler([] { ++deactivations; });
    Create(200, 100);
    IO_Init(); // input answers the key, as in the game, so the window's own close does not follow it
    const bool exitChain = g_ExitChain;
    for (bool chain : {false, true})
    {
        g_ExitChain = chain;
        SendMessageW(g_hMainWindow, WM_SYSKEYDOWN, VK_F4, 0);
    }
    g_ExitChain = exitChain;
    EXPECT_EQ(closes, 1) << "only while the exit chain is on";
    // Activation passing to another window of this program is no loss.
    SendMessageW(g_hMainWindow, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(g_hMainWindow));
    SendMessageW(g_hMainWindow, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_EQ(deactivations, 1);
    Display_SetCloseShortcutHandler(nullptr);
    Display_SetDeactivateHandler(nullptr);
}

// Leaving full screen at a window size the device refuses, through the frame's own display changes: the window
// still leaves full screen, at the size it had before.
#include "tests/Frame/DeviceFrameWorld.h"

#include "Files/Base/RunConfig.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Run/Run_Main.h"
#include "Host/Window/HostWindow.h"

using namespace FrameScene;

namespace
{
// A display whose full screen is 320 x 240; a window keeps its own size.
bool FullScreenIsQuarterVga(SDL_Window* window, int* width, int* height)
{
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) == 0) return false;
    *width = 320;
    *height = 240;
    return true;
}

// One pass of the inner loop: a frame tick, then the window's messages.
void Tick()
{
    const bool running = g_GameRunning;
    g_GameRunning = true;
    Run_Tick();
    g_GameRunning = running;
    Display_PumpMessages();
}
} // namespace

// window_set_size past the largest back buffer while in full screen, then window_set_fullscreen(false): in the
// same frame, or with a reset in full screen between them (display_reset), which makes the refused size the one
// to go back to. The reset that leaves full screen is refused; a later frame leaves it at the window's earlier
// size, or at the size the device has when the refused size had replaced it, where the device stayed in full
// screen for good while the game was told it was in a window.
TEST_F(DeviceFrameWorld, ALeaveOfFullScreenAtARefusedSizeStillLeavesIt)
{
    Start({}, {Room("rm", {})});
    const struct
    {
        bool resetBetween;
        int32_t width, height;
    } cases[] = {{false, kW, kH}, {true, 320, 240}};
    for (const auto& c : cases)
    {
        const bool resetBetween = c.resetBetween;
        SCOPED_TRACE(resetBetween ? "a reset in full screen between" : "in one frame");
        HostWindow_SetRealSizeOverride(FullScreenIsQuarterVga);
        Call(nullptr, "window_set_fullscreen", {1});
        Tick();
        ASSERT_FALSE(g_PresentParams.Windowed);
        ASSERT_EQ(g_BackBufferWidth, 320);
        Call(nullptr, "window_set_size", {1000000, 1000000});
        if (resetBetween)
        {
            Call(nullptr, "display_reset", {0, 0});
            Tick();
            ASSERT_FALSE(g_PresentParams.Windowed);
        }
        Call(nullptr, "window_set_fullscreen", {0});
        for (int32_t i = 0; i < 4; ++i)
            Tick();
        HostWindow_SetRealSizeOverride(nullptr);
        EXPECT_EQ(Call(nullptr, "window_get_fullscreen", {}), 0);
        EXPECT_EQ(SDL_GetWindowFlags(HostWindow_GetSDLWindow(g_hMainWindow)) & SDL_WINDOW_FULLSCREEN, 0u)
            << "the device left full screen";
        EXPECT_EQ(g_BackBufferWidth, c.width);
        EXPECT_EQ(g_BackBufferHeight, c.height);
        // The window's own report of its new size resets the device once more, at that size.
        for (int32_t i = 0; i < 12; ++i)
            Tick();
        EXPECT_EQ(g_DisplayChangeCountdown, 0) << "no reset is asked for again and again";
        EXPECT_EQ(g_BackBufferWidth, c.width);
    }
}

// window_set_size past the largest back buffer in a window: the device keeps its size, and so does the window,
// where the resize frames gave the window the size asked for and the picture was stretched over it.
TEST_F(DeviceFrameWorld, AWindowSizeTheDeviceRefusesLeavesTheWindowAtTheDevicesSize)
{
    Start({}, {Room("rm", {})});
    Call(nullptr, "window_set_size", {1000000, 1000000});
    for (int32_t i = 0; i < 14; ++i)
        Tick();
    EXPECT_EQ(g_BackBufferWidth, kW);
    EXPECT_EQ(g_BackBufferHeight, kH);
    EXPECT_EQ(Call(nullptr, "window_get_width", {}), kW);
    EXPECT_EQ(Call(nullptr, "window_get_height", {}), kH);
    EXPECT_EQ(g_DisplayChangeCountdown, 0);
}

// A display change asked for by a draw event, while the screen is being drawn: the device is reset, and the
// frame goes on drawing where it drew before.
#include "tests/Frame/DeviceFrameWorld.h"

#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Object/Event_Class.h"

using namespace FrameScene;

TEST_F(DeviceFrameWorld, ADisplayChangeInADrawEventLeavesTheFrameBeingDrawnWhole)
{
    Pack::Room room = Room("rm", {Place(0, 100001)});
    room.width = kW;
    room.height = kH;
    room.colour = 0;
    Start({Object("obj", {{EVENT_DRAW, EVENT_DRAW_NORMAL, TEST_CODE_HOOK}})}, {room});
    Frames(1);
    for (const char* change : {"display_set_size", "display_set_all", "display_set_frequency"})
    {
        // The change falls between two drawings of one Draw event: blue over the whole room before
        // it, red over the left half after it.
        g_TestLinkHook = [&](CInstance* self, CInstance*)
        {
            // Colours go in as 0xBBGGRR but Screen answers 0xAARRGGBB, so this is blue and reads
            // back as 0xFF0000FF, while 255 is red, 0xFFFF0000.
            Call(self, "draw_set_colour", {0xFF0000});
            Call(self, "draw_rectangle", {0, 0, kW, kH, 0});
            Call(self, change, {double(kW), double(kH), 60, 32});
            Call(self, "draw_set_colour", {255});
            // This covers x from 0 to 31, so the sample at x = 16 must be red and the one at x =
            // 48 still blue.
            Call(self, "draw_rectangle", {0, 0, kW / 2 - 1, kH, 0});
        };
        Frames(1);
        // The lambda refers to the loop variable, so it must not outlive this pass.
        g_TestLinkHook = nullptr;
        const std::vector<uint32_t> screen = Screen();
        EXPECT_EQ(At(screen, kW / 4, kH / 2), 0xFFFF0000u) << change << ": what was drawn after the change is shown";
        EXPECT_EQ(At(screen, 3 * kW / 4, kH / 2), 0xFF0000FFu) << change << ": what was drawn before it stays";
        EXPECT_EQ(Surface_StackDepth(), 0) << change;
        EXPECT_EQ(LastError(), "") << change;
        EXPECT_EQ(g_DisplayChangeCountdown, 1) << change << ": the device is reset at the next frame's start";
        // Drops the pending reset, so that the 1 expected in the next pass can only come from that
        // pass's own call.
        g_DisplayChangeCountdown = 0;
    }
}

TEST_F(DeviceFrameWorld, ADisplayChangeWhileDrawingIntoASurfaceKeepsTheSurfaceUntilTheNextFrame)
{
    Pack::Room room = Room("rm", {Place(0, 100001)});
    room.width = kW;
    room.height = kH;
    Start({Object("obj", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_HOOK}})}, {room});
    Frames(1);
    // If the hook never ran, pixel would stay -1 and the comparison with 255 would fail.
    double surface = -1, pixel = -1;
    g_TestLinkHook = [&](CInstance* self, CInstance*)
    {
        surface = Call(self, "surface_create", {16, 16});
        Call(self, "surface_set_target", {surface});
        // Asked for while the surface is the target, so the clear that follows must still land in
        // it.
        Call(self, "display_set_size", {double(kW), double(kH)});
        Call(self, "draw_clear", {255});
        Call(self, "surface_reset_target", {});
        pixel = Call(self, "surface_getpixel", {surface, 8, 8});
    };
    Frames(1);
    g_TestLinkHook = nullptr;
    EXPECT_EQ(pixel, 255.0) << "the surface keeps what was drawn into it";
    EXPECT_EQ(LastError(), "");
    EXPECT_EQ(g_DisplayChangeCountdown, 1) << "the device is reset at the next frame's start";
    g_DisplayChangeCountdown = 0;
}

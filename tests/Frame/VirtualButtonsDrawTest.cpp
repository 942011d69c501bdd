// The on-screen virtual buttons are drawn over the finished frame in window pixels: where the game's GUI size and
// the letterbox put them, whatever transform the frame's last pass left behind.
#include "tests/Frame/DeviceFrameWorld.h"

#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/ScreenDraw.h"
#include "Files/IO/IO_Main.h"

#include <cstring>

using namespace FrameScene;

TEST_F(DeviceFrameWorld, VirtualButtonsLieWhereTheGuiSizeAndTheLetterboxPutThem)
{
    Pack::Room room = Room("rm", {});
    room.width = kW;
    room.height = kH;
    room.colour = 0;
    Start({}, {room});
    IO_Init();
    IOVirtualKey* key = IO_AddVirtualKey();
    ASSERT_NE(key, nullptr);
    *key = {3, key->index, 0, 0, 8, 8, 8, 8, 0, 0, 'A', 0}; // in use and visible, 8 x 8 at the GUI's corner
    struct Case
    {
        const char* name;
        bool keepAspect;
        int32_t appW, appH, guiW, guiH;
        int32_t left, top, right, bottom; // the button in window pixels, right and bottom exclusive
    } cases[] = {
        {"GUI half the window", false, kW, kH, kW / 2, kH / 2, 0, 0, 16, 16},
        {"bars at the sides, GUI not set", true, 32, 48, -1, -1, 16, 0, 20, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_KeepAspect = c.keepAspect;
        AppSurface_RequestResize(c.appW, c.appH);
        g_GUIWidth = c.guiW;
        g_GUIHeight = c.guiH;
        Frames(1);
        D3DMATRIX before[2], after[2];
        GetGivenTransformMatrix(MATRIX_VIEW, &before[0]);
        GetGivenTransformMatrix(MATRIX_PROJECTION, &before[1]);
        IO_DrawVirtualButtons();
        GetGivenTransformMatrix(MATRIX_VIEW, &after[0]);
        GetGivenTransformMatrix(MATRIX_PROJECTION, &after[1]);
        EXPECT_EQ(std::memcmp(before, after, sizeof before), 0) << "the frame's transform is given back";
        const std::vector<uint32_t> p = Screen();
        EXPECT_EQ(At(p, c.left, c.top), 0xFFFFFFFFu) << "the button's corner";
        EXPECT_EQ(At(p, c.right - 1, c.bottom - 1), 0xFFFFFFFFu) << "the button's far corner";
        EXPECT_NE(At(p, c.right, c.bottom), 0xFFFFFFFFu) << "past the button";
        EXPECT_NE(At(p, c.right + 2, c.top), 0xFFFFFFFFu) << "beside the button";
    }
    g_KeepAspect = false;
    g_GUIWidth = g_GUIHeight = -1;
    IO_Shutdown();
}

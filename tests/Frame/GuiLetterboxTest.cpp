// The GUI layer lies on the picture where the aspect is kept: bars above and below move it down as bars at the
// sides move it right, so that it lines up with the rectangle the mouse is mapped through; without the
// application surface it lies on the whole window.
#include "tests/Frame/DeviceFrameWorld.h"

#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/ScreenDraw.h"
#include "Files/IO/Graphics_Window.h"
#include "Files/IO/IO_Main.h"
#include "Files/Object/Event_Class.h"
#include "Files/Sprite/Sprite_Main.h"

using namespace FrameScene;

TEST_F(DeviceFrameWorld, TheGuiLayerStartsAtTheCornerOfTheLetterboxedPicture)
{
    Pack::Room room = Room("rm", {Place(0, 100001)});
    room.width = kW;
    room.height = kH;
    room.colour = 0;
    Start({Object("obj", {{EVENT_DRAW, EVENT_DRAW_GUI, TEST_CODE_HOOK}})}, {room});
    const int32_t red = ColourSprite(2, 2, 0xFFFF0000u);
    g_TestLinkHook = [&](CInstance*, CInstance*) { Sprite_Data(red)->Draw(0, 0, 0, 1, 1, 0, 0xFFFFFF, 1); };
    g_KeepAspect = true;
    struct Case
    {
        const char* name;
        int32_t appW, appH; // the picture's size, drawn into the 64 x 48 window
        int32_t left, top;  // where it lies
    } cases[] = {{"bars above and below", 64, 32, 0, 8}, {"bars at the sides", 32, 48, 16, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AppSurface_RequestResize(c.appW, c.appH);
        // The GUI is half the picture's size: the 2 x 2 sprite at its corner covers 4 x 4 window pixels.
        g_GUIWidth = c.appW / 2;
        g_GUIHeight = c.appH / 2;
        Frames(1);
        int32_t l = 0, t = 0, r = 0, b = 0;
        Window_GetApplicationRect(&l, &t, &r, &b);
        EXPECT_EQ(l, c.left);
        EXPECT_EQ(t, c.top);
        const std::vector<uint32_t> p = Screen();
        EXPECT_EQ(At(p, c.left, c.top), 0xFFFF0000u) << "the GUI's corner is the picture's";
        EXPECT_EQ(At(p, c.left + 3, c.top + 3), 0xFFFF0000u) << "at the GUI's scale";
        EXPECT_NE(At(p, c.left + 4, c.top + 4), 0xFFFF0000u);
        if (c.top > 0)
        {
            EXPECT_NE(At(p, c.left, c.top - 1), 0xFFFF0000u) << "nothing in the bar above";
        }
        if (c.left > 0)
        {
            EXPECT_NE(At(p, c.left - 1, c.top), 0xFFFF0000u) << "nothing in the bar at the side";
        }
    }
    // Without the application surface the picture is the whole window, whatever the last copy's bars were.
    g_AppSurfaceEnabled = false;
    g_GUIWidth = kW / 2;
    g_GUIHeight = kH / 2;
    Frames(1);
    const std::vector<uint32_t> p = Screen();
    EXPECT_EQ(At(p, 0, 0), 0xFFFF0000u) << "the GUI's corner is the window's";
    EXPECT_EQ(At(p, 3, 3), 0xFFFF0000u);
    EXPECT_NE(At(p, 4, 4), 0xFFFF0000u);
    g_KeepAspect = false;
    g_GUIWidth = g_GUIHeight = -1;
}

TEST_F(DeviceFrameWorld, TheFrameThatSwitchesTheApplicationSurfaceOffDrawsItsGuiOnThePictureItCopied)
{
    Pack::Room room = Room("rm", {Place(0, 100001)});
    room.width = kW;
    room.height = kH;
    room.colour = 0;
    Start({Object("obj",
                  {{EVENT_DRAW, EVENT_DRAW_NORMAL, TEST_CODE_HOOK}, {EVENT_DRAW, EVENT_DRAW_GUI, TEST_CODE_HOOK}})},
          {room});
    const int32_t red = ColourSprite(2, 2, 0xFFFF0000u);
    g_KeepAspect = true;
    // A picture half the window's width: bars of 16 pixels at the sides.
    AppSurface_RequestResize(kW / 2, kH);
    Frames(1);
    g_TestLinkHook = [&](CInstance*, CInstance*)
    {
        // The game switches the application surface off in the middle of the frame's drawing.
        if (g_EventNumber == EVENT_DRAW_NORMAL)
            g_AppSurfaceEnabled = false;
        else
            Sprite_Data(red)->Draw(0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    };
    Frames(1);
    const std::vector<uint32_t> p = Screen();
    EXPECT_EQ(At(p, kW / 4, 0), 0xFFFF0000u) << "the GUI's corner is the corner of the picture this frame copied";
    EXPECT_NE(At(p, 0, 0), 0xFFFF0000u) << "nothing in the bar";
    // From the next frame on the room is drawn on the whole window, and so is the GUI.
    g_TestLinkHook = [&](CInstance*, CInstance*)
    {
        if (g_EventNumber == EVENT_DRAW_GUI) Sprite_Data(red)->Draw(0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    };
    Frames(1);
    EXPECT_EQ(At(Screen(), 0, 0), 0xFFFF0000u);
    g_KeepAspect = false;
}

// A resize asked for while the frame draws is made by the next frame: until then the picture on the window, the
// GUI layer over it and the mouse keep the size the application surface has.
TEST_F(DeviceFrameWorld, AResizeOfTheApplicationSurfaceAskedForInADrawEventMovesTheGuiAndMouseWithThePicture)
{
    Pack::Room room = Room("rm", {Place(0, 100001)});
    room.width = kW;
    room.height = kH;
    room.colour = 0;
    Start({Object("obj",
                  {{EVENT_DRAW, EVENT_DRAW_NORMAL, TEST_CODE_HOOK}, {EVENT_DRAW, EVENT_DRAW_GUI, TEST_CODE_HOOK}})},
          {room});
    const int32_t red = ColourSprite(2, 2, 0xFFFF0000u);
    g_KeepAspect = true;
    AppSurface_RequestResize(kW, kH);
    Frames(1);
    bool resize = true;
    g_TestLinkHook = [&](CInstance*, CInstance*)
    {
        if (g_EventNumber == EVENT_DRAW_GUI)
            Sprite_Data(red)->Draw(0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
        else if (resize)
            AppSurface_RequestResize(kW / 2, kH);
        resize = false;
    };
    Frames(1);
    EXPECT_EQ(At(Screen(), 0, 0), 0xFFFF0000u) << "the picture still fills the window, and the GUI lies on it";
    IO_RawMouseX[0] = 40;
    IO_RawMouseY[0] = 10;
    EXPECT_EQ(Window_GetViewsMouseX(0), 40) << "the mouse is mapped on the picture shown";
    // The next frame makes the surface half as wide: bars of 16 pixels at the sides.
    Frames(1);
    EXPECT_EQ(At(Screen(), kW / 4, 0), 0xFFFF0000u);
    IO_RawMouseX[0] = 40;
    EXPECT_EQ(Window_GetViewsMouseX(0), (40 - kW / 4) * 2);
    IO_RawMouseX[0] = IO_RawMouseY[0] = 0;
    g_KeepAspect = false;
}

// Views drawn into surfaces of the game's: a view's surface freed while the view is drawn into it ends that
// view's drawing there, and the views after it still reach the application surface; the pointer is read through
// the views drawn into the window.
#include "tests/Frame/DeviceFrameWorld.h"

#include "Files/Graphics_API/Surface.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/IO/Graphics_Window.h"
#include "Files/IO/IO_Main.h"
#include "Files/Object/Event_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Room.h"
#include "Files/Sprite/Sprite_Main.h"

using namespace FrameScene;

TEST_F(DeviceFrameWorld, AViewSurfaceFreedDuringItsOwnDrawLeavesTheOtherViewsOnTheApplicationSurface)
{
    Pack::Room room = Room("rm", {Place(0, 100001)});
    room.width = kW;
    room.height = kH;
    room.colour = 0;
    room.flags = 1;
    Pack::RoomView left;
    left.enabled = 1;
    left.viewW = left.portW = kW / 2;
    left.viewH = left.portH = kH;
    Pack::RoomView right = left;
    right.portX = kW / 2;
    room.views = {left, right};
    Start({Object("obj", {{EVENT_DRAW, EVENT_DRAW_NORMAL, TEST_CODE_HOOK}})}, {room});
    const int32_t red = ColourSprite(8, 8, 0xFFFF0000u);
    Frames(1);
    const int32_t surface = Surface_Create(kW / 2, kH, -1);
    Run_Room->m_pViews[0]->surfaceId = surface;
    int32_t draws = 0;
    g_TestLinkHook = [&](CInstance*, CInstance*)
    {
        if (draws++ == 0) Surface_Free(surface, false);
        Sprite_Data(red)->Draw(0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    };
    Frames(1);
    const std::vector<uint32_t> p = Screen();
    EXPECT_EQ(At(p, kW / 2 + 1, 1), 0xFFFF0000u) << "the second view is drawn through its port";
    EXPECT_EQ(At(p, kW / 2 + 20, 20), 0xFF000000u) << "in the room's colour";
    EXPECT_EQ(Surface_StackDepth(), 0);
    EXPECT_EQ(RenderTarget_StackDepth(), 0);
    EXPECT_EQ(LastError(), "");
}

// A view whose surface is missing is drawn through its port into the window, and the pointer is read through it
// there, where it was passed over as a view drawn into a surface and read through the whole room instead. A view
// drawn into a surface that exists is not in the window and is still passed over.
TEST_F(DeviceFrameWorld, TheMouseIsReadThroughAViewDrawnIntoTheWindowBecauseItsSurfaceIsMissing)
{
    Pack::Room room = Room("rm", {});
    room.width = room.height = 1000;
    room.flags = 1;
    Pack::RoomView view;
    view.enabled = 1;
    view.viewX = 100;
    view.viewY = 200;
    view.viewW = view.portW = kW;
    view.viewH = view.portH = kH;
    room.views = {view};
    Start({Object("obj", {})}, {room});
    const int32_t freed = Surface_Create(8, 8, -1), kept = Surface_Create(8, 8, -1);
    ASSERT_TRUE(Surface_Free(freed, false));
    struct Case
    {
        const char* what;
        int32_t surface;
        int32_t x, y;
    } cases[] = {{"no surface", -1, 110, 210},
                 {"a surface never made", 12345, 110, 210},
                 {"a freed surface", freed, 110, 210},
                 {"a surface that exists: through the room", kept, 156, 208}};
    IO_SetPendingMousePosition(10, 10);
    for (const Case& c : cases)
    {
        Run_Room->m_pViews[0]->surfaceId = c.surface;
        Frames(1);
        EXPECT_EQ(Window_GetViewsMouseX(0), c.x) << c.what;
        EXPECT_EQ(Window_GetViewsMouseY(0), c.y) << c.what;
    }
    IO_SetPendingMousePosition(0, 0);
    Frames(1);
}

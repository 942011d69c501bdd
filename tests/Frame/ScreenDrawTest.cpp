// The screen draw as a frame runs it: the order of the draw events with views on and off, views that follow
// an instance, the port scale, and, on a device, the depth merge of instances and tiles, the unbalanced
// surface stack and the aspect-kept copy of the application surface.
#include "tests/Frame/FrameWorld.h"

#include "../Host/DevicePixels.h"
#include "Files/Background/Background_Main.h"
#include "Files/Base/Code_Function.h"
#include "Files/Base/Gen8.h"
#include "Files/Base/RValue.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Function/Zuvo_Functions.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Files/IO/Graphics_Window.h"
#include "Files/IO/IO_Main.h"
#include "Files/Object/Event_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_ScreenDraw.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Host/D3D9/GLDevice.h"

#include <algorithm>
#include <cmath>

using namespace FrameScene;

namespace
{
const std::initializer_list<Ev> kAllDrawEvents = {
    {EVENT_DRAW, EVENT_DRAW_PRE, TEST_CODE_LOG},       {EVENT_DRAW, EVENT_DRAW_BEGIN, TEST_CODE_LOG},
    {EVENT_DRAW, EVENT_DRAW_NORMAL, TEST_CODE_LOG},    {EVENT_DRAW, EVENT_DRAW_END, TEST_CODE_LOG},
    {EVENT_DRAW, EVENT_DRAW_POST, TEST_CODE_LOG},      {EVENT_DRAW, EVENT_DRAW_GUI_BEGIN, TEST_CODE_LOG},
    {EVENT_DRAW, EVENT_DRAW_GUI, TEST_CODE_LOG},       {EVENT_DRAW, EVENT_DRAW_GUI_END, TEST_CODE_LOG},
};

Pack::RoomView View(int32_t portX, int32_t portW, int32_t follow = -1)
{
    Pack::RoomView v;
    v.enabled = 1;
    v.viewW = v.portW = portW;
    v.viewH = v.portH = 240;
    v.portX = portX;
    v.follow = follow;
    return v;
}

std::string LastError()
{
    return g_pLastErrorText != nullptr ? g_pLastErrorText->m_pText : "";
}
} // namespace

TEST_F(FrameWorld, DrawEventsRunInScreenOrderWithViewsOff)
{
    Start({Object("obj_all", kAllDrawEvents)}, {Room("rm", {Place(0, 100001)})});
    EXPECT_EQ(Joined(Only(Frames(1), {"event Draw"})),
              "event Draw76 obj_all 100001\nevent Draw72 obj_all 100001\nevent Draw0 obj_all 100001\n"
              "event Draw73 obj_all 100001\nevent Draw77 obj_all 100001\nevent Draw74 obj_all 100001\n"
              "event Draw64 obj_all 100001\nevent Draw75 obj_all 100001\n");
}

TEST_F(FrameWorld, EachVisibleViewRunsItsOwnDrawPass)
{
    Pack::Room room = Room("rm", {Place(0, 100001)});
    room.flags = 1;
    room.views = {View(0, 320), View(320, 320), Pack::RoomView{}};
    Start({Object("obj_all", kAllDrawEvents)}, {room});
    EXPECT_EQ(Joined(Only(Frames(1), {"event Draw"})),
              "event Draw76 obj_all 100001\n"
              "event Draw72 obj_all 100001\nevent Draw0 obj_all 100001\nevent Draw73 obj_all 100001\n"
              "event Draw72 obj_all 100001\nevent Draw0 obj_all 100001\nevent Draw73 obj_all 100001\n"
              "event Draw77 obj_all 100001\nevent Draw74 obj_all 100001\nevent Draw64 obj_all 100001\n"
              "event Draw75 obj_all 100001\n");
}

TEST_F(FrameWorld, FollowedViewsKeepTheirBordersSpeedsAndTheRoom)
{
    struct Case
    {
        const char* name;
        int32_t instanceX, border, speed, startX;
        float expectedX;
    } cases[] = {
        {"10 pixels from the left edge with a border of 64 stays at 0", 10, 64, -1, 0, 0},
        {"a border of half the view keeps the instance centred", 1000, 160, -1, 0, 840},
        {"past the right border the view follows", 1000, 64, -1, 0, 744},
        {"a speed of 4 moves at most 4 pixels", 1000, 64, 4, 0, 4},
        {"the view stops at the room's right edge", 1990, 64, -1, 0, 1680},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Pack::Room room = Room("rm", {Place(0, 100001, c.instanceX, 100)});
        room.width = 2000;
        room.flags = 1;
        Pack::RoomView view = View(0, 320, 0);
        view.borderH = c.border;
        view.speedH = c.speed;
        view.viewX = c.startX;
        room.views = {view};
        Start({Object("obj_target", {})}, {room});
        Frames(1);
        EXPECT_FLOAT_EQ(Run_Room->m_pViews[0]->viewX, c.expectedX);
        TearDown();
        SetUp();
    }
}

// A followed instance whose place is no number for a frame moves no view: the view goes on following it from
// where it stood once the instance has a place again.
TEST_F(FrameWorld, AFollowedInstanceAtNoNumberLeavesTheViewWhereItIs)
{
    struct Case
    {
        int32_t border, speed;
        float after;
    } cases[] = {{64, -1, 944}, {64, 4, 804}, {160, -1, 1040}, {160, 4, 804}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "border " << c.border << ", speed " << c.speed);
        Pack::Room room = Room("rm", {Place(0, 100001, 960, 100)});
        room.width = 2000;
        room.flags = 1;
        Pack::RoomView view = View(0, 320, 0);
        view.borderH = c.border;
        view.speedH = c.speed;
        view.viewX = 800;
        room.views = {view};
        Start({Object("obj_target", {})}, {room});
        Frames(1);
        EXPECT_FLOAT_EQ(Run_Room->m_pViews[0]->viewX, 800.0f);
        Instance(100001)->SetPosition(NAN, NAN);
        Frames(1);
        EXPECT_FLOAT_EQ(Run_Room->m_pViews[0]->viewX, 800.0f);
        Instance(100001)->SetPosition(1200, 100);
        Frames(1);
        EXPECT_FLOAT_EQ(Run_Room->m_pViews[0]->viewX, c.after);
        TearDown();
        SetUp();
    }
}

TEST_F(FrameWorld, PortScaleMapsPortsOntoTheApplicationSurface)
{
    Pack::Room room = Room("rm", {});
    room.flags = 1;
    room.views = {View(0, 320), View(320, 320)};
    Start({Object("obj", {})}, {room});
    g_ApplicationSurfaceWidth = 1280;
    g_ApplicationSurfaceHeight = 480;
    View_UpdateFollow();
    EXPECT_FLOAT_EQ(g_PortScaleX, 2.0f);
    EXPECT_FLOAT_EQ(g_PortScaleY, 2.0f);
    EXPECT_EQ(g_ViewMouse[1].inUse, 1);
    EXPECT_FLOAT_EQ(g_ViewMouse[1].portX, 320.0f);
    // Ports that cover nothing would divide by zero: the scale stays 1.
    Run_Room->m_pViews[0]->portW = 0;
    Run_Room->m_pViews[1]->enabled = 0;
    View_UpdateFollow();
    EXPECT_FLOAT_EQ(g_PortScaleX, 1.0f);
}

TEST(GuiTransform, ScalesFollowTheGuiSizeAndUnsetSidesKeepScaleOne)
{
    g_BackBufferWidth = 640;
    g_BackBufferHeight = 480;
    g_AppRectWidth = 640;
    g_AppRectHeight = 480;
    struct Case
    {
        const char* name;
        int32_t guiW, guiH;
        float xscale, yscale;
    } cases[] = {{"half size", 320, 240, 2, 2}, {"not set", -1, -1, 1, 1}, {"zero counts as not set", 0, 0, 1, 1}};
    for (const Case& c : cases)
    {
        g_GUIWidth = c.guiW;
        g_GUIHeight = c.guiH;
        D3DMATRIX view, inverse;
        float xs, ys, xo, yo;
        GUI_ComputeTransform(&view, &inverse, &xs, &ys, &xo, &yo);
        EXPECT_FLOAT_EQ(xs, c.xscale) << c.name;
        EXPECT_FLOAT_EQ(ys, c.yscale) << c.name;
        EXPECT_FLOAT_EQ(xo, -320.0f) << c.name;
        EXPECT_TRUE(std::isfinite(inverse._11)) << c.name;
    }
    g_GUIWidth = g_GUIHeight = -1;
    g_AppRectWidth = g_AppRectHeight = 0;
}

// Maximised, the GUI layer takes the game's offsets and scales; an offset that is no number counts as not set
// (a scale as 1), where a NaN offset made the transform and the mouse's inverse no number and the GUI layer
// drew nowhere.
TEST(GuiTransform, MaximiseOffsetsAndScalesThatAreNoNumberCountAsNotSet)
{
    g_BackBufferWidth = 640;
    g_BackBufferHeight = 480;
    g_GUIMaximise = true;
    struct Case
    {
        const char* name;
        float offset, scale;
        float xoffset, xscale;
    } cases[] = {{"set", 20, 2, -300, 2}, {"NaN", std::nanf(""), std::nanf(""), -320, 1}};
    for (const Case& c : cases)
    {
        g_GUIMaximiseXOffset = g_GUIMaximiseYOffset = c.offset;
        g_GUIMaximiseXScale = g_GUIMaximiseYScale = c.scale;
        D3DMATRIX view, inverse;
        float xs, ys, xo, yo;
        GUI_ComputeTransform(&view, &inverse, &xs, &ys, &xo, &yo);
        EXPECT_FLOAT_EQ(xo, c.xoffset) << c.name;
        EXPECT_FLOAT_EQ(xs, c.xscale) << c.name;
        EXPECT_FLOAT_EQ(view._41, c.xoffset) << c.name;
        EXPECT_TRUE(std::isfinite(inverse._41) && std::isfinite(inverse._42)) << c.name;
    }
    g_GUIMaximise = false;
    g_GUIMaximiseXOffset = g_GUIMaximiseYOffset = GUI_OFFSET_NOT_SET;
    g_GUIMaximiseXScale = g_GUIMaximiseYScale = 1.0f;
}

namespace
{
// A frame world on the runner's own window and device: frames draw into the application surface and copy
// it to the back buffer, which the tests read.
class DrawnWorld : public FrameWorld
{
protected:
    static constexpr int32_t kW = 64, kH = 48;
    // A room of the window's size on black, with views on, holding the instances placed.
    static Pack::Room ViewedRoom(std::vector<Pack::RoomInstance> instances)
    {
        Pack::Room room = Room("rm", std::move(instances));
        room.width = kW;
        room.height = kH;
        room.colour = 0;
        room.flags = 1;
        return room;
    }
    void SetUp() override
    {
        FrameWorld::SetUp();
        g_GameHeader.infoFlags = 0;
        g_DisplayChangeCountdown = 0;
        Display_CreateWindow(kW, kH);
        if (!g_hMainWindow) GTEST_SKIP() << "no window could be made (no video driver answers)";
        if (!Graphics_Init(g_hMainWindow, kW, kH, 0) || !g_pD3DDevice) GTEST_SKIP() << "no OpenGL 3.3 device";
        ASSERT_TRUE(Graphics_BeginFrame());
    }
    void TearDown() override
    {
        Background_FreeAll();
        Surface_FreeAll();
        g_KeepAspect = false;
        g_AppSurfaceEnabled = true;
        AppSurface_SetInUse(true);
        g_AppSurfaceDefaultWidth = g_AppSurfaceDefaultHeight = 0;
        FrameWorld::TearDown();
        if (g_pD3DDevice)
        {
            if (g_SceneDepth) Graphics_EndFrame(false);
            Graphics_Shutdown();
        }
        if (g_hMainWindow) Display_DestroyWindow(g_hMainWindow);
    }
    std::vector<uint32_t> Screen()
    {
        FlushVertexBatch();
        return Device_ReadPixels(g_pD3DDevice);
    }
    static uint32_t At(const std::vector<uint32_t>& p, int32_t x, int32_t y) { return p[size_t(y) * kW + x]; }
    // A one-frame sprite of a solid colour.
    static int32_t SolidSprite(int32_t w, int32_t h, uint32_t argb)
    {
        std::vector<uint32_t> pixels(size_t(w) * h, argb);
        const int32_t index = Sprite_AddEmpty();
        Sprite_Data(index)->LoadFromImage(pixels.data(), w, h, 1, false, false, false, 0, 0, 1);
        return index;
    }
};
} // namespace

TEST_F(DrawnWorld, InstancesAndTilesMergeByDepth)
{
    Pack::Room room = Room("rm", {Place(0, 100001, 8, 8)});
    room.width = kW;
    room.height = kH;
    room.colour = 0;
    Pack::RoomTile under;
    under.x = 8, under.y = 8, under.background = 0, under.width = under.height = 8, under.depth = 10;
    Pack::RoomTile over = under;
    over.x = 12, over.depth = -10, over.id = 10000002;
    room.tiles = {under, over};
    Start({Object("obj_red", {})}, {room});
    const int32_t green = Background_AddEmpty();
    Background_Data(green)->CreateFromColour(8, 8, 0x00FF00, true);
    Instance(100001)->SetSpriteIndex(SolidSprite(8, 8, 0xFFFF0000u));
    Frames(1);
    const std::vector<uint32_t> p = Screen();
    EXPECT_EQ(At(p, 9, 9), 0xFFFF0000u) << "the instance (depth 0) covers the tile at depth 10";
    EXPECT_EQ(At(p, 13, 9), 0xFF00FF00u) << "the tile at depth -10 covers the instance";
    EXPECT_EQ(At(p, 18, 9), 0xFF00FF00u);
    EXPECT_EQ(At(p, 30, 30), 0xFF000000u) << "the room colour";
    EXPECT_EQ(Window_GetBaseWidth(), Surface_GetWidth(g_ApplicationSurface))
        << "the new application surface's size becomes the window's base size";
    EXPECT_EQ(Window_GetBaseHeight(), Surface_GetHeight(g_ApplicationSurface));
}

// A view that shows more than the room still has its tiled background layer all over it.
TEST_F(DrawnWorld, ATiledBackgroundFillsAViewThatReachesPastTheRoom)
{
    Pack::Room room = Room("rm", {});
    room.width = kW / 2;
    room.height = kH / 2;
    room.colour = 0;
    room.flags = 1;
    Pack::RoomView view;
    view.enabled = 1;
    view.viewW = view.portW = kW;
    view.viewH = view.portH = kH;
    room.views = {view};
    Pack::RoomBackground layer;
    layer.visible = 1;
    layer.index = 0;
    room.backgrounds = {layer};
    Start({Object("obj", {})}, {room});
    Background_Data(Background_AddEmpty())->CreateFromColour(8, 8, 0x00FF00, true);
    Frames(1);
    const std::vector<uint32_t> p = Screen();
    EXPECT_EQ(At(p, 4, 4), 0xFF00FF00u) << "inside the room";
    EXPECT_EQ(At(p, kW - 4, kH - 4), 0xFF00FF00u) << "past the room's corner, inside the view";
}

TEST_F(DrawnWorld, AnUnbalancedSurfaceStackSkipsTheCopyAndTheGui)
{
    Start({Object("obj_all", kAllDrawEvents)}, {Room("rm", {Place(0, 100001)})});
    Frames(1);
    const int32_t stray = Surface_Create(8, 8, -1);
    ASSERT_TRUE(Surface_SetTarget(0, stray));
    const std::vector<std::string> lines = Only(Frames(1), {"event Draw"});
    EXPECT_NE(LastError().find("Unbalanced surface stack. You MUST use surface_reset_target() for each set."),
              std::string::npos)
        << LastError();
    EXPECT_EQ(lines.back(), "event Draw77 obj_all 100001") << "no GUI event after the message";
    Surface_ResetTarget();
}

// The frame that stops at the message still drew its views stretched onto the picture: the next Step reads the
// pointer through them at that scale.
TEST_F(DrawnWorld, AfterAnUnbalancedSurfaceStackTheMouseIsStillMappedThroughTheStretchedPorts)
{
    Pack::Room room = Room("rm", {Place(0, 100001)});
    room.flags = 1;
    Pack::RoomView view;
    view.enabled = 1;
    view.viewW = view.portW = kW / 2;
    view.viewH = view.portH = kH / 2;
    room.views = {view};
    Start({Object("obj", {})}, {room});
    Frames(1);
    const int32_t stray = Surface_Create(8, 8, -1);
    ASSERT_TRUE(Surface_SetTarget(0, stray));
    Frames(1);
    ASSERT_NE(LastError().find("Unbalanced surface stack"), std::string::npos) << LastError();
    Surface_ResetTarget();
    // The half-size port fills the 64 x 48 picture: the pointer at (20, 10) is at (10, 5) in the room.
    IO_RawMouseX[0] = 20;
    IO_RawMouseY[0] = 10;
    EXPECT_EQ(Window_GetViewsMouseX(0), 10);
    EXPECT_EQ(Window_GetViewsMouseY(0), 5);
    IO_RawMouseX[0] = IO_RawMouseY[0] = 0;
}

// An application surface made on demand whose render target the device cannot make at its first use (a side
// it refuses) takes no drawing, and the room drawn on the back buffer instead is what the window shows, where
// the copy drew the untextured surface over it as a white rectangle.
TEST_F(DrawnWorld, AnApplicationSurfaceThatCannotBeMadeAtItsFirstUseCoversNothing)
{
    Pack::Room room = Room("rm", {});
    room.width = kW;
    room.height = kH;
    room.colour = 0x0000FF;
    Start({Object("obj", {})}, {room});
    Surface_FreeAll();
    g_ApplicationSurfaceWidth = kW;
    g_ApplicationSurfaceHeight = kH;
    const int32_t kept = GLHost_Limits().maxTextureSize;
    g_CreateTexturesOnDemand = true;
    GLHost_Limits().maxTextureSize = 32;
    Frames(1);
    g_CreateTexturesOnDemand = false;
    GLHost_Limits().maxTextureSize = kept;
    const std::vector<uint32_t> p = Screen();
    ASSERT_EQ(p.size(), size_t(kW) * kH);
    EXPECT_EQ(At(p, 10, 10), 0xFFFF0000u) << "the room's colour";
    EXPECT_EQ(At(p, kW - 1, kH - 1), 0xFFFF0000u);
}

// The application surface's size is the game's own: the game of the next pass of the restart loop makes its
// application surface at its own window's size, as a game started alone does, where it took the size the game
// before had resized its application surface to, or had last asked for.
TEST_F(DrawnWorld, TheNextGameMakesItsApplicationSurfaceAtItsOwnWindowsSize)
{
    Pack::Room room = Room("rm", {});
    room.width = kW;
    room.height = kH;
    Start({Object("obj", {})}, {room});
    for (const bool made : {true, false})
    {
        SCOPED_TRACE(made ? "resized" : "asked for");
        Frames(1);
        AppSurface_RequestResize(32, 24);
        if (made) Frames(1);
        Graphics_EndFrame(false);
        Graphics_Shutdown();
        ASSERT_TRUE(Graphics_Init(g_hMainWindow, kW, kH, 0));
        ASSERT_TRUE(Graphics_BeginFrame());
        Frames(1);
        EXPECT_EQ(Surface_GetWidth(g_ApplicationSurface), kW);
        EXPECT_EQ(Surface_GetHeight(g_ApplicationSurface), kH);
    }
}

TEST_F(DrawnWorld, TheApplicationSurfaceIsLetterboxedWhenTheAspectIsKept)
{
    Pack::Room room = Room("rm", {});
    room.width = kW;
    room.height = kH;
    room.colour = 0x0000FF;
    Start({Object("obj", {})}, {room});
    g_KeepAspect = true;
    AppSurface_RequestResize(64, 32);
    FlushVertexBatch();
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0);
    Frames(1);
    const std::vector<uint32_t> p = Screen();
    EXPECT_EQ(Surface_GetWidth(g_ApplicationSurface), 64);
    EXPECT_EQ(At(p, 10, 7), 0xFF00FF00u) << "above the picture";
    EXPECT_EQ(At(p, 10, 8), 0xFFFF0000u) << "the 64 × 32 picture centred in 64 × 48";
    EXPECT_EQ(At(p, 63, 39), 0xFFFF0000u);
    EXPECT_EQ(At(p, 10, 40), 0xFF00FF00u) << "below the picture";
}

namespace
{
// A service built-in with one real argument, called through the table as compiled code calls it.
void CallService(const char* name, double argument)
{
    int32_t id = -1;
    if (!Code_Function_Find(name, &id))
    {
        Services_RegisterFunctions();
        ASSERT_TRUE(Code_Function_Find(name, &id)) << name;
    }
    RValue value = ZVReal(argument);
    RValue* arguments[] = {&value};
    RValue result;
    RValue_SetUndefined(&result);
    ZVCallBuiltin(nullptr, nullptr, &result, 1, id, arguments);
}
} // namespace

TEST_F(DrawnWorld, TheApplicationSurfaceComesBackAtItsOwnSizeWhenEnabledAgain)
{
    Start({Object("obj", {})}, {Room("rm", {})});
    AppSurface_RequestResize(32, 24);
    Frames(1);
    ASSERT_EQ(Surface_GetWidth(g_ApplicationSurface), 32);
    CallService("application_surface_enable", 0);
    Frames(1);
    EXPECT_FALSE(Surface_Exists(g_ApplicationSurface)) << "a disabled application surface is freed";
    CallService("application_surface_enable", 1);
    Frames(1);
    EXPECT_EQ(Surface_GetWidth(g_ApplicationSurface), 32) << "not the window's 64 × 48";
    EXPECT_EQ(Surface_GetHeight(g_ApplicationSurface), 24);
}

TEST_F(DrawnWorld, TheApplicationSurfaceComesBackAtItsOwnSizeHoweverOftenItIsEnabledAgain)
{
    Start({Object("obj", {})}, {Room("rm", {})});
    AppSurface_RequestResize(32, 24);
    Frames(1);
    CallService("application_surface_enable", 0);
    Frames(1);
    ASSERT_FALSE(Surface_Exists(g_ApplicationSurface));
    CallService("application_surface_enable", 1);
    CallService("application_surface_enable", 1);
    Frames(1);
    EXPECT_EQ(Surface_GetWidth(g_ApplicationSurface), 32) << "not the window's 64 × 48, which it had while off";
    EXPECT_EQ(Surface_GetHeight(g_ApplicationSurface), 24);
}

// A view of a negative width or height shows the room mirrored: its tiles and tiled layers are drawn as its
// instances are.
TEST_F(DrawnWorld, AMirroredViewShowsItsTilesAndLayers)
{
    Pack::Room room = ViewedRoom({Place(0, 100001, 8, 8)});
    Pack::RoomTile tile;
    tile.x = 24, tile.y = 8, tile.background = 0, tile.width = tile.height = 8;
    room.tiles = {tile};
    // A blue band tiled along the room under everything else.
    Pack::RoomBackground band;
    band.visible = 1;
    band.index = 1;
    band.y = 32;
    band.tileV = 0;
    room.backgrounds = {band};
    Pack::RoomView view;
    view.enabled = 1;
    view.viewX = kW;
    view.viewW = -kW;
    view.viewH = view.portH = kH;
    view.portW = kW;
    room.views = {view};
    Start({Object("obj_red", {})}, {room});
    Background_Data(Background_AddEmpty())->CreateFromColour(8, 8, 0x00FF00, true);
    Background_Data(Background_AddEmpty())->CreateFromColour(8, 8, 0xFF0000, true);
    Instance(100001)->SetSpriteIndex(SolidSprite(8, 8, 0xFFFF0000u));
    Frames(1);
    const std::vector<uint32_t> p = Screen();
    EXPECT_EQ(At(p, kW - 12, 12), 0xFFFF0000u) << "the instance, mirrored";
    EXPECT_EQ(At(p, kW - 28, 12), 0xFF00FF00u) << "the tile, mirrored";
    for (const int32_t x : {1, kW / 2, kW - 2})
        EXPECT_EQ(At(p, x, 36), 0xFF0000FFu) << "the tiled band at " << x;
    EXPECT_EQ(At(p, kW / 2, 44), 0xFF000000u) << "the room colour below the band";
}

// A view turned by whole turns and more is drawn turned by what is left after the whole turns.
TEST_F(DrawnWorld, AViewAngleOfManyTurnsDrawsAsWhatIsLeftOfIt)
{
    Pack::Room room = ViewedRoom({Place(0, 100001, 6, 10)});
    Pack::RoomView view;
    view.enabled = 1;
    view.viewW = view.viewH = view.portW = view.portH = kH;
    room.views = {view};
    Start({Object("obj_red", {})}, {room});
    Instance(100001)->SetSpriteIndex(SolidSprite(12, 4, 0xFFFF0000u));
    for (const auto& [turns, left] : {std::pair{1e9f, 280.0f}, std::pair{1e20f, 272.0f}})
    {
        SCOPED_TRACE(left);
        Run_Room->m_pViews[0]->angle = left;
        Frames(1);
        const std::vector<uint32_t> expected = Screen();
        ASSERT_NE(std::count(expected.begin(), expected.end(), 0xFFFF0000u), 0) << "the instance is in the view";
        Run_Room->m_pViews[0]->angle = turns;
        Frames(1);
        EXPECT_TRUE(Screen() == expected);
    }
}

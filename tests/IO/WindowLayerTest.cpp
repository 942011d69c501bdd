// The window layer: mapping the mouse through letterboxed and rotated views, window state and the
// hash-to-newline text helper.
#include "Files/Base/Code_Function.h"
#include "Files/Function/Function_Graphics_Args.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/DisplayModes.h"
#include "Files/Graphics_API/ScreenDraw.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/IO/Graphics_Window.h"
#include "Files/IO/IO_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Room.h"
#include "Host/Win32/Priority.h"
#include "tests/fixtures/SaveArea.h"
#include "tests/fixtures/Values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>

namespace
{
class WindowLayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ViewMouse_Clear();
        m_Saved = {g_BackBufferWidth, g_BackBufferHeight, g_ClientWidth, g_ClientHeight, g_KeepAspect,
                   g_ApplicationSurfaceWidth, g_ApplicationSurfaceHeight};
    }
    void TearDown() override
    {
        ViewMouse_Clear();
        g_ApplicationSurfaceWidth = m_Saved.aw;
        g_ApplicationSurfaceHeight = m_Saved.ah;
        g_BackBufferWidth = m_Saved.bw;
        g_BackBufferHeight = m_Saved.bh;
        g_ClientWidth = m_Saved.cw;
        g_ClientHeight = m_Saved.ch;
        g_KeepAspect = m_Saved.keep;
        Run_Room = nullptr;
        IO_RawMouseX[0] = IO_RawMouseY[0] = 0;
    }
    static void Window(int32_t w, int32_t h, bool keepAspect, int32_t appW, int32_t appH)
    {
        g_BackBufferWidth = g_ClientWidth = w;
        g_BackBufferHeight = g_ClientHeight = h;
        g_KeepAspect = keepAspect;
        g_AppSurfaceEnabled = true;
        AppSurface_SetInUse(true);
        g_ApplicationSurfaceWidth = appW;
        g_ApplicationSurfaceHeight = appH;
        g_PortScaleX = g_PortScaleY = 1.0f;
    }
    struct
    {
        int32_t bw, bh, cw, ch;
        bool keep;
        int32_t aw, ah;
    } m_Saved{};
};

struct Rect
{
    int32_t l, t, r, b;
    bool operator==(const Rect&) const = default;
};
} // namespace

TEST_F(WindowLayer, ApplicationRectangleLetterboxesOnlyWithKeepAspect)
{
    const struct
    {
        const char* name;
        int32_t w, h;
        bool keep;
        Rect expected;
    } cases[] = {
        {"keep aspect off", 800, 800, false, {0, 0, 800, 800}},
        {"tall window: bars above and below", 640, 960, true, {0, 240, 640, 720}},
        {"wide window: bars left and right", 1280, 480, true, {320, 0, 960, 480}},
        {"same aspect", 1280, 960, true, {0, 0, 1280, 960}},
    };
    for (const auto& c : cases)
    {
        Window(c.w, c.h, c.keep, 640, 480);
        Rect r{};
        Window_GetApplicationRect(&r.l, &r.t, &r.r, &r.b);
        EXPECT_EQ(r, c.expected) << c.name;
    }
}

TEST_F(WindowLayer, ViewMappingTable)
{
    const struct
    {
        const char* name;
        int32_t w, h;
        bool keep;
        float portX, portY, portW, portH, viewX, viewY, viewW, viewH, angle;
        int32_t x, y, roomX, roomY;
    } cases[] = {
        {"plain view", 640, 480, false, 0, 0, 640, 480, 100, 50, 640, 480, 0, 10, 20, 110, 70},
        {"view at half scale", 640, 480, false, 0, 0, 640, 480, 0, 0, 320, 240, 0, 101, 41, 50, 20},
        {"halves round to even", 640, 480, false, 0, 0, 640, 480, 0, 0, 320, 240, 0, 5, 3, 2, 2},
        {"window twice the image", 1280, 960, false, 0, 0, 640, 480, 0, 0, 640, 480, 0, 200, 100, 100, 50},
        {"port offset", 640, 480, false, 320, 0, 320, 480, 1000, 0, 320, 480, 0, 330, 5, 1010, 5},
        {"rotated 90: port centre is view centre", 640, 480, false, 0, 0, 640, 480, 0, 0, 640, 480, 90, 320, 240,
         320, 240},
        {"rotated 90: right of the port centre is below the view centre", 640, 480, false, 0, 0, 400, 400, 0, 0, 400,
         400, 90, 300, 200, 200, 300},
        // A port the game placed at an end of the 32-bit range lies far from the point: the distance is held
        // whole, and the room position it gives stops at the end of the range rather than wrapping round.
        {"port at the lowest x", 640, 480, false, -2147483648.0f, 0, 640, 480, 0, 0, 640, 480, 0, 10, 5, 2147483647, 5},
        {"port at the highest y", 640, 480, false, 0, 2147483647.0f, 640, 480, 0, 0, 640, 480, 0, 10, -5, 10,
         -2147483647 - 1},
    };
    for (const auto& c : cases)
    {
        Window(c.w, c.h, c.keep, 640, 480);
        ViewMouse_Set(0, c.portX, c.portY, c.portW, c.portH, c.viewX, c.viewY, c.viewW, c.viewH, c.angle, -1);
        int32_t x = -7, y = -7;
        ViewMouse_WindowToRoom(0, c.x, c.y, &x, &y);
        EXPECT_EQ(x, c.roomX) << c.name;
        EXPECT_EQ(y, c.roomY) << c.name;
    }
    int32_t x = -7, y = -7;
    ViewMouse_WindowToRoom(1, 1, 1, &x, &y);
    ViewMouse_WindowToRoom(32, 1, 1, &x, &y);
    ViewMouse_Set(2, 0, 0, 0, 10, 0, 0, 10, 10, 0, -1);
    ViewMouse_WindowToRoom(2, 1, 1, &x, &y);
    EXPECT_EQ(x, -7) << "an unused entry, an index out of range or an empty port leave the outputs";
}

TEST_F(WindowLayer, SeveralViewsTakeTheHighestThatContainsThePointElseTheLowest)
{
    Window(640, 480, false, 640, 480);
    CRoom room;
    RoomView* views[3] = {room.m_pViews[0], room.m_pViews[1], room.m_pViews[2]};
    for (RoomView* v : views)
    {
        v->enabled = 1;
        v->surfaceId = -1;
    }
    Run_Room = &room;
    // View 0 on the left half, views 1 and 2 both on the right half, view 2 showing a region far away.
    ViewMouse_Set(0, 0, 0, 320, 480, 0, 0, 320, 480, 0, -1);
    ViewMouse_Set(1, 320, 0, 320, 480, 5000, 0, 320, 480, 0, -1);
    ViewMouse_Set(2, 320, 0, 320, 480, 9000, 0, 320, 480, 0, -1);
    IO_RawMouseX[0] = 400;
    IO_RawMouseY[0] = 10;
    EXPECT_EQ(Window_GetViewsMouseX(0), 9080) << "the highest view containing the result wins";
    // A surface made on demand exists without a device; a view whose surface is missing is drawn into the window.
    DeviceTexture_SetCreateOnDemand(true);
    const int32_t surface = Surface_Create(8, 8, -1);
    DeviceTexture_SetCreateOnDemand(false);
    ASSERT_GE(surface, 0);
    views[2]->surfaceId = surface;
    EXPECT_EQ(Window_GetViewsMouseX(0), 5080) << "a view drawn into a surface does not count";
    IO_RawMouseX[0] = 100;
    EXPECT_EQ(Window_GetViewsMouseX(0), 100);
    views[0]->enabled = 0;
    EXPECT_EQ(Window_GetViewsMouseX(0), 4780) << "contained by none: the lowest counted view's result stands";
    EXPECT_EQ(Window_GetViewsMouseX(10), 0) << "device above 9";
    IO_RawMouseX[0] = 400;
    Surface_Free(surface, false);
    EXPECT_EQ(Window_GetViewsMouseX(0), 9080) << "one whose surface is gone does";
    views[2]->surfaceId = 12345;
    EXPECT_EQ(Window_GetViewsMouseX(0), 9080) << "and so does one whose surface never was";
    IO_RawMouseX[0] = 100;

    // View 1 now has an empty port over the region view 2's result falls in: it converts nothing, so it is no
    // answer, and the point goes on to view 0 below it.
    views[0]->enabled = 1;
    views[2]->surfaceId = -1;
    ViewMouse_Set(1, 320, 0, 0, 0, 8000, 0, 1280, 480, 0, -1);
    EXPECT_EQ(Window_GetViewsMouseX(0), 100) << "a view with an empty port is passed over";
    // A port of a negative width draws nothing either: the point just left of its x is view 0's.
    ViewMouse_Set(1, 320, 0, -320, 480, 8000, 0, 1280, 480, 0, -1);
    IO_RawMouseX[0] = 318;
    EXPECT_EQ(Window_GetViewsMouseX(0), 318) << "a view with a negative port is passed over";
    ViewMouse_Set(1, 320, 0, 320, -480, 8000, 0, 1280, 480, 0, -1);
    EXPECT_EQ(Window_GetViewsMouseX(0), 318) << "so is one of a negative height";
    IO_RawMouseX[0] = 100;

    ViewMouse_Clear();
    room.m_Width = 1280;
    EXPECT_EQ(Window_GetViewsMouseX(0), 200) << "no views: scaled to the room";
}

TEST_F(WindowLayer, WithoutARoomTheRawPositionLosesTheLetterbox)
{
    Window(1280, 480, true, 640, 480);
    IO_RawMouseX[0] = 400;
    IO_RawMouseY[0] = 30;
    EXPECT_EQ(Window_GetViewsMouseX(0), 80);
    EXPECT_EQ(Window_GetViewsMouseY(0), 30);
}

TEST_F(WindowLayer, RoomToWindowIsTheInverseOfTheMapping)
{
    Window(640, 480, false, 640, 480);
    ViewMouse_Set(0, 0, 0, 640, 480, 100, 100, 320, 240, 0, -1);
    int32_t x = 0, y = 0;
    Window_RoomToWindow(0, 110.0f, 120.0f, &x, &y);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 40);
    Window_RoomToWindow(5, 2.5f, 3.5f, &x, &y);
    EXPECT_EQ(x, 2) << "no view: the position rounded, halves to even";
    EXPECT_EQ(y, 4);
}

// A rotated view drawn into a port of another aspect is turned in room units and then stretched onto the port, as the
// mouse mapping undoes it: a room point goes back to the window pixel the mouse maps to it.
TEST_F(WindowLayer, RoomToWindowOfARotatedViewOfAnotherAspectFindsThePixelTheMouseMaps)
{
    Window(640, 480, false, 640, 480);
    ViewMouse_Set(0, 0, 0, 200, 100, 0, 0, 100, 100, 90, -1);
    int32_t x = 0, y = 0;
    Window_RoomToWindow(0, 60.0f, 50.0f, &x, &y); // 10 right of the view's centre
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 40) << "turned a quarter up, and 10 room units are 10 pixels upright";
    for (const float angle : {90.0f, 30.0f, -135.0f})
    {
        ViewMouse_Set(0, 40, 20, 200, 100, 0, 0, 100, 100, angle, -1);
        for (const auto& [wx, wy] : {std::pair{140, 70}, std::pair{100, 50}, std::pair{200, 90}, std::pair{60, 30}})
        {
            int32_t roomX = 0, roomY = 0;
            ViewMouse_WindowToRoom(0, wx, wy, &roomX, &roomY);
            Window_RoomToWindow(0, float(roomX), float(roomY), &x, &y);
            EXPECT_NEAR(x, wx, 2) << angle << ": " << wx << ", " << wy;
            EXPECT_NEAR(y, wy, 2) << angle << ": " << wx << ", " << wy;
        }
    }
}

// The built-ins read the view by its whole number: one that is no whole number of 32 bits is no view, where view 0
// would answer for it.
TEST_F(WindowLayer, AViewThatIsNoWholeNumberOfThirtyTwoBitsMapsNoMouse)
{
    // Other tests here empty the table of built-ins: the window group is added whenever it is missing.
    int32_t id = -1;
    if (!Code_Function_Find("window_view_mouse_get_x", &id)) GraphicsFunctions_AddWindow();
    Window(640, 480, false, 640, 480);
    ViewMouse_Set(0, 0, 0, 640, 480, 100, 50, 640, 480, 0, -1);
    IO_RawMouseX[0] = 10;
    IO_RawMouseY[0] = 20;
    EXPECT_EQ(Fixture::CallBuiltin("window_view_mouse_get_x", {Fixture::Real(0)}).real, 110);
    EXPECT_EQ(Fixture::CallBuiltin("window_view_mouse_get_y", {Fixture::Real(0)}).real, 70);
    for (const RValue& view : {Fixture::Real(NAN), Fixture::Real(INFINITY), Fixture::Real(-INFINITY),
                               Fixture::Real(4294967296.0), Fixture::Kind(VALUE_INT64, int64_t(1) << 32)})
    {
        EXPECT_EQ(Fixture::CallBuiltin("window_view_mouse_get_x", {view}).real, 0) << view.val;
        EXPECT_EQ(Fixture::CallBuiltin("window_view_mouse_get_y", {view}).real, 0) << view.val;
    }
}

TEST_F(WindowLayer, FullscreenKeepsTheWindowedSizeOnceAndSetSizeIgnoresEmptySizes)
{
    const bool wasFull = g_FullScreen;
    g_FullScreen = false;
    g_BackBufferWidth = 800;
    g_BackBufferHeight = 600;
    Window_SetFullscreen(true);
    g_BackBufferWidth = 1920;
    g_BackBufferHeight = 1080;
    Window_SetFullscreen(true);
    EXPECT_EQ(g_PendingWidth, 800);
    EXPECT_EQ(g_DisplayChangeCountdown, 1);
    g_FullScreen = wasFull;
    g_DisplayChangeCountdown = 0;

    g_RequestedWidth = -1;
    Window_SetSize(0, 100);
    EXPECT_EQ(g_RequestedWidth, -1);
    EXPECT_EQ(g_DisplayChangeCountdown, 0);
}

TEST_F(WindowLayer, ColourCaptionAndCursorKeepWhatWasSet)
{
    Window_SetColour(0x7F123456);
    EXPECT_EQ(Window_GetColour(), 0x123456);
    EXPECT_EQ(g_WindowColour >> 24, 0xFFu) << "the views' clear to the window colour is opaque";
    Window_SetCaption(nullptr, false);
    EXPECT_STREQ(Window_GetCaption(), "");
    Window_SetCaption("Title \xC3\xA9", true);
    EXPECT_STREQ(Window_GetCaption(), "Title \xC3\xA9");
    Window_SetCaption(Window_GetCaption(), false);
    EXPECT_STREQ(Window_GetCaption(), "Title \xC3\xA9") << "the caption given again is its own text";
    HCURSOR before = g_CurrentCursor;
    Window_SetCursor(5);
    EXPECT_EQ(Window_GetCursor(), 5);
    EXPECT_EQ(g_CurrentCursor, before) << "a constant outside the table only is stored";
    Window_SetCursor(-15);
    EXPECT_EQ(g_CurrentCursor, g_Cursors[11]) << "-18 to -13 show the 'no' cursor";
    Window_SetCursor(-20);
    EXPECT_EQ(g_CurrentCursor, g_Cursors[13]);
    Window_SetCursor(0);
}

TEST_F(WindowLayer, HashBecomesNewlineAndEscapedHashStays)
{
    const struct
    {
        const char* in;
        const char* out;
        int32_t count;
    } cases[] = {
        {"a#b\\#c", "a\rb#c", 5},
        {"", "", 0},
        {"#\\", "\r\\", 2},
        {"\xC3\xA9#", "\xC3\xA9\r", 2},
    };
    for (const auto& c : cases)
    {
        char text[32];
        std::strcpy(text, c.in);
        EXPECT_EQ(Text_HashToNewline(text), c.count) << c.in;
        EXPECT_STREQ(text, c.out) << c.in;
    }
}

TEST_F(WindowLayer, ProgramPriorityMapsToNiceValuesAndNeverToRealTime)
{
    const struct
    {
        double priority;
        int nice;
    } cases[] = {{7, 0}, {0, 0}, {1, -1}, {-1, 1}, {-2, 2}, {-3, 19}, {2, -12}, {3, -14}, {2.6, -14}};
    for (const auto& c : cases)
    {
        RValue argument{}, result{};
        argument.kind = 0;
        argument.val = c.priority;
        F_SetProgramPriority(&result, nullptr, nullptr, 1, &argument);
        EXPECT_EQ(Host_RequestedNice(), c.nice) << c.priority;
    }
    RValue argument{}, result{};
    argument.kind = 0;
    argument.val = 0;
    F_SetProgramPriority(&result, nullptr, nullptr, 1, &argument);
}

TEST_F(WindowLayer, VisibleRectsClipToEachMonitor)
{
    DisplayAdapter* saved = g_pAdapters;
    const int32_t savedCount = g_AdapterCount;
    DisplayAdapter monitors[3] = {};
    monitors[0].width = 1920, monitors[0].height = 1080;
    monitors[1].x = 1920, monitors[1].width = 1280, monitors[1].height = 1024;
    // monitors[2] cannot be read: eight zeros.
    g_pAdapters = monitors;
    g_AdapterCount = 3;
    double out[24];
    ASSERT_EQ(Window_GetVisibleRects(1800, 100, 2000, 1100, out, 24), 3);
    const double expected[24] = {1800, 100, 1920, 1080, 0, 0, 1920, 1080, 1920, 100, 2000, 1024,
                                 1920, 0, 3200, 1024, 0,  0,    0,    0,    0, 0, 0,    0};
    for (int32_t i = 0; i < 24; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
    Window_GetVisibleRects(-50, -50, -1, -1, out, 24);
    EXPECT_EQ(out[0] + out[1] + out[2] + out[3], 0) << "a rectangle off the monitor shows nothing of it";
    EXPECT_EQ(out[6], 1920);
    g_pAdapters = saved;
    g_AdapterCount = savedCount;
}

// A game change starts the next game in the same process: the window it makes has no size limits, and the cursor
// and base size the game before it set are not the new game's.
TEST_F(WindowLayer, TheNextGameStartsWithoutTheLimitsCursorAndBaseSizeTheGameBeforeSet)
{
    Window_SetMinWidth(300);
    Window_SetMaxWidth(900);
    Window_SetMinHeight(200);
    Window_SetMaxHeight(700);
    Window_SetCursor(-3);
    Window_SetBaseSize(320, 240);
    Window_ResetForGame();
    EXPECT_EQ(g_WindowMinWidth, -1);
    EXPECT_EQ(g_WindowMaxWidth, -1);
    EXPECT_EQ(g_WindowMinHeight, -1);
    EXPECT_EQ(g_WindowMaxHeight, -1);
    EXPECT_EQ(Window_GetCursor(), 0);
    EXPECT_EQ(Window_GetBaseWidth(), g_WindowWidth);
    EXPECT_EQ(Window_GetBaseHeight(), g_WindowHeight);
}

// A view of a negative width or height shows its rectangle mirrored: the point the mirror maps inside it is its.
TEST_F(WindowLayer, AMirroredViewOverAnotherTakesThePointsOfItsPort)
{
    Window(640, 480, false, 640, 480);
    CRoom room;
    for (int32_t i = 0; i < 2; ++i)
    {
        room.m_pViews[i]->enabled = 1;
        room.m_pViews[i]->surfaceId = -1;
    }
    Run_Room = &room;
    ViewMouse_Set(0, 0, 0, 640, 480, 0, 0, 640, 480, 0, -1);
    IO_RawMouseX[0] = 400;
    IO_RawMouseY[0] = 10;
    ViewMouse_Set(1, 320, 0, 320, 480, 5320, 0, -320, 480, 0, -1);
    EXPECT_EQ(Window_GetViewsMouseX(0), 5240) << "mirrored across";
    EXPECT_EQ(Window_GetViewsMouseY(0), 10);
    IO_RawMouseX[0] = 320;
    EXPECT_EQ(Window_GetViewsMouseX(0), 5320) << "the port's first column shows the view's own x";
    ViewMouse_Set(1, 320, 0, 320, 480, 5000, 480, 320, -480, 0, -1);
    IO_RawMouseX[0] = 400;
    EXPECT_EQ(Window_GetViewsMouseX(0), 5080);
    EXPECT_EQ(Window_GetViewsMouseY(0), 470) << "mirrored upside down";
}

// A view turned by whole turns and more maps the mouse, and a room point back to the window, as one turned by what is
// left after the whole turns, which is how it is drawn.
TEST_F(WindowLayer, AViewAngleOfManyTurnsMapsAsWhatIsLeftOfIt)
{
    Window(640, 480, false, 640, 480);
    for (const auto& [turns, left] : {std::pair{1e9f, 280.0f}, std::pair{1e20f, 272.0f}})
    {
        int32_t x[2] = {}, y[2] = {}, wx[2] = {}, wy[2] = {};
        for (const int32_t i : {0, 1})
        {
            ViewMouse_Set(0, 40, 20, 200, 100, 0, 0, 100, 100, i == 0 ? left : turns, -1);
            ViewMouse_WindowToRoom(0, 200, 90, &x[i], &y[i]);
            Window_RoomToWindow(0, 80.0f, 10.0f, &wx[i], &wy[i]);
        }
        EXPECT_EQ(x[1], x[0]) << left;
        EXPECT_EQ(y[1], y[0]) << left;
        EXPECT_EQ(wx[1], wx[0]) << left;
        EXPECT_EQ(wy[1], wy[0]) << left;
    }
}

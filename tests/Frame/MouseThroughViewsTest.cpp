// The mouse position in room coordinates read from each event of a frame: the ports are stretched onto the
// application surface, and every event reads the pointer through the views as the room was drawn.
#include "tests/Frame/FrameWorld.h"

#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/ScreenDraw.h"
#include "Files/IO/Graphics_Window.h"
#include "Files/IO/IO_Main.h"
#include "Files/Object/Event_Class.h"
#include "Files/Run/Run_RoomChange.h"

#include <map>

using namespace FrameScene;

namespace
{
// A window and back buffer of 640 x 480 that keep no aspect, for the test's length: the window's sizes come back
// however the test ends.
struct WindowOf640By480
{
    WindowOf640By480()
    {
        g_ClientWidth = g_BackBufferWidth = 640;
        g_ClientHeight = g_BackBufferHeight = 480;
        g_KeepAspect = false;
    }
    ~WindowOf640By480()
    {
        g_ClientWidth = m_Width;
        g_ClientHeight = m_Height;
        g_BackBufferWidth = m_BackWidth;
        g_BackBufferHeight = m_BackHeight;
        g_KeepAspect = m_KeepAspect;
    }
    const int32_t m_Width = g_ClientWidth, m_Height = g_ClientHeight;
    const int32_t m_BackWidth = g_BackBufferWidth, m_BackHeight = g_BackBufferHeight;
    const bool m_KeepAspect = g_KeepAspect;
};
} // namespace

TEST_F(FrameWorld, EveryEventOfAFrameReadsTheMouseThroughTheViewsAsDrawn)
{
    Pack::Room room = Room("rm", {Place(0, 100001)});
    room.flags = 1;
    Pack::RoomView view;
    view.enabled = 1;
    view.viewW = view.portW = 320;
    view.viewH = view.portH = 240;
    room.views = {view};
    const std::initializer_list<Ev> events = {
        {EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_HOOK},   {EVENT_DRAW, EVENT_DRAW_PRE, TEST_CODE_HOOK},
        {EVENT_DRAW, EVENT_DRAW_NORMAL, TEST_CODE_HOOK},   {EVENT_DRAW, EVENT_DRAW_POST, TEST_CODE_HOOK},
        {EVENT_DRAW, EVENT_DRAW_GUI, TEST_CODE_HOOK},
    };
    Start({Object("obj", events)}, {room});
    // The 320 x 240 port is drawn twice its size onto a 640 x 480 picture that fills a 640 x 480 window: the
    // pointer at (100, 60) is at (50, 30) in the room.
    const WindowOf640By480 window;
    g_ApplicationSurfaceWidth = 640;
    g_ApplicationSurfaceHeight = 480;
    std::map<std::pair<int32_t, int32_t>, std::pair<double, double>> seen;
    g_TestLinkHook = [&](CInstance*, CInstance*)
    {
        seen[{g_EventType, g_EventNumber}] = {Window_GetViewsMouseX(0), Window_GetViewsMouseY(0)};
    };
    IO_SetPendingMousePosition(100, 60);
    Frames(2);
    seen.clear();
    Frames(1);
    for (const Ev& e : events)
    {
        const std::pair<int32_t, int32_t> event{e.kind, e.number};
        SCOPED_TRACE(testing::Message() << "event " << e.kind << "/" << e.number);
        ASSERT_EQ(seen.count(event), 1u);
        EXPECT_EQ(seen[event].first, 50);
        EXPECT_EQ(seen[event].second, 30);
    }
    g_TestLinkHook = nullptr;
}

// A room's events before its first draw read the pointer through its own views: the first room's Create, Room
// Start and first Step, where no view had been drawn and the pointer was read through the whole room, and the
// next room's, where it was read through the views of the room left.
TEST_F(FrameWorld, ARoomsEventsBeforeItsFirstDrawReadTheMouseThroughItsOwnViews)
{
    auto viewed = [](const char* name, float viewX, int32_t id)
    {
        Pack::Room room = Room(name, {Place(0, id)});
        room.width = room.height = 4000;
        room.flags = 1;
        Pack::RoomView view;
        view.enabled = 1;
        view.viewX = viewX;
        view.viewY = 500;
        view.viewW = view.portW = 320;
        view.viewH = view.portH = 240;
        room.views = {view};
        return room;
    };
    // The 320 x 240 ports are drawn twice their size onto a picture of the window's 640 x 480, the size the
    // application surface is made at: the pointer at (10, 20) is 5 and 10 room pixels into the view.
    const WindowOf640By480 window;
    std::map<std::pair<int32_t, int32_t>, std::pair<double, double>> seen;
    g_TestLinkHook = [&](CInstance*, CInstance*)
    {
        if (seen.count({g_EventType, g_EventNumber}) == 0)
            seen[{g_EventType, g_EventNumber}] = {Window_GetViewsMouseX(0), Window_GetViewsMouseY(0)};
    };
    const std::initializer_list<Ev> events = {{EVENT_CREATE, 0, TEST_CODE_HOOK},
                                              {EVENT_OTHER, EVENT_OTHER_ROOM_START, TEST_CODE_HOOK},
                                              {EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_HOOK}};
    IO_SetPendingMousePosition(10, 20);
    IO_Update();
    Start({Object("obj", events)}, {viewed("rm_first", 1000, 100001), viewed("rm_next", 0, 100002)});
    for (const int32_t room : {0, 1})
    {
        SCOPED_TRACE(room == 0 ? "the first room" : "the next room");
        if (room == 1)
        {
            seen.clear();
            RoomRequest = 1;
            Run_GotoRoom(1);
        }
        Frames(1);
        for (const Ev& e : events)
        {
            const std::pair<int32_t, int32_t> event{e.kind, e.number};
            SCOPED_TRACE(testing::Message() << "event " << e.kind << "/" << e.number);
            ASSERT_EQ(seen.count(event), 1u);
            EXPECT_EQ(seen[event].first, (room == 0 ? 1000 : 0) + 5);
            EXPECT_EQ(seen[event].second, 510);
        }
    }
    g_TestLinkHook = nullptr;
    IO_SetPendingMousePosition(0, 0);
    IO_Update();
}

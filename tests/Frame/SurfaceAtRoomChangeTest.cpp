// Surfaces drawn into by the events of a room change, which run after one frame has ended and before the next
// begins: a clear lands there as every other drawing does.
#include "tests/Frame/DeviceFrameWorld.h"

#include "Files/Base/RunConfig.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Object/Event_Class.h"
#include "Files/Run/Run_Main.h"

using namespace FrameScene;

TEST_F(DeviceFrameWorld, ASurfaceClearedInTheNextRoomsEventsKeepsTheClear)
{
    Start({Object("obj_go", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_HOOK}}),
           Object("obj_make", {{EVENT_CREATE, 0, TEST_CODE_HOOK}, {EVENT_OTHER, EVENT_OTHER_ROOM_START, TEST_CODE_HOOK}})},
          {Room("rm", {Place(0, 100001)}), Room("rm2", {Place(1, 100002)})});
    Frames(1);
    int32_t made = -1, started = -1;
    g_TestLinkHook = [&](CInstance* self, CInstance*)
    {
        if (g_EventType == EVENT_STEP)
        {
            RoomRequest = 1;
            return;
        }
        // Cleared to one colour, with a square of another drawn over a corner.
        const int32_t s = Surface_Create(8, 8, -1);
        (g_EventType == EVENT_CREATE ? made : started) = s;
        Call(self, "surface_set_target", {double(s)});
        if (g_EventType == EVENT_CREATE)
            Call(self, "draw_clear", {0x0000FF});
        else
            Call(self, "draw_clear_alpha", {0xFF0000, 1});
        Call(self, "draw_set_colour", {0x00FF00});
        Call(self, "draw_rectangle", {0, 0, 1, 1, 0});
        Call(self, "surface_reset_target", {});
    };
    const bool running = g_GameRunning;
    g_GameRunning = true;
    Run_Tick();
    g_GameRunning = running;
    g_TestLinkHook = nullptr;
    ASSERT_EQ(g_RunRoomIndex, 1) << "the room changed after the frame";
    for (const auto& [surface, colour] : {std::pair{made, 0x0000FF}, std::pair{started, 0xFF0000}})
    {
        ASSERT_TRUE(Surface_Exists(surface));
        EXPECT_EQ(Call(nullptr, "surface_getpixel", {double(surface), 5, 5}), double(colour)) << "the clear was lost";
        EXPECT_EQ(Call(nullptr, "surface_getpixel", {double(surface), 0, 0}), double(0x00FF00));
    }
    EXPECT_EQ(Surface_StackDepth(), 0);
    EXPECT_EQ(LastError(), "");
}

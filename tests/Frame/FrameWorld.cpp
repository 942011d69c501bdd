// The in-process frame fixture.
#include "tests/Frame/FrameWorld.h"

#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/IO/AsyncRequest.h"
#include "Files/IO/IO_Main.h"
#include "Files/Object/Event_Main.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_RoomChange.h"
#include "Files/timeline/TimeLine_Main.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "tests/fixtures/SpriteFixtures.h"

void FrameWorld::SetUp()
{
    Console_SetQuiet(false);
    RoomRequest = ROOM_REQUEST_NONE;
    g_FrameCount = 0;
    // The pointer starts at the window's corner, wherever an earlier test in this process left it.
    IO_SetPendingMousePosition(0, 0);
    IO_RawMouseX[0] = IO_RawMouseY[0] = 0;
}

void FrameWorld::TearDown()
{
    // The room a test ends in is not ended: its layers go first, as at the end of a game, so that the next
    // test's room does not find them, with elements naming instances gone with the rooms, before its own.
    Layer_ClearRoom();
    RuntimeRooms_SetLength(0);
    // A test that ends with changes still queued (a room just entered) leaves no entry naming an instance that
    // went with its room, for the next test's first stage to apply.
    Run_ClearQueues();
    CarryList_Free();
    Run_SetCurrentRoom(nullptr);
    Async_ClearAll();
    Sprite_FreeAll();
    Room_Shutdown();
    Object_ClearAll();
    ObjectLists_Free();
    m_Loaded.reset();
    TestLink_Uninstall();
    RoomRequest = ROOM_REQUEST_NONE;
    // A test that sized the application surface by hand leaves the next one the size its own window gives.
    g_ApplicationSurfaceWidth = 0;
    g_ApplicationSurfaceHeight = 0;
}

void FrameWorld::Start(const std::vector<Pack::Object>& objects, const std::vector<Pack::Room>& rooms)
{
    TestLink_Install();
    m_Loaded = std::make_unique<Fixture::CLoadedContainer>(FrameScene::Container(objects, rooms));
    ASSERT_TRUE(m_Loaded->fullPass) << m_Loaded->log;
    ObjectLists_Build();
    RuntimeRooms_SetLength(Room_Count());
    testing::internal::CaptureStdout();
    Run_StartRoom(0, true);
    m_StartLines = testing::internal::GetCapturedStdout();
}

std::vector<std::string> FrameWorld::Frames(int32_t count)
{
    testing::internal::CaptureStdout();
    for (int32_t i = 0; i < count; ++i)
        Run_DoFrame();
    return FrameScene::TestLines(testing::internal::GetCapturedStdout());
}

int32_t FrameWorld::SolidSprite(int32_t size, int32_t frames)
{
    int32_t index = -1;
    CSprite* sprite = Fixture_NewSprite(size, size, frames, 0, 0, &index);
    Fixture_SetMasks(sprite, 1, [](int32_t, int32_t, int32_t) { return true; });
    return index;
}

int32_t FrameWorld::StraightLine()
{
    const int32_t line = Path_Add();
    Path_Data(line)->SetKind(PATH_KIND_STRAIGHT);
    Path_Data(line)->SetClosed(false);
    Path_Data(line)->AddPoint(0.0f, 0.0f, 100.0f);
    Path_Data(line)->AddPoint(100.0f, 0.0f, 100.0f);
    return line;
}

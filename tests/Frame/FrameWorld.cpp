// The in-process frame fixture.
#include "tests/Frame/FrameWorld.h"

#include "Files/Object/Event_Main.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_RoomChange.h"
#include "Files/Run/Run_Services.h"
#include "Files/Sprite/Sprite_Stub.h"
#include "Files/timeline/TimeLine_Main.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Win32/RuntimeErrorReporting.h"

void FrameWorld::SetUp()
{
    Console_SetQuiet(false);
    RoomRequest = ROOM_REQUEST_NONE;
    g_FrameCount = 0;
}

void FrameWorld::TearDown()
{
    RuntimeRooms_SetLength(0);
    CarryList_Free();
    Run_SetCurrentRoom(nullptr);
    while (g_pHttpRequests != nullptr)
    {
        HTTP_REQ_CONTEXT* next = g_pHttpRequests->m_pNext;
        delete g_pHttpRequests;
        g_pHttpRequests = next;
    }
    Sprite_StubFreeAll();
    Room_Shutdown();
    Object_ClearAll();
    ObjectLists_Free();
    m_Loaded.reset();
    TestLink_Uninstall();
    RoomRequest = ROOM_REQUEST_NONE;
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
    CSprite* sprite = new CSprite();
    sprite->m_NumFrames = frames;
    sprite->m_Width = size;
    sprite->m_Height = size;
    sprite->m_BBoxRight = size - 1;
    sprite->m_BBoxBottom = size - 1;
    sprite->m_MaskCount = 1;
    sprite->m_ppMasks = static_cast<uint8_t**>(MemoryManager::Alloc(sizeof(uint8_t*), __FILE__, __LINE__, true));
    auto* mask = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(size * size), __FILE__, __LINE__, false));
    for (int32_t i = 0; i < size * size; ++i)
        mask[i] = 1;
    sprite->m_ppMasks[0] = mask;
    return Sprite_StubAdd(sprite);
}

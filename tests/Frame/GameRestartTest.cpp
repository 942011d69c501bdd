// A restart of the game inside the frame loop: the old run's rooms and persistent instances do not carry into
// the new run, whatever the ending run's events ask for.
#include "Files/Base/Messages.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Base/ZVError.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Function/Function_Buffer.h"
#include "Files/IO/AsyncRequest.h"
#include "Files/Instance/Instance.h"
#include "Files/Object/Event_Class.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_RoomChange.h"
#include "Files/Support/DS_Map.h"
#include "tests/Frame/FrameWorld.h"
#include "tests/fixtures/SaveArea.h"
#include "tests/fixtures/TestLink.h"

#include <string>
#include <vector>

using namespace FrameScene;

namespace
{
// Live instances of the object in the current room, active or not.
int32_t CountOf(int32_t object)
{
    int32_t count = 0;
    if (Run_Room == nullptr) return 0;
    for (CInstance* i = Run_Room->m_Active.m_pFirst; i != nullptr; i = i->m_pNext)
        if (i->m_ObjectIndex == object && !i->m_Marked) ++count;
    for (CInstance* i = Run_Room->m_Deactive.m_pFirst; i != nullptr; i = i->m_pNext)
        if (i->m_ObjectIndex == object && !i->m_Marked) ++count;
    return count;
}

// The restart the frame asked for, as the tick carries it out; answers the test lines it wrote.
std::vector<std::string> CarryOutRestart()
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(int32_t(RoomRequest), ROOM_REQUEST_RESTART);
    Run_EndGame();
    StartGame();
    return TestLines(testing::internal::GetCapturedStdout());
}
} // namespace

// Rooms kept or not; the Game End event asks for another restart and makes a persistent instance.
TEST_F(FrameWorld, ARestartStartsTheFirstRoomWithItsPlacedInstancesOnly)
{
    for (const bool keptRoom : {false, true})
    {
        SCOPED_TRACE(keptRoom ? "kept room" : "room not kept");
        Start({Object("obj_a", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_HOOK},
                                {EVENT_OTHER, EVENT_OTHER_GAME_END, TEST_CODE_HOOK}}),
               Object("obj_p", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_LOG},
                                {EVENT_OTHER, EVENT_OTHER_GAME_END, TEST_CODE_LOG}},
                      true)},
              {Room("rm", {Place(0, 100001), Place(1, 100002)}, keptRoom), Room("rm2", {})});
        g_TestLinkHook = [](CInstance*, CInstance*) {
            Game_Restart();
            if (g_EventType == EVENT_OTHER) Command_CreateInstance(1, 5, 5);
        };
        Frames(1);
        const std::vector<std::string> ending = Only(CarryOutRestart(), {"event"});
        g_TestLinkHook = nullptr;
        ASSERT_GE(ending.size(), 2u);
        EXPECT_EQ(ending[0], "event GameEnd obj_a 100001");
        EXPECT_EQ(ending[1], "event GameEnd obj_p 100002");
        EXPECT_EQ(int32_t(RoomRequest), ROOM_REQUEST_NONE);
        EXPECT_EQ(CountOf(0), 1);
        EXPECT_EQ(CountOf(1), 1);
        EXPECT_EQ(Run_CarryCount, 0);
        EXPECT_EQ(Joined(Only(Frames(1), {"event"})), "event Step obj_a 100001\nevent Step obj_p 100002\n");
        TearDown();
        SetUp();
    }
}

// Placed and made instances, persistent or not, asleep when the game restarts: the made ones leave the id map,
// the placed ones come back once, awake.
TEST_F(FrameWorld, InstancesAsleepAtARestartLeaveTheIdMapWithTheirRoom)
{
    for (const bool keptRoom : {false, true})
    {
        SCOPED_TRACE(keptRoom ? "kept room" : "room not kept");
        Start({Object("obj_a", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_LOG}}),
               Object("obj_p", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_LOG}}, true)},
              {Room("rm", {Place(0, 100001), Place(1, 100002)}, keptRoom), Room("rm2", {})});
        CInstance* made = Command_CreateInstance(0, 5, 5);
        CInstance* madeP = Command_CreateInstance(1, 5, 5);
        const int32_t madeId = made->m_ID, madePId = madeP->m_ID;
        for (CInstance* i : {Instance(100001), Instance(100002), made, madeP})
        {
            i->m_Deactivated = 1;
            g_ActivationQueue.Add(i);
        }
        Run_ProcessQueues();
        Frames(1);
        Game_Restart();
        CarryOutRestart();
        EXPECT_EQ(Instance(madeId), nullptr);
        EXPECT_EQ(Instance(madePId), nullptr);
        EXPECT_EQ(CountOf(0), 1);
        EXPECT_EQ(CountOf(1), 1);
        EXPECT_EQ(Joined(Only(Frames(1), {"event"})), "event Step obj_a 100001\nevent Step obj_p 100002\n");
        TearDown();
        SetUp();
    }
}

// A load asked for before a restart finishes after it: the request list, the buffer and the data structures
// outlive the restart, so the restarted game's instance gets the Save-Load event of that id, with its map, and
// the buffer the bytes; a result posted before the restart comes after it as well.
TEST_F(FrameWorld, WorkAskedForBeforeARestartIsHandedOverAfterIt)
{
    Fixture::CSaveArea area;
    static const bool registered = (Function_Buffer_Init(), true);
    (void)registered;
    Fixture::CSaveArea::Write(area.save + "default/data.bin", "abcd");
    Start({Object("obj_a", {{EVENT_OTHER, EVENT_OTHER_ASYNC_SAVE_LOAD, TEST_CODE_HOOK},
                            {EVENT_OTHER, EVENT_OTHER_ASYNC_SYSTEM, TEST_CODE_HOOK}})},
          {Room("rm", {Place(0, 100001)})});
    const double buffer =
        Fixture::CallBuiltin("buffer_create", {Fixture::Arg(1), Fixture::Arg(BUFFER_GROW), Fixture::Arg(1)}).real;
    const double id = Fixture::CallBuiltin("buffer_load_async", {Fixture::Arg(buffer), Fixture::Arg("data.bin"),
                                                                 Fixture::Arg(0), Fixture::Arg(-1)})
                          .real;
    const int32_t posted = CreateDsMapFromPairs(1, "posted", 1.0, nullptr);
    Async_PostMapEvent(posted, EVENT_OTHER_ASYNC_SYSTEM);
    std::vector<std::string> seen;
    g_TestLinkHook = [&](CInstance* self, CInstance*)
    {
        const CDS_Map* map = DsMap_FromIndex(g_AsyncLoad);
        const RValue* idValue = map != nullptr ? map->FindCString("id") : nullptr;
        const RValue* status = map != nullptr ? map->FindCString("status") : nullptr;
        const RValue* mark = map != nullptr ? map->FindCString("posted") : nullptr;
        seen.push_back(std::to_string(self->m_ID) + " " + std::to_string(g_EventNumber) + " " +
                       (idValue != nullptr ? std::to_string(int32_t(idValue->val)) : "-") + " " +
                       (status != nullptr ? std::to_string(int32_t(status->val)) : "-") + " " +
                       (mark != nullptr ? "posted" : "-"));
    };
    Game_Restart();
    CarryOutRestart();
    ASSERT_EQ(CountOf(0), 1);
    Frames(1);
    g_TestLinkHook = nullptr;
    const std::string instance = std::to_string(Run_Room->m_Active.m_pFirst->m_ID);
    EXPECT_EQ(seen, (std::vector<std::string>{instance + " 72 " + std::to_string(int32_t(id)) + " 1 -",
                                              instance + " 75 - - posted"}));
    EXPECT_EQ(DsMap_FromIndex(posted), nullptr) << "the posted map goes after its event";
    IBuffer* loaded = Buffer_GetFromIndex(int32_t(buffer));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(loaded->m_pData), size_t(loaded->m_Size)), "abcd");
    Buffer_Delete(int32_t(buffer));
}

// A fatal error in the Room End or Game End event of the game being restarted stops the game there: the tick
// starts no new game after it, whose Create events, Game Start and Room Start would run after the error. So
// does a fatal error of the game's code in a game that a game change started with an exit file, where the error
// asks for the game's end rather than the stop.
TEST_F(FrameWorld, AFatalErrorInTheEndingEventsOfARestartStartsNoNewGame)
{
    static bool s_Chained = false;
    for (const auto& [failing, chained] : {std::pair{EVENT_OTHER_ROOM_END, false}, {EVENT_OTHER_GAME_END, false},
                                           {EVENT_OTHER_ROOM_END, true}, {EVENT_OTHER_GAME_END, true}})
    {
        SCOPED_TRACE(failing == EVENT_OTHER_ROOM_END ? "Room End" : "Game End");
        SCOPED_TRACE(chained ? "a game run by a game change" : "a built-in's error");
        s_Chained = chained;
        g_ExitChain = chained;
        Start({Object("obj_a", {{EVENT_CREATE, 0, TEST_CODE_LOG},
                                {EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_HOOK},
                                {EVENT_OTHER, EVENT_OTHER_ROOM_END, TEST_CODE_HOOK},
                                {EVENT_OTHER, EVENT_OTHER_GAME_END, TEST_CODE_HOOK},
                                {EVENT_OTHER, EVENT_OTHER_GAME_START, TEST_CODE_LOG},
                                {EVENT_OTHER, EVENT_OTHER_ROOM_START, TEST_CODE_LOG}})},
              {Room("rm", {Place(0, 100001)})});
        static int32_t s_failing;
        s_failing = failing;
        g_TestLinkHook = [](CInstance*, CInstance*) {
            if (g_EventType == EVENT_STEP) Game_Restart();
            if (g_EventType == EVENT_OTHER && g_EventNumber == s_failing)
            {
                if (s_Chained)
                    ZVError("ending failure");
                else
                    Command_RoomGoto(99);
            }
        };
        const bool running = g_GameRunning;
        g_GameRunning = true;
        testing::internal::CaptureStdout();
        Run_Tick();
        const std::vector<std::string> lines = TestLines(testing::internal::GetCapturedStdout());
        g_TestLinkHook = nullptr;
        g_ExitChain = false;
        ASSERT_NE(g_pLastErrorText, nullptr);
        EXPECT_NE(std::string(g_pLastErrorText->m_pText).find(chained ? "ending failure" : "Unexisting room number: 99"),
                  std::string::npos);
        EXPECT_EQ(Joined(Only(lines, {"event Create", "event GameStart", "event RoomStart"})), "");
        EXPECT_FALSE(g_GameRunning);
        EXPECT_EQ(g_Running, 0);
        // The stop's quit message and the error state go with this game.
        Run_ProcessMessages();
        g_GameRunning = running;
        g_Running = 1;
        g_ErrorAborting = false;
        g_ErrorOccurred = false;
        RoomRequest = ROOM_REQUEST_NONE;
        TearDown();
        SetUp();
    }
}

// A game that switched its screen draw off before it restarted: the restarted game draws, as any new game does.
TEST_F(FrameWorld, ARestartedGameDrawsWhateverTheGameBeforeItSwitchedOff)
{
    Start({Object("obj_a", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_HOOK}, {EVENT_DRAW, EVENT_DRAW_NORMAL, TEST_CODE_LOG}})},
          {Room("rm", {Place(0, 100001)})});
    g_TestLinkHook = [](CInstance*, CInstance*) { g_AutomaticDraw = 0; };
    EXPECT_EQ(Joined(Only(Frames(1), {"event Draw"})), "");
    g_TestLinkHook = [](CInstance*, CInstance*) { Game_Restart(); };
    Frames(1);
    g_TestLinkHook = nullptr;
    CarryOutRestart();
    EXPECT_EQ(Joined(Only(Frames(1), {"event Draw"})), "event Draw0 obj_a 100001\n");
    g_AutomaticDraw = 1;
}

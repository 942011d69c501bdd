// An instance that changes its object and is destroyed in an event of a room change, where the marked
// instances are deleted before the queued object change is applied: no object's list may keep it.
#include "Files/Base/Messages.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Base/ZVError.h"
#include "Files/Instance/Instance.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_RoomChange.h"
#include "tests/Frame/FrameWorld.h"
#include "tests/fixtures/TestLink.h"

#include <string>

using namespace FrameScene;

TEST_F(FrameWorld, AnInstanceChangedAndDestroyedInARoomChangeEventLeavesEveryObjectList)
{
    struct Case
    {
        const char* name;
        int32_t number; // the event (Create, or an Other event) that changes and destroys
        int32_t kind;
    };
    const Case cases[] = {
        {"Create of a placed instance", 0, EVENT_CREATE},
        {"Room Start", EVENT_OTHER_ROOM_START, EVENT_OTHER},
        {"Room End", EVENT_OTHER_ROOM_END, EVENT_OTHER},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Start({Object("obj_x", {{EVENT_CREATE, 0, TEST_CODE_HOOK},
                                {EVENT_OTHER, EVENT_OTHER_ROOM_START, TEST_CODE_HOOK},
                                {EVENT_OTHER, EVENT_OTHER_ROOM_END, TEST_CODE_HOOK}}),
               Object("obj_y", {})},
              {Room("rm", {Place(0, 100001)}), Room("rm2", {Place(0, 100002)})});
        static const Case* s_Case = nullptr;
        s_Case = &c;
        g_TestLinkHook = [](CInstance* self, CInstance*)
        {
            if (g_EventType != s_Case->kind || (s_Case->kind == EVENT_OTHER && g_EventNumber != s_Case->number))
                return;
            Command_ChangeInstance(self, 1, false);
            Command_DestroyInstance(self);
        };
        testing::internal::CaptureStdout();
        Run_GotoRoom(1);
        testing::internal::GetCapturedStdout();
        g_TestLinkHook = nullptr;
        // Only the second room's instance is left, and only when its own events did not destroy it.
        const int32_t left = c.number == EVENT_OTHER_ROOM_END ? 1 : 0;
        EXPECT_EQ(Run_Room->m_Active.m_Count, left);
        EXPECT_EQ(FindObject(0)->m_Instances.m_Count, left);
        EXPECT_EQ(FindObject(0)->m_InstancesRecursive.m_Count, left);
        EXPECT_EQ(FindObject(1)->m_Instances.m_Count, 0);
        TearDown();
        SetUp();
    }
}

// A fatal error in a Room End event stops the game: the room change that was pending does not go on into the next
// room, whose Create events would run after the error, and the stop it asked for is still pending for the tick.
// The room has been left, kept or not: the game's end that follows runs no Room End on it again and no Game End,
// where a kept room stayed the current one and its instances, already out of their objects' lists and the id map,
// took Room End a second time and Game End after the error.
TEST_F(FrameWorld, AFatalErrorInRoomEndStopsTheGameBeforeTheNextRoomStarts)
{
    for (const bool kept : {false, true})
    {
        SCOPED_TRACE(kept ? "kept room" : "room not kept");
        Start({Object("obj_x", {{EVENT_OTHER, EVENT_OTHER_ROOM_END, TEST_CODE_HOOK},
                                {EVENT_OTHER, EVENT_OTHER_GAME_END, TEST_CODE_LOG},
                                {EVENT_CREATE, 0, TEST_CODE_LOG}})},
              {Room("rm", {Place(0, 100001)}, kept), Room("rm2", {Place(0, 100002)})});
        static int32_t s_RoomEnds = 0;
        s_RoomEnds = 0;
        g_TestLinkHook = [](CInstance*, CInstance*)
        {
            ++s_RoomEnds;
            Command_RoomGoto(99);
        };
        RoomRequest = 1;
        testing::internal::CaptureStdout();
        Run_GotoRoom(1);
        const std::string lines = testing::internal::GetCapturedStdout();
        ASSERT_NE(g_pLastErrorText, nullptr);
        EXPECT_NE(std::string(g_pLastErrorText->m_pText).find("Unexisting room number: 99"), std::string::npos);
        EXPECT_EQ(Joined(Only(TestLines(lines), {"event Create"})), "");
        EXPECT_EQ(int32_t(RoomRequest), ROOM_REQUEST_ABORT);
        testing::internal::CaptureStdout();
        Run_EndGame();
        const std::string ending = testing::internal::GetCapturedStdout();
        g_TestLinkHook = nullptr;
        EXPECT_EQ(s_RoomEnds, 1);
        EXPECT_EQ(Joined(Only(TestLines(ending), {"event"})), "");
        // The stop's quit message and the error state go with this game.
        Run_ProcessMessages();
        g_Running = 1;
        g_ErrorAborting = false;
        g_ErrorOccurred = false;
        RoomRequest = ROOM_REQUEST_NONE;
        TearDown();
        SetUp();
    }
}

// The ending events of a room go to every instance, whatever an earlier instance's event asks for: a room_goto
// in one Room End, or a game_end in one Game End, held back the event of every instance after it that was not
// persistent, while the request itself was dropped at the end of the walk.
TEST_F(FrameWorld, ARequestMadeInAnEndingEventHoldsBackNoOtherInstancesEvent)
{
    for (const bool gameEnding : {false, true})
    {
        SCOPED_TRACE(gameEnding ? "the game ends" : "a room change");
        Start({Object("obj_a", {{EVENT_OTHER, EVENT_OTHER_ROOM_END, TEST_CODE_HOOK},
                                {EVENT_OTHER, EVENT_OTHER_GAME_END, TEST_CODE_HOOK}}),
               Object("obj_n", {{EVENT_OTHER, EVENT_OTHER_ROOM_END, TEST_CODE_LOG},
                                {EVENT_OTHER, EVENT_OTHER_GAME_END, TEST_CODE_LOG}})},
              {Room("rm", {Place(0, 100001), Place(1, 100002)}), Room("rm2", {}), Room("rm3", {})});
        g_TestLinkHook = [](CInstance*, CInstance*)
        {
            if (g_EventNumber == EVENT_OTHER_ROOM_END) Command_RoomGoto(2);
            if (g_EventNumber == EVENT_OTHER_GAME_END) Command_GameEnd();
        };
        RoomRequest = 1;
        testing::internal::CaptureStdout();
        if (gameEnding)
            Run_EndGame();
        else
            Run_GotoRoom(1);
        const std::vector<std::string> lines = TestLines(testing::internal::GetCapturedStdout());
        g_TestLinkHook = nullptr;
        EXPECT_EQ(Joined(Only(lines, {"event RoomEnd obj_n", "event GameEnd obj_n"})),
                  gameEnding ? "event RoomEnd obj_n 100002\nevent GameEnd obj_n 100002\n"
                             : "event RoomEnd obj_n 100002\n");
        if (!gameEnding)
        {
            EXPECT_EQ(g_RunRoomIndex, 1) << "the request made in Room End is dropped";
        }
        RoomRequest = ROOM_REQUEST_NONE;
        TearDown();
        SetUp();
    }
}

// A fatal error in a Room End event stops the game there, in a room change and at the game's end alike: no
// instance gets a Room End or Game End after it, where the persistent instances after it still took their Room
// End and, at the game's end, every instance took its Game End after the error. So does a fatal error of the
// game's code in a game that a game change started with an exit file, which ends that game (the pass after it
// runs the exit file) rather than the process: it asks for the game's end, not the stop, and the walk went on
// past it and restored the room change, whose next room then started after the error.
TEST_F(FrameWorld, AFatalErrorInRoomEndGivesNoInstanceAnEndingEventAfterIt)
{
    static bool s_Chained = false;
    for (const auto& [gameEnding, chained] : {std::pair{false, false}, {true, false}, {false, true}, {true, true}})
    {
        SCOPED_TRACE(gameEnding ? "the game ends" : "a room change");
        SCOPED_TRACE(chained ? "a game run by a game change" : "a built-in's error");
        s_Chained = chained;
        g_ExitChain = chained;
        const std::initializer_list<Ev> logged = {{EVENT_OTHER, EVENT_OTHER_ROOM_END, TEST_CODE_LOG},
                                                  {EVENT_OTHER, EVENT_OTHER_GAME_END, TEST_CODE_LOG}};
        Start({Object("obj_a", {{EVENT_OTHER, EVENT_OTHER_ROOM_END, TEST_CODE_HOOK},
                                {EVENT_OTHER, EVENT_OTHER_GAME_END, TEST_CODE_LOG}}),
               Object("obj_p", logged, true), Object("obj_n", logged)},
              {Room("rm", {Place(0, 100001), Place(1, 100002), Place(2, 100003)}), Room("rm2", {})});
        g_TestLinkHook = [](CInstance*, CInstance*)
        {
            if (s_Chained)
                ZVError("room end failure");
            else
                Command_RoomGoto(99);
        };
        RoomRequest = 1;
        testing::internal::CaptureStdout();
        if (gameEnding)
            Run_EndGame();
        else
            Run_GotoRoom(1);
        const std::vector<std::string> lines = TestLines(testing::internal::GetCapturedStdout());
        g_TestLinkHook = nullptr;
        g_ExitChain = false;
        EXPECT_EQ(Joined(Only(lines, {"event"})), "event RoomEnd obj_a 100001\n");
        EXPECT_EQ(int32_t(RoomRequest), chained ? ROOM_REQUEST_END_GAME : ROOM_REQUEST_ABORT);
        EXPECT_EQ(Run_Room, nullptr) << "no room is entered after the error";
        // The stop's quit message and the error state go with this game.
        Run_ProcessMessages();
        g_Running = 1;
        g_ErrorAborting = false;
        g_ErrorOccurred = false;
        RoomRequest = ROOM_REQUEST_NONE;
        TearDown();
        SetUp();
    }
}

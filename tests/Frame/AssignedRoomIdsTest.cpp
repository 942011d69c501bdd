// A room assigned at run time holds the definitions of another room's placed instances, with their ids, and no
// instance until it is entered: entering and leaving rooms act on the instances of the room being played.
#include "Files/Buffer/IBuffer.h"
#include "Files/Instance/Instance.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_GameSave.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_RoomChange.h"
#include "tests/Frame/FrameWorld.h"
#include "tests/fixtures/TestLink.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace FrameScene;

namespace
{
// The instance of the id in the list, null when it holds none.
CInstance* InList(const InstanceList& list, int32_t id)
{
    for (CInstance* i = list.m_pFirst; i != nullptr; i = i->m_pNext)
        if (i->m_ID == id) return i;
    return nullptr;
}

std::vector<std::string> Goto(int32_t room)
{
    testing::internal::CaptureStdout();
    Run_GotoRoom(room);
    return Only(TestLines(testing::internal::GetCapturedStdout()), {"event"});
}
} // namespace

// The assignment is made in the first room; the second room places an instance of the id the assigned copy
// holds, and a persistent instance of the first room is carried into it.
TEST_F(FrameWorld, ARoomStartActsOnItsOwnInstancesOfAnIdAnAssignedRoomAlsoPlaces)
{
    Start({Object("obj_b", {{EVENT_CREATE, 0, TEST_CODE_LOG}, {EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_LOG}}),
           Object("obj_p", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_LOG}}, true)},
          {Room("rm", {Place(1, 100001, 50, 60)}), Room("rm2", {Place(0, 100002), Place(1, 100001)})});
    const int32_t copy = Room_Add();
    ASSERT_TRUE(Room_Assign(copy, 1));
    ASSERT_EQ(Room_Data(copy)->m_InstanceDefinitions.count, 2);
    EXPECT_EQ(Room_Data(copy)->m_Active.m_Count, 0) << "an assigned room holds instances before it is entered";

    EXPECT_EQ(Joined(Goto(1)), "event Create obj_b 100002\n");
    CInstance* placed = InList(Run_Room->m_Active, 100002);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->m_Created, 1) << "the placed instance of the room entered got its Create event";
    CInstance* carried = InList(Run_Room->m_Active, 100001);
    ASSERT_NE(carried, nullptr) << "the persistent instance reached the room";
    EXPECT_EQ(carried->m_X, 50.0f) << "the placed instance of the id took the carried state";
    EXPECT_EQ(carried->m_CarriedIn, 0);
}

// Leaving a kept room takes its instances out of the id map, with an assigned copy of it beside it; otherwise the
// kept room's instance stays reachable by id from the next room.
TEST_F(FrameWorld, LeavingAKeptRoomTakesItsOwnInstancesOutOfTheIdMap)
{
    Start({Object("obj_b", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_LOG}})},
          {Room("rm", {}), Room("rm_kept", {Place(0, 100002)}, true), Room("rm3", {})});
    const int32_t copy = Room_Add();
    ASSERT_TRUE(Room_Assign(copy, 1));
    for (int32_t visit = 0; visit < 2; ++visit)
    {
        SCOPED_TRACE(visit == 0 ? "first visit" : "second visit");
        Goto(1);
        CRoom* kept = Run_Room;
        ASSERT_NE(InList(kept->m_Active, 100002), nullptr);
        Goto(2);
        EXPECT_EQ(g_InstanceIdMap.FindInList(100002, &kept->m_Active), nullptr)
            << "the kept room's instance is still found by id";
        EXPECT_EQ(FindInstance(100002), nullptr);
    }
}

// A loaded game replaces the rooms being played, not the room assets: an assigned room keeps its definitions, and
// the ids of the loaded room name its own instances.
TEST_F(FrameWorld, ALoadedGameLeavesTheDefinitionsOfAnAssignedRoom)
{
    Start({Object("obj_b", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_LOG}})}, {Room("rm", {Place(0, 100001)})});
    const int32_t copy = Room_Add();
    ASSERT_TRUE(Room_Assign(copy, 0));
    const int32_t buffer = Buffer_Create(1024, BUFFER_GROW, 1);
    ASSERT_TRUE(SaveGame_ToBuffer(buffer));
    Buffer_GetFromIndex(buffer)->Seek(0, 0);
    ASSERT_TRUE(LoadGame_QueueBuffer(buffer));
    ASSERT_TRUE(LoadGame_Apply());
    Buffer_Delete(buffer);

    EXPECT_EQ(FindInstance(100001), InList(Run_Room->m_Active, 100001));
    ASSERT_EQ(Room_Data(copy)->m_InstanceDefinitions.count, 1);
    EXPECT_EQ(Room_Data(copy)->InstanceDefinition(0).id, 100001);
    Goto(copy);
    ASSERT_EQ(Run_Room->m_Active.m_Count, 1);
    EXPECT_EQ(FindInstance(100001), Run_Room->m_Active.m_pFirst);
}

// The id counter a load brings back is raised past the ids of the assigned room's definitions, which outlive the
// load: a new instance must not take one of them.
TEST_F(FrameWorld, NewInstancesAfterALoadNeverTakeTheIdOfAnAssignedRoomsDefinition)
{
    Start({Object("obj_b", {})}, {Room("rm", {Place(0, 100001)})});
    const int32_t buffer = Buffer_Create(1024, BUFFER_GROW, 1);
    ASSERT_TRUE(SaveGame_ToBuffer(buffer));
    const int32_t added = Room_Data(0)->AddInstanceDefinition(0, 0, 0);
    const int32_t copy = Room_Add();
    ASSERT_TRUE(Room_Assign(copy, 0));
    ASSERT_EQ(Room_Data(copy)->m_InstanceDefinitions.count, 2);
    ASSERT_EQ(Room_Data(copy)->InstanceDefinition(1).id, added);
    Buffer_GetFromIndex(buffer)->Seek(0, 0);
    ASSERT_TRUE(LoadGame_QueueBuffer(buffer));
    ASSERT_TRUE(LoadGame_Apply());
    Buffer_Delete(buffer);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_NE(Command_CreateInstance(0, 0, 0)->m_ID, added);
}

// A game loaded in an assigned room that was entered brings back its one instance of each id, found by its id.
TEST_F(FrameWorld, AGameLoadedInAnAssignedRoomFindsItsInstanceById)
{
    Start({Object("obj_b", {})}, {Room("rm", {}), Room("rm_src", {Place(0, 100002)})});
    const int32_t copy = Room_Add();
    ASSERT_TRUE(Room_Assign(copy, 1));
    Goto(copy);
    ASSERT_EQ(Run_Room->m_Active.m_Count, 1);
    const int32_t buffer = Buffer_Create(1024, BUFFER_GROW, 1);
    ASSERT_TRUE(SaveGame_ToBuffer(buffer));
    Buffer_GetFromIndex(buffer)->Seek(0, 0);
    ASSERT_TRUE(LoadGame_QueueBuffer(buffer));
    ASSERT_TRUE(LoadGame_Apply());
    Buffer_Delete(buffer);

    ASSERT_EQ(Run_Room->m_Active.m_Count, 1);
    EXPECT_EQ(FindInstance(100002), Run_Room->m_Active.m_pFirst);
    Command_DestroyInstance(FindInstance(100002));
    Frames(1);
    EXPECT_EQ(Run_Room->m_Active.m_Count, 0);
    EXPECT_EQ(FindInstance(100002), nullptr);
}

// A lookup by id of an id an assigned room also places finds the current room's own instance, in the source room
// and in the assigned room once entered, asleep or awake, and none outside them.
TEST_F(FrameWorld, ALookupByIdFindsTheCurrentRoomsInstanceOfAnIdAnAssignedRoomPlaces)
{
    Start({Object("obj_b", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_LOG}})},
          {Room("rm", {}), Room("rm2", {Place(0, 100002)})});
    const int32_t copy = Room_Add();
    ASSERT_TRUE(Room_Assign(copy, 1));
    for (const int32_t room : {1, copy})
    {
        SCOPED_TRACE(room == 1 ? "source room" : "assigned room");
        Goto(room);
        CInstance* own = InList(Run_Room->m_Active, 100002);
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(FindInstance(100002), own);
        // Asleep, it is still the one its id names.
        own->m_Deactivated = 1;
        g_ActivationQueue.Add(own);
        Run_ProcessQueues();
        EXPECT_EQ(FindInstance(100002), own);
        Goto(0);
    }
    EXPECT_EQ(FindInstance(100002), nullptr) << "outside, the id names an instance";
}

// An assigned room (or a duplicate of it) not yet entered holds no instance: nothing of it takes a Step, and no
// search or count in the room being played finds one.
TEST_F(FrameWorld, AnAssignedRoomTakesNoPartInTheRoomBeingPlayed)
{
    Start({Object("obj_b", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_LOG}})},
          {Room("rm", {}), Room("rm2", {Place(0, 100002)})});
    const int32_t copy = Room_Add();
    ASSERT_TRUE(Room_Assign(copy, 1));
    const int32_t duplicate = Room_Duplicate(copy);
    ASSERT_GE(duplicate, 0);
    EXPECT_EQ(Room_Data(copy)->m_Active.m_Count, 0);
    EXPECT_EQ(Room_Data(duplicate)->m_Active.m_Count, 0);
    EXPECT_EQ(Room_Data(duplicate)->m_InstanceDefinitions.count, 1);
    EXPECT_EQ(Joined(Frames(1)), "");
    EXPECT_EQ(Command_InstanceNumber(0), 0);
    EXPECT_EQ(Command_InstanceFind(0, 0), -4);
    EXPECT_EQ(Command_InstanceNearest(0, 0, 0), nullptr);

    Goto(1);
    EXPECT_EQ(Joined(Frames(1)), "event Step obj_b 100002\n") << "the source room's own instance alone";
    EXPECT_EQ(Command_InstanceNumber(0), 1);
}

// The persistent instance an assigned room places travels to the next room with its state, whether that room places
// none of its id or is itself assigned from the same source and places it.
TEST_F(FrameWorld, APersistentInstanceOfAnAssignedRoomReachesTheNextRoom)
{
    for (const bool nextAssigned : {false, true})
    {
        SCOPED_TRACE(nextAssigned ? "next room assigned from the same source" : "next room places none");
        Start({Object("obj_p", {{EVENT_CREATE, 0, TEST_CODE_LOG}}, true)},
              {Room("rm", {}), Room("rm_src", {Place(0, 100002)}), Room("rm3", {})});
        const int32_t copy = Room_Add();
        ASSERT_TRUE(Room_Assign(copy, 1));
        const int32_t next = nextAssigned ? Room_Add() : 2;
        if (nextAssigned)
        {
            ASSERT_TRUE(Room_Assign(next, 1));
        }
        Goto(copy);
        ASSERT_EQ(Run_Room->m_Active.m_Count, 1);
        Run_Room->m_Active.m_pFirst->m_X = 11;

        EXPECT_EQ(Joined(Goto(next)), "") << "a carried instance got a Create event";
        std::vector<float> xs;
        for (const CInstance* i = Run_Room->m_Active.m_pFirst; i != nullptr; i = i->m_pNext)
            if (i->m_ID == 100002) xs.push_back(i->m_X);
        std::sort(xs.begin(), xs.end());
        EXPECT_EQ(xs, (std::vector<float>{11}));
        TearDown();
        SetUp();
    }
}

// A room made or changed at run time and then entered holds one instance of each placed id, however it was made: a
// room assigned from another (persistent or not, entered again after it was left), a duplicate of an assigned
// room, a new room given an instance. The assigned room's asset held live copies of the placed instances besides
// the definitions, so the room entered had two of each id, both stepping, counted twice, one of them out of reach
// of its id once the other was destroyed.
TEST_F(FrameWorld, ARoomMadeAtRunTimeHoldsOneInstanceOfEachPlacedIdOnceEntered)
{
    struct Case
    {
        const char* name;
        bool persistent;
        std::function<int32_t()> make;
    };
    const std::vector<Case> cases = {
        {"assigned", false, [] { const int32_t r = Room_Add(); return Room_Assign(r, 1) ? r : -1; }},
        {"assigned from a persistent room", true, [] { const int32_t r = Room_Add(); return Room_Assign(r, 1) ? r : -1; }},
        {"duplicate of an assigned room", false,
         [] { const int32_t r = Room_Add(); return Room_Assign(r, 1) ? Room_Duplicate(r) : -1; }},
        {"added with an instance", false,
         [] { const int32_t r = Room_Add(); Room_Data(r)->AddInstanceDefinition(5, 5, 0); return r; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Start({Object("obj_b", {{EVENT_CREATE, 0, TEST_CODE_LOG}, {EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_LOG}})},
              {Room("rm", {}), Room("rm_src", {Place(0, 100002)}, c.persistent)});
        const int32_t room = c.make();
        ASSERT_GE(room, 0);
        EXPECT_EQ(FindInstance(100002), nullptr) << "an id of a room not entered names an instance";
        for (int32_t visit = 0; visit < (c.persistent ? 2 : 1); ++visit)
        {
            const std::vector<std::string> created = Goto(room);
            if (visit == 0)
            {
                EXPECT_EQ(created.size(), 1u) << Joined(created);
            }
            EXPECT_EQ(Run_Room->m_Active.m_Count, 1);
            EXPECT_EQ(Command_InstanceNumber(0), 1);
            EXPECT_EQ(Frames(1).size(), 1u) << "one Step";
            Goto(0);
        }
        Goto(room);
        const int32_t id = Run_Room->m_Active.m_pFirst->m_ID;
        Command_DestroyInstance(FindInstance(id));
        Frames(1);
        EXPECT_EQ(Run_Room->m_Active.m_Count, 0);
        EXPECT_EQ(FindInstance(id), nullptr);
        TearDown();
        SetUp();
    }
}

// A persistent instance left deactivated in a kept room, then placed anew by its first room and carried back into
// the kept room: the kept room holds one instance of the id, the one carried in.
TEST_F(FrameWorld, APersistentInstanceCarriedBackToAKeptRoomWhereItsOldSelfWasLeftDeactivatedIsOneInstance)
{
    Start({Object("obj_p", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_LOG}}, true)},
          {Room("rm", {Place(0, 100001, 10, 20)}), Room("rm_kept", {}, true)});
    Goto(1);
    CRoom* kept = Run_Room;
    CInstance* old = InList(kept->m_Active, 100001);
    ASSERT_NE(old, nullptr) << "the persistent instance reached the kept room";
    Command_DeactivateObject(old, old, TARGET_SELF);
    Run_ProcessQueues();
    ASSERT_NE(InList(kept->m_Deactive, 100001), nullptr);
    Goto(0);
    CInstance* placed = InList(Run_Room->m_Active, 100001);
    ASSERT_NE(placed, nullptr) << "the first room placed its instance again";
    placed->m_X = 77.0f;
    EXPECT_EQ(FindInstance(100001), placed);
    Goto(1);
    ASSERT_EQ(Run_Room, kept);
    int32_t count = 0;
    for (const InstanceList* list : {&kept->m_Active, &kept->m_Deactive})
        for (CInstance* i = list->m_pFirst; i != nullptr; i = i->m_pNext)
            count += i->m_ID == 100001 ? 1 : 0;
    EXPECT_EQ(count, 1) << "two instances of one id in the kept room";
    Command_ActivateAll();
    Run_ProcessQueues();
    ASSERT_NE(FindInstance(100001), nullptr);
    EXPECT_EQ(FindInstance(100001)->m_X, 77.0f) << "the id names the instance carried in";
}

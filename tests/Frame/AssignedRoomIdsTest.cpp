// A room assigned at run time holds instances with the ids of another room's placed instances, and those ids
// are in the id map from the assignment on: entering and leaving rooms must still act on the room's own
// instances of those ids.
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
TEST_F(FrameWorld, ARoomStartActsOnItsOwnInstancesOfAnIdAnAssignedRoomAlsoHolds)
{
    Start({Object("obj_b", {{EVENT_CREATE, 0, TEST_CODE_LOG}, {EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_LOG}}),
           Object("obj_p", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_LOG}}, true)},
          {Room("rm", {Place(1, 100001, 50, 60)}), Room("rm2", {Place(0, 100002), Place(1, 100001)})});
    const int32_t copy = Room_Add();
    ASSERT_TRUE(Room_Assign(copy, 1));
    ASSERT_EQ(Room_Data(copy)->m_Active.m_Count, 2);

    EXPECT_EQ(Joined(Goto(1)), "event Create obj_b 100002\n");
    CInstance* placed = InList(Run_Room->m_Active, 100002);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->m_Created, 1) << "the placed instance of the room entered got its Create event";
    CInstance* carried = InList(Run_Room->m_Active, 100001);
    ASSERT_NE(carried, nullptr) << "the persistent instance reached the room";
    EXPECT_EQ(carried->m_X, 50.0f) << "the placed instance of the id took the carried state";
    EXPECT_EQ(carried->m_CarriedIn, 0);
}

// Leaving a kept room takes its instances out of the id map, not the assigned copy's instance of the same id
// that stands before them; otherwise the kept room's instance stays reachable by id from the next room.
TEST_F(FrameWorld, LeavingAKeptRoomTakesItsOwnInstancesOutOfTheIdMap)
{
    Start({Object("obj_b", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_LOG}})},
          {Room("rm", {}), Room("rm_kept", {Place(0, 100002)}, true), Room("rm3", {})});
    const int32_t copy = Room_Add();
    ASSERT_TRUE(Room_Assign(copy, 1));
    CInstance* assigned = InList(Room_Data(copy)->m_Active, 100002);
    ASSERT_NE(assigned, nullptr);
    for (int32_t visit = 0; visit < 2; ++visit)
    {
        SCOPED_TRACE(visit == 0 ? "first visit" : "second visit");
        Goto(1);
        CRoom* kept = Run_Room;
        ASSERT_NE(InList(kept->m_Active, 100002), nullptr);
        Goto(2);
        EXPECT_EQ(g_InstanceIdMap.FindInList(100002, &kept->m_Active), nullptr)
            << "the kept room's instance is still found by id";
        EXPECT_EQ(FindInstance(100002), assigned);
    }
}

// A loaded game replaces the rooms being played, not the room assets: the instances an assigned room holds stay
// alive and in the id map, behind the loaded room's own instances of the same ids.
TEST_F(FrameWorld, ALoadedGameLeavesTheInstancesOfAnAssignedRoomAlive)
{
    Start({Object("obj_b", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_LOG}})}, {Room("rm", {Place(0, 100001)})});
    const int32_t copy = Room_Add();
    ASSERT_TRUE(Room_Assign(copy, 0));
    CInstance* assigned = InList(Room_Data(copy)->m_Active, 100001);
    ASSERT_NE(assigned, nullptr);
    const int32_t buffer = Buffer_Create(1024, BUFFER_GROW, 1);
    ASSERT_TRUE(SaveGame_ToBuffer(buffer));
    Buffer_GetFromIndex(buffer)->Seek(0, 0);
    ASSERT_TRUE(LoadGame_QueueBuffer(buffer));
    ASSERT_TRUE(LoadGame_Apply());
    Buffer_Delete(buffer);

    for (int32_t i = 0; i < 2; ++i)
        EXPECT_NE(Command_CreateInstance(0, 0, 0), assigned) << "a new instance took the freed assigned one's place";
    EXPECT_EQ(FindInstance(100001), InList(Run_Room->m_Active, 100001));
    EXPECT_EQ(g_InstanceIdMap.FindInList(100001, &Room_Data(copy)->m_Active), assigned);
}

// The id counter a load brings back is raised past the ids of the assigned room's instances, which outlive the
// load: a new instance must not take one of them.
TEST_F(FrameWorld, NewInstancesAfterALoadNeverTakeTheIdOfAnAssignedRoomsInstance)
{
    Start({Object("obj_b", {})}, {Room("rm", {Place(0, 100001)})});
    const int32_t buffer = Buffer_Create(1024, BUFFER_GROW, 1);
    ASSERT_TRUE(SaveGame_ToBuffer(buffer));
    const int32_t added = Room_Data(0)->AddInstanceDefinition(0, 0, 0);
    const int32_t copy = Room_Add();
    ASSERT_TRUE(Room_Assign(copy, 0));
    ASSERT_NE(InList(Room_Data(copy)->m_Active, added), nullptr);
    Buffer_GetFromIndex(buffer)->Seek(0, 0);
    ASSERT_TRUE(LoadGame_QueueBuffer(buffer));
    ASSERT_TRUE(LoadGame_Apply());
    Buffer_Delete(buffer);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_NE(Command_CreateInstance(0, 0, 0)->m_ID, added);
}

// An instance of an assigned room that an event changes (its object, hence its depth) is queued for the end of
// the stage; when the room is assigned again in that event, the instance is deleted with the room it leaves at
// the sweep after the event, before the queues are applied: no queue may still name it.
TEST_F(FrameWorld, AnAssignedRoomsInstanceChangedBeforeItsRoomIsReplacedLeavesNoQueuedEntry)
{
    Start({Object("obj_a", {{EVENT_OTHER, EVENT_OTHER_ROOM_START, TEST_CODE_HOOK}}), Object("obj_b", {})},
          {Room("rm", {}), Room("rm2", {Place(0, 100001)}), Room("rm_src", {Place(1, 100002)})});
    static int32_t s_Copy = -1;
    s_Copy = Room_Add();
    ASSERT_TRUE(Room_Assign(s_Copy, 2));
    static CInstance* s_Assigned = nullptr;
    s_Assigned = InList(Room_Data(s_Copy)->m_Active, 100002);
    ASSERT_NE(s_Assigned, nullptr);
    g_TestLinkHook = [](CInstance*, CInstance*)
    {
        Command_ChangeInstance(s_Assigned, 0, false);
        Room_Assign(s_Copy, 2);
    };
    Goto(1);
    g_TestLinkHook = nullptr;
    for (const InstanceQueue* queue : {&g_ObjectChangeQueue, &g_DepthChangeQueue, &g_ActivationQueue})
        for (int32_t i = 0; i < queue->m_Count; ++i)
            EXPECT_NE(queue->m_pItems[i], s_Assigned) << "a queue names the deleted instance";
    Run_ProcessQueues();
    EXPECT_EQ(InList(Room_Data(s_Copy)->m_Active, 100002)->m_ObjectIndex, 1) << "the new assignment's instance";
    EXPECT_EQ(FindObject(1)->m_Instances.m_Count, 0) << "the new assignment's instance is in no object's list";
    EXPECT_EQ(FindObject(0)->m_Instances.m_Count, 1) << "the room's own instance alone";
}

// A load leaves the instances of assigned rooms alive but out of their objects' lists, as of every room not being
// played. An object deleted afterwards must still be forgotten by them, and by those of an assigned room that an
// assignment in the same step has just replaced: each later deletes itself through its object, which is freed at
// the end of the step.
TEST_F(FrameWorld, AnObjectDeletedAfterALoadIsForgottenByTheInstancesOfAssignedRooms)
{
    for (const bool replaced : {false, true})
    {
        SCOPED_TRACE(replaced ? "room replaced before the deletion" : "room kept");
        Start({Object("obj_a", {}), Object("obj_b", {})}, {Room("rm", {Place(0, 100001), Place(1, 100002)})});
        const int32_t copy = Room_Add();
        ASSERT_TRUE(Room_Assign(copy, 0));
        const int32_t buffer = Buffer_Create(1024, BUFFER_GROW, 1);
        ASSERT_TRUE(SaveGame_ToBuffer(buffer));
        Buffer_GetFromIndex(buffer)->Seek(0, 0);
        ASSERT_TRUE(LoadGame_QueueBuffer(buffer));
        ASSERT_TRUE(LoadGame_Apply());
        Buffer_Delete(buffer);

        CInstance* assigned = InList(Room_Data(copy)->m_Active, 100002);
        ASSERT_NE(assigned, nullptr);
        if (replaced)
        {
            ASSERT_TRUE(Room_Assign(copy, 0));
        }
        ASSERT_TRUE(Run_DeleteObject(1));
        EXPECT_EQ(assigned->m_pObject, nullptr);
        Frames(1);
        ASSERT_TRUE(Room_Assign(copy, 0));
        Frames(1);
        TearDown();
        SetUp();
    }
}

// An assigned room entered holds two instances of each id: the one placed from the definitions and the copy of its
// asset's. A game loaded in that room files each of them in the id map, as entering the room did: the one left
// out was found by its id no longer once the other was destroyed, though it went on playing.
TEST_F(FrameWorld, AGameLoadedInARoomHoldingTwoInstancesOfAnIdFilesBoth)
{
    Start({Object("obj_b", {})}, {Room("rm", {}), Room("rm_src", {Place(0, 100002)})});
    const int32_t copy = Room_Add();
    ASSERT_TRUE(Room_Assign(copy, 1));
    Goto(copy);
    ASSERT_EQ(Run_Room->m_Active.m_Count, 2);
    const int32_t buffer = Buffer_Create(1024, BUFFER_GROW, 1);
    ASSERT_TRUE(SaveGame_ToBuffer(buffer));
    Buffer_GetFromIndex(buffer)->Seek(0, 0);
    ASSERT_TRUE(LoadGame_QueueBuffer(buffer));
    ASSERT_TRUE(LoadGame_Apply());
    Buffer_Delete(buffer);

    ASSERT_EQ(Run_Room->m_Active.m_Count, 2);
    CInstance* first = Run_Room->m_Active.m_pFirst;
    CInstance* second = first->m_pNext;
    EXPECT_TRUE(g_InstanceIdMap.Holds(100002, first));
    EXPECT_TRUE(g_InstanceIdMap.Holds(100002, second));
    Command_DestroyInstance(FindInstance(100002));
    Frames(1);
    ASSERT_EQ(Run_Room->m_Active.m_Count, 1);
    EXPECT_EQ(FindInstance(100002), Run_Room->m_Active.m_pFirst) << "the one left is found by its id";
}

// A lookup by id in a room that holds an instance of an id an assigned room also holds finds the room's own, in
// the source room and in the assigned room once entered, where the assigned room's placed copy, filed first, was
// found: with, instance_exists and reads by id reached an instance that no running room holds.
TEST_F(FrameWorld, ALookupByIdFindsTheCurrentRoomsInstanceBeforeAnAssignedRoomsCopy)
{
    Start({Object("obj_b", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_LOG}})},
          {Room("rm", {}), Room("rm2", {Place(0, 100002)})});
    const int32_t copy = Room_Add();
    ASSERT_TRUE(Room_Assign(copy, 1));
    CInstance* asset = InList(Room_Data(copy)->m_Active, 100002);
    ASSERT_NE(asset, nullptr);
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
    EXPECT_EQ(FindInstance(100002), asset) << "outside, the id still names what the map holds";
}

// The instances an assigned room (or a duplicate of it) holds before it is entered belong to no room being
// played: they take no Step and no search or count finds them, as after a load, where they stepped in the room
// being played and were counted, found and met there.
TEST_F(FrameWorld, AnAssignedRoomsInstancesTakeNoPartInTheRoomBeingPlayed)
{
    Start({Object("obj_b", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_LOG}})},
          {Room("rm", {}), Room("rm2", {Place(0, 100002)})});
    const int32_t copy = Room_Add();
    ASSERT_TRUE(Room_Assign(copy, 1));
    const int32_t duplicate = Room_Duplicate(copy);
    ASSERT_GE(duplicate, 0);
    ASSERT_NE(InList(Room_Data(duplicate)->m_Active, 100002), nullptr);
    EXPECT_EQ(Joined(Frames(1)), "");
    EXPECT_EQ(Command_InstanceNumber(0), 0);
    EXPECT_EQ(Command_InstanceFind(0, 0), -4);
    EXPECT_EQ(Command_InstanceNearest(0, 0, 0), nullptr);

    Goto(1);
    EXPECT_EQ(Joined(Frames(1)), "event Step obj_b 100002\n") << "the source room's own instance alone";
    EXPECT_EQ(Command_InstanceNumber(0), 1);
}

// Reached by its id from a room that has no instance of it, an assigned room's instance whose object is changed
// stays out of the new object's list, where the change put it there and it stepped in the room being played.
TEST_F(FrameWorld, AnAssignedRoomsInstanceChangedFromAnotherRoomStaysOutOfItsNewObjectsList)
{
    Start({Object("obj_b", {}), Object("obj_c", {{EVENT_STEP, EVENT_STEP_NORMAL, TEST_CODE_LOG}})},
          {Room("rm", {}), Room("rm2", {Place(0, 100002)})});
    const int32_t copy = Room_Add();
    ASSERT_TRUE(Room_Assign(copy, 1));
    CInstance* asset = FindInstance(100002);
    ASSERT_EQ(asset, InList(Room_Data(copy)->m_Active, 100002));
    Command_ChangeInstance(asset, 1, false);
    Run_ProcessQueues();
    EXPECT_EQ(asset->m_ObjectIndex, 1);
    EXPECT_EQ(FindObject(1)->m_Instances.m_Count, 0);
    EXPECT_EQ(Joined(Frames(1)), "");
    EXPECT_EQ(InList(Run_Room->m_Active, 100002), nullptr);
}

// Both instances an assigned room holds of a persistent object's id travel to the next room, each with its own
// state, whether that room places none of the id or is itself assigned from the same source and places two: the
// second carried state was poured into the instance the first had just become, and one instance was lost.
TEST_F(FrameWorld, TwoPersistentInstancesOfOneIdBothReachTheNextRoom)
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
        ASSERT_EQ(Run_Room->m_Active.m_Count, 2);
        Run_Room->m_Active.m_pFirst->m_X = 11;
        Run_Room->m_Active.m_pFirst->m_pNext->m_X = 22;

        EXPECT_EQ(Joined(Goto(next)), "") << "a carried instance got a Create event";
        std::vector<float> xs;
        for (const CInstance* i = Run_Room->m_Active.m_pFirst; i != nullptr; i = i->m_pNext)
            if (i->m_ID == 100002) xs.push_back(i->m_X);
        std::sort(xs.begin(), xs.end());
        EXPECT_EQ(xs, (std::vector<float>{11, 22}));
        TearDown();
        SetUp();
    }
}

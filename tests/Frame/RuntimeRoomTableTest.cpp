// The table of runtime rooms: one slot per room index, each empty or holding the room being played or kept.
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_RoomChange.h"
#include "tests/Frame/FrameWorld.h"

using namespace FrameScene;

// Shrinking the table destroys the rooms of the slots it drops; grown again, those slots are empty, so entering
// the room there fills it anew, where they still named the destroyed rooms: the room was entered as a kept one
// through freed memory and destroyed a second time with the table.
TEST_F(FrameWorld, SlotsOfARuntimeRoomTableShrunkAndGrownAgainAreEmpty)
{
    Start({Object("obj_a", {})}, {Room("rm", {}), Room("rm_kept", {Place(0, 100001)}, true), Room("rm3", {})});
    Run_GotoRoom(1);
    Run_GotoRoom(2);
    ASSERT_NE(Run_RuntimeRooms[1], nullptr) << "the persistent room is kept";
    RuntimeRooms_SetLength(1);
    RuntimeRooms_SetLength(3);
    EXPECT_EQ(Run_RuntimeRooms[1], nullptr);
    EXPECT_EQ(Run_RuntimeRooms[2], nullptr);
    Run_StartRoom(1, false);
    ASSERT_NE(Run_Room, nullptr);
    EXPECT_EQ(Run_Room->m_Active.m_Count, 1) << "the room is filled anew from its asset";
}

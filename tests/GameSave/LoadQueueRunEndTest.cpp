// A load queued in the last frame of a run belongs to that run: the next run in the same process (a game
// change) starts from its own first room, not from the other run's saved game.
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_GameSave.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_RoomChange.h"

#include <gtest/gtest.h>

namespace
{
// The little that a run needs to be saved: globals and a current room.
void BeginRun(int32_t score)
{
    Run_State_Init();
    Object_Init();
    GlobalInstance_Create(1, 0);
    VariableFlags_Init();
    RuntimeRooms_SetLength(1);
    Run_RuntimeRooms[0] = new CRoom();
    g_RunRoomIndex = 0;
    Run_SetCurrentRoom(Run_RuntimeRooms[0]);
    g_Score = score;
}

void EndRun()
{
    Run_State_Free();
    VariableFlags_Free();
    Object_ClearAll();
}
} // namespace

TEST(LoadQueueRunEnd, ALoadQueuedInTheLastFrameOfARunIsNotAppliedToTheNextRun)
{
    LoadGame_ClearQueue();
    BeginRun(5);
    const int32_t index = Buffer_Create(1024, BUFFER_GROW, 1);
    ASSERT_TRUE(SaveGame_ToBuffer(index));
    Buffer_GetFromIndex(index)->Seek(0, 0);
    ASSERT_TRUE(LoadGame_QueueBuffer(index));
    // The game changes to another game in the same frame; the buffer outlives the run.
    EndRun();

    BeginRun(0);
    EXPECT_FALSE(LoadGame_Apply());
    EXPECT_EQ(g_Score, 0);
    EndRun();
    LoadGame_ClearQueue();
    Buffer_Delete(index);
}

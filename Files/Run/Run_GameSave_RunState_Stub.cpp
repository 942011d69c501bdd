// Stand-in for the run loop's run state and runtime room array until the run loop lands; its owner
// deletes this file.
#include "Files/Run/Run_GameSave_RunState_Stub.h"

#include "Platform/MemoryManager.h"

// Holds the run state as plain globals with their starting values, such as lives at -1 and
// captions at null, together with the array of runtime rooms. RuntimeRooms_SetLength changes the
// array pointer and its count together, so loops bounded by the count stay inside the array.
int32_t Run_GameId = 0;
int32_t Run_Score = 0;
int32_t Run_Lives = -1;
double Run_Health = 100.0;
uint8_t Run_ShowScore = 1;
uint8_t Run_ShowLives = 0;
uint8_t Run_ShowHealth = 0;
uint8_t Run_CaptionChanged = 0;
RefString* Run_CaptionScore = nullptr;
RefString* Run_CaptionLives = nullptr;
RefString* Run_CaptionHealth = nullptr;
int32_t Run_CursorSprite = -1;
int32_t Run_FrameCount = 0;
uint8_t Run_AutomaticDraw = 1;

CRoom** Run_RuntimeRooms = nullptr;
int32_t Run_RuntimeRoomCount = 0;

void RuntimeRooms_SetLength(int32_t count)
{
    if (count <= 0)
    {
        // Deleting a null pointer does nothing, so empty slots need no test.
        for (int32_t i = 0; i < Run_RuntimeRoomCount; ++i)
            delete Run_RuntimeRooms[i];
        MemoryManager::Free(Run_RuntimeRooms);
        // Null here sends the next positive length down the allocating branch instead of resizing
        // freed memory.
        Run_RuntimeRooms = nullptr;
        Run_RuntimeRoomCount = 0;
        return;
    }
    if (Run_RuntimeRooms == nullptr)
        Run_RuntimeRooms = static_cast<CRoom**>(MemoryManager::Alloc(
            sizeof(CRoom*) * size_t(count), "Files/Run/Run_GameSave_RunState_Stub", __LINE__, true));
    else
        MemoryManager::SetLength(&Run_RuntimeRooms, sizeof(CRoom*) * size_t(count),
                                 "Files/Run/Run_GameSave_RunState_Stub", __LINE__);
    Run_RuntimeRoomCount = count;
}

void View_ComputeWindowSize() {}

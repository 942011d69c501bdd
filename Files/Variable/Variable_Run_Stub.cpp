// Stand-ins for the run state and the room command until the run loop and the instance commands land;
// their owners delete the parts they provide.
#include "Files/Variable/Variable_Run_Stub.h"

#include "Files/Room/Room_Main.h"
#include "Win32/RuntimeErrorReporting.h"

#include <string>

int32_t g_RunRoomIndex = 0;
int32_t g_TransitionKind = 0;
int32_t g_Score = 0;
int32_t g_Lives = -1;
double g_Health = 100.0;
uint8_t g_ShowScore = 1;
uint8_t g_ShowLives = 0;
uint8_t g_ShowHealth = 0;
RefString* g_pCaptionScore = nullptr;
RefString* g_pCaptionLives = nullptr;
RefString* g_pCaptionHealth = nullptr;
uint8_t g_CaptionChanged = 0;
int32_t g_CursorSprite = -1;
int32_t g_Fps = 0;
int64_t g_DeltaTime = 0;
int32_t g_AsyncLoad = -1;

void Command_RoomGoto(int32_t room)
{
    RoomRequest = room;
    g_TransitionKind = 0;
    if (!Room_Exists(room))
    {
        Error_ShowAction(("Unexisting room number: " + std::to_string(room)).c_str(), true);
        RoomRequest = ROOM_REQUEST_ABORT;
    }
}

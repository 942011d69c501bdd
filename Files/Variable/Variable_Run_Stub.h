// Stand-ins for the run state of the run loop and the room command of the instance commands until they
// land: the values behind the room, score, caption, frame-rate and asynchronous variables.
#pragma once

#include "Files/Code/RValue.h"

#include <cstdint>

extern int32_t g_RunRoomIndex;
extern int32_t g_TransitionKind;
extern int32_t g_Score;
extern int32_t g_Lives;
extern double g_Health;
extern uint8_t g_ShowScore;
extern uint8_t g_ShowLives;
extern uint8_t g_ShowHealth;
extern RefString* g_pCaptionScore;
extern RefString* g_pCaptionLives;
extern RefString* g_pCaptionHealth;
extern uint8_t g_CaptionChanged;
extern int32_t g_CursorSprite;
extern int32_t g_Fps;
extern int64_t g_DeltaTime;
// The results map of the asynchronous event being dispatched, -1 at other times.
extern int32_t g_AsyncLoad;

// RoomRequest = room and transition_kind = 0; a room that does not exist is fatal and aborts.
void Command_RoomGoto(int32_t room);

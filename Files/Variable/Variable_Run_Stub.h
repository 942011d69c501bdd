// Stand-ins for the run state of the run loop until it lands: the values behind the score, caption,
// frame-rate and asynchronous variables.
#pragma once

#include "Files/Code/RValue.h"

#include <cstdint>

// Of the instance commands, whose header cannot be included beside the variable header.
extern int32_t g_RunRoomIndex;
extern int32_t g_TransitionKind;
void Command_RoomGoto(int32_t room);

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

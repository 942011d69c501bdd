// Stand-in for the run loop's run state and runtime room array until the run loop lands; its owner
// replaces this header with its own and deletes it.
#pragma once

#include "Files/Code/RValue.h"
#include "Files/Room/Room_Class.h"

#include <cstdint>

extern int32_t g_RunRoomIndex; // `room`
extern int32_t Run_GameId;
extern int32_t g_TransitionKind;
extern int32_t Run_Score;
extern int32_t Run_Lives;
extern double Run_Health;
extern uint8_t Run_ShowScore;
extern uint8_t Run_ShowLives;
extern uint8_t Run_ShowHealth;
extern uint8_t Run_CaptionChanged;
extern RefString* Run_CaptionScore; // null when there is none
extern RefString* Run_CaptionLives;
extern RefString* Run_CaptionHealth;
extern int32_t Run_CursorSprite;
extern int32_t Run_FrameCount;
extern uint8_t Run_AutomaticDraw;

// One slot per room index, each null or the runtime room of that index.
extern CRoom** Run_RuntimeRooms;
extern int32_t Run_RuntimeRoomCount;
// 0 destroys every runtime room and frees the array; otherwise resizes it, new slots empty.
void RuntimeRooms_SetLength(int32_t count);

// Sets the window size from the current room's views.
void View_ComputeWindowSize();

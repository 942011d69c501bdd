// Stand-ins for the run state until the run loop lands; its owner deletes the parts it provides.
#include "Files/Variable/Variable_Run_Stub.h"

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

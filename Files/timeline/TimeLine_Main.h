// The time-line table read from the TMLN chunk, the running of moments and the frame's time-line stage.
#pragma once

#include <cstdint>

class CInstance;
class CTimeLine;

constexpr int32_t EVENT_TIMELINE = 100000;

void TimeLine_Init();
// The TMLN chunk reader. A record or event entry that does not lie inside the container is reported as
// corrupt game data and its slot stays empty.
bool TimeLine_Load(uint8_t* data, uint32_t size, uint8_t* container);
bool TimeLine_Prepare();
void TimeLine_Free();

int32_t TimeLine_Count();
bool TimeLine_Exists(int32_t index);
// "<undefined>" for an index that holds no time line.
const char* TimeLine_GetName(int32_t index);
int32_t TimeLine_Find(const char* name);
CTimeLine* TimeLine_Data(int32_t index);

int32_t TimeLine_Add();
// Empties the slot; the indices of the other time lines do not change.
void TimeLine_Delete(int32_t index);

void TimeLine_PerformMoment(CInstance* self, CInstance* other, int32_t timeLine, int32_t moment);
void Event_DispatchTimeLines();

// The time-line built-ins of the resource group; Function_Resource_Init calls it.
void TimeLine_InitFunctions();

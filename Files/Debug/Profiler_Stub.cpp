// Stand-in for the profiler until it lands: never enabled.
#include "Files/Run/Run_Services.h"

void Profiler_BeginFrame() {}
void Profiler_EndFrame() {}
int64_t Profiler_LastOverhead()
{
    return 0;
}
bool Profiler_Enabled()
{
    return false;
}
void Profiler_Init(const char*, int32_t) {}

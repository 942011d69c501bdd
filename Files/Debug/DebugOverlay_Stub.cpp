// Stand-in for the debug overlay until it lands: its timers measure nothing.
#include "Files/Run/Run_Services.h"

void DebugOverlay_PushTimer(const char*, uint32_t) {}
void DebugOverlay_PopTimer() {}
int32_t DebugOverlay_GetFrameNumber()
{
    return 0;
}

#include "Files/Base/FrameServices.h"

FrameServiceRoutine g_FrameServices[FRAME_SERVICE_COUNT] = {};

void FrameService_Register(FrameService slot, FrameServiceRoutine routine)
{
    if (slot < 0 || slot >= FRAME_SERVICE_COUNT) return;
    g_FrameServices[slot] = routine;
}

FrameServiceRoutine FrameService_Get(FrameService slot)
{
    if (slot < 0 || slot >= FRAME_SERVICE_COUNT) return nullptr;
    return g_FrameServices[slot];
}

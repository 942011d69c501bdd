// Stand-ins for the graphics device layer's start-up and shut-down steps until that layer lands;
// its owner deletes this file.
#include "Win32/RunnerServices.h"

void Graphics_ResetCounters() {}

// Stand-ins for the run loop, rooms, instances, objects, paths, time lines and the profiler until they
// land; their owners delete the parts they provide.
#include "Files/Runtime/RunConfig.h"
#include "Win32/RunnerServices.h"

void Run_SetStartTime(int64_t secondsSince1970) {}

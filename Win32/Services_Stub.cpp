// Stand-ins for the platform services' start-up and shut-down steps until they land; their owner
// deletes this file.
#include "Win32/RunnerServices.h"

void Steam_Shutdown() {}
void Steam_ShutdownStub() {}
void Steam_RegisterFunctions() {}

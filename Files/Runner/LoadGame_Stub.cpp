// Stand-ins until their owners land: the run configuration flags that the loader sets and reads (process
// entry) and the link record pointer (compiled-code interface).
#include "Files/Code/Code_Compiled.h"
#include "Files/Runner/RunConfig_Stub.h"

bool g_SteamBuild = false;
bool g_InAWindow = false;
bool g_ShowErrors = true;
CompiledGameLink* g_pCompiledGameLink = nullptr;

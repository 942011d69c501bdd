// Stand-ins until their owners land: the run configuration flags that the loader sets and reads (process
// entry).
#include "Files/Runner/RunConfig_Stub.h"

bool g_SteamBuild = false;
bool g_InAWindow = false;
bool g_ShowErrors = true;

// Stand-in until its owner lands: the link record pointer (compiled-code interface).
#include "Files/Code/Code_Compiled.h"
#include "Files/Runner/RunConfig_Stub.h"

CompiledGameLink* g_pCompiledGameLink = nullptr;

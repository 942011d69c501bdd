// Stand-in until its owner lands: the link record pointer (compiled-code interface).
#include "Files/Code/Code_Compiled.h"
#include "Win32/RunConfig.h"

CompiledGameLink* g_pCompiledGameLink = nullptr;

// Stand-in for the memory log line until the runner console is available: prints to standard output.
#include "Platform/MemoryManager.h"

#include <cstdio>

void MemoryManager_LogUsage()
{
    const int32_t used = MemoryManager::BytesInUse();
    std::printf("Total memory used = %d(0x%08lx) bytes\n", used,
                static_cast<unsigned long>(static_cast<uint32_t>(used)));
    std::fflush(stdout);
}

// The out-of-memory handler of operator new and of the engine allocator.
#include "Win32/OutOfMemory.h"

#include "Files/Base/RunConfig.h"
#include "Host/Win32/MessageBox.h"
#include "Platform/MemoryManager.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace
{
// Leads failures of operator new and of the engine allocator to one function that reports them and
// ends the process. A new-handler receives no size, so failures of operator new are reported as 0
// bytes.
void OnNewFailure()
{
    Run_OutOfMemory(0);
}
} // namespace

void Run_InstallOutOfMemoryHandler()
{
    std::set_new_handler(OnNewFailure);
    MemoryManager::SetOutOfMemoryHandler(Run_OutOfMemory);
}

void Run_OutOfMemory(size_t requested)
{
    if (!g_HeadlessNoDialogs) MessageBoxUtf8("Out of Memory!", "Fatal Memory Error", MB_OK | MB_ICONERROR | MB_TOPMOST);
    std::printf("Out of Memory allocating %lld bytes\n", static_cast<long long>(requested));
    std::fflush(stdout);
    // Skips destructors and exit handlers, and need not flush stdio, hence the flush before it.
    std::_Exit(-1);
}

// Running out of memory is fatal: a message box (unless headless), a line and exit code -1.
#pragma once

#include <cstddef>

[[noreturn]] void Run_OutOfMemory(size_t requested);

// Installs the handler for operator new; engine allocations that fail call Run_OutOfMemory themselves.
void Run_InstallOutOfMemoryHandler();

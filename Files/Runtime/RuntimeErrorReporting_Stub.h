// What the error report reads of modules that have not landed yet, by the names those modules give them:
// the input clear and the debugger link. Each owner replaces its block with its own header and deletes its part
// of the stub.
#pragma once

#include <cstdint>

// Input: clears all keyboard and mouse state.
#include "Files/IO/IO_Main.h"

// Debugger link.
#include "Files/Debug/Debug_NetworkInterface.h"

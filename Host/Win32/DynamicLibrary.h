// Loading shared objects and finding their functions (LoadLibraryA, GetProcAddress and FreeLibrary on
// Windows), on dlopen and dlsym.
#pragma once

#include <cstdint>

using HMODULE = void*;

// A name ending in ".dll" that does not exist is tried again as the ".so" of the same name; a path that names
// no plain file (a FIFO, a folder) is refused without being opened. Null on failure; GetLastError then gives a
// nonzero code.
HMODULE LoadLibraryA(const char* path);
// Only a function the module itself exports is found: not one of a library it depends on, nor its data.
void* GetProcAddress(HMODULE module, const char* name);
bool FreeLibrary(HMODULE module);
uint32_t GetLastError();

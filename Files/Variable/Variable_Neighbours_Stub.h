// Stand-ins for the state and services of later subsystems that the built-in variables read: the
// temporary folder, the in-app purchase map and the overlay's rate.
#pragma once

#include "Files/Function/Function_Date.h"
#include "Files/Function/Utf8.h"

#include <cstdint>
#include <ctime>

// Files.
const char* TempFolder_GetPath();
// A new engine-memory text: the part before the last "\" or, without one, before the last "/"; empty when
// neither occurs.
char* File_ExtractPath(const char* path);

// The in-app purchase data map, -1 until the purchase layer stores one.
extern int32_t g_IapData;
// The debug overlay's frame rate of the last frame.
extern float g_FpsReal;

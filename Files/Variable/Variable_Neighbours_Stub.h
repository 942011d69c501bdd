// Stand-ins for the state and services of later subsystems that the built-in variables read: the
// temporary folder and the in-app purchase map.
#pragma once

#include "Files/Function/Function_Date.h"
#include "Files/Function/Utf8.h"

#include <cstdint>
#include <ctime>

// Files.
#include "Files/IO/FileSupport.h"

// The in-app purchase data map, -1 until the purchase layer stores one.
extern int32_t g_IapData;

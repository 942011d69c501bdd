// Extension packages: functions of external libraries that the game calls by name.
#pragma once

#include <cstdint>

// The index of the first extension function of that name across all packages, -1 when none.
int32_t Extension_FindFunction(const char* name);

// The fatal runtime error of native code: reports and, in a normal run, ends the process.
#pragma once

#include <cstdint>

constexpr int32_t ZVERROR_MESSAGE_SIZE = 1024;

// Returns to the caller during a watch evaluation and in a run started by a game change with an exit file;
// the caller then continues with the value its own message names.
void ZVError(const char* format, ...) __attribute__((format(printf, 1, 2)));

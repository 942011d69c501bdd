// The fatal runtime error of native code: reports and, in a normal run, ends the process.
#pragma once

void ZVError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Least form until the compiled-code interface lands: print and end the process with exit code 1.
#include "Files/Code/ZVError.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void ZVError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    std::exit(1);
}

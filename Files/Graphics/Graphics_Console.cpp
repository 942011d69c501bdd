// Until the runner's console objects exist, diagnostics of the device layer go to standard error.
#include "Files/Graphics/Graphics_Console.h"

#include <cstdarg>
#include <cstdio>

void Graphics_ConsoleOutput(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

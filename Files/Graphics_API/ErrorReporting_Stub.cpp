// Least stand-in for the runtime error routine until its implementation lands; weak, so the real one wins.
// Delete this file when Win32/RuntimeErrorReporting.h has its definitions.
#include "Win32/RuntimeErrorReporting.h"

#include "Platform/Console.h"

__attribute__((weak)) void Error_ShowAction(const char* message, bool fatal)
{
    DebugConsole.Output("%s%s\n", fatal ? "FATAL ERROR: " : "ERROR: ", message != nullptr ? message : "");
}

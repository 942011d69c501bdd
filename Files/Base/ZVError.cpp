// The fatal error of compiled code: silent during a watch evaluation, ends the game and returns in an
// exit-chain run, and otherwise reports with the call stack and ends the process with exit code 1.
#include "Files/Base/ZVError.h"

#include "Files/Base/RuntimeErrorReporting.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

bool g_WatchEvaluation = false;
bool g_WatchError = false;
char g_WatchErrorText[ZVERROR_MESSAGE_SIZE] = {};

void Code_NoteWatchError(const char* message)
{
    if (!g_WatchError) std::snprintf(g_WatchErrorText, sizeof g_WatchErrorText, "%s", message != nullptr ? message : "");
    g_WatchError = true;
}

void ZVError(const char* format, ...)
{
    // A longer message is cut at the buffer's end.
    char message[ZVERROR_MESSAGE_SIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    if (g_WatchEvaluation)
    {
        Code_NoteWatchError(message);
        return;
    }

    Error_ShowAction(message, true);
    if (g_ExitChain)
    {
        RoomRequest = ROOM_REQUEST_END_GAME;
        return;
    }
    if (g_ErrorReportHooks.BeforeFatalExit != nullptr) g_ErrorReportHooks.BeforeFatalExit();
    std::exit(1);
}

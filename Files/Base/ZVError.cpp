// The fatal error of compiled code: silent during a watch evaluation, ends the game and returns in an
// exit-chain run, and otherwise reports with the call stack and ends the process with exit code 1.
#include "Files/Base/ZVError.h"

#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Base/Utf8.h"

#include <cstdarg>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>

bool g_WatchEvaluation = false;
bool g_WatchError = false;
char g_WatchErrorText[ZVERROR_MESSAGE_SIZE] = {};

void Code_NoteWatchError(const char* message)
{
    if (!g_WatchError) std::snprintf(g_WatchErrorText, sizeof g_WatchErrorText, "%s", message != nullptr ? message : "");
    g_WatchError = true;
}

thread_local bool g_WatchCallsWithheld = false;

bool Code_CallWithheld()
{
    if (!g_WatchCallsWithheld) return false;
    Code_NoteWatchError("no function is called by a watch while a dialog holds the game");
    return true;
}

void ZVError(const char* format, ...)
{
    // A longer message is cut at the buffer's end, between two characters: the dialog and the debugger take
    // the report as UTF-8.
    char message[ZVERROR_MESSAGE_SIZE];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    if (written >= int(sizeof(message))) Utf8_TrimPartialCharacter(message);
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

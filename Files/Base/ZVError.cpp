// The fatal error of compiled code: silent during a watch evaluation, ends the game and returns in an
// exit-chain run, and otherwise reports with the call stack and ends the process with exit code 1.
#include "Files/Base/ZVError.h"

#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Code/Code_Main.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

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
    std::exit(1);
}

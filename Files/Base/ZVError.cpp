// The fatal error of compiled code: silent during a watch evaluation, ends the game and returns in an
// exit-chain run, and otherwise reports with the call stack and ends the process with exit code 1.
#include "Files/Base/ZVError.h"

#include "Files/Base/RuntimeErrorReporting.h"

#include <cstdarg>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>

bool g_WatchEvaluation = false;
bool g_WatchError = false;
char g_WatchErrorText[ZVERROR_MESSAGE_SIZE] = {};

namespace
{
// Drops a UTF-8 sequence that the cut left unfinished at the end of the text.
void TrimPartialCharacter(char* text)
{
    size_t length = std::strlen(text);
    size_t start = length;
    while (start > 0 && (static_cast<uint8_t>(text[start - 1]) & 0xC0) == 0x80)
        --start;
    if (start == 0) return;
    const uint8_t lead = static_cast<uint8_t>(text[start - 1]);
    const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length - (start - 1) < need) text[start - 1] = '\0';
}
} // namespace

void Code_NoteWatchError(const char* message)
{
    if (!g_WatchError) std::snprintf(g_WatchErrorText, sizeof g_WatchErrorText, "%s", message != nullptr ? message : "");
    g_WatchError = true;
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
    if (written >= int(sizeof(message))) TrimPartialCharacter(message);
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

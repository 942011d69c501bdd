// The one routine that reports runtime errors of the game: the report with the call stack, the debug-console
// line, the remembered last error, and the end of the game after a fatal error.
#pragma once

#include <cstdint>

struct RefString;

// Builds the full report around the message (null counts as empty) and hands it to Error_Show.
void Error_ShowAction(const char* message, bool fatal);
// Logs, remembers and, when fatal, ends the game with an already formatted report.
void Error_Show(const char* text, bool fatal);

// Set by a fatal error; while set, further errors are dropped.
extern bool g_ErrorAborting;
// error_occurred
extern bool g_ErrorOccurred;
// error_last; null until the first error
extern RefString* g_pLastErrorText;

// The frame loop's request word: -1 none, a room index, -100 end, -200 restart, -400 stop after a fatal
// error.
extern int32_t RoomRequest;
constexpr int32_t ROOM_REQUEST_NONE = -1;
constexpr int32_t ROOM_REQUEST_END_GAME = -100;
constexpr int32_t ROOM_REQUEST_RESTART = -200;
constexpr int32_t ROOM_REQUEST_ABORT = -400;
// This run was started by a game change that named an exit file: fatal errors end the game and return.
extern bool g_ExitChain;

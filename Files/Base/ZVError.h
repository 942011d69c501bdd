// The fatal runtime error of native code: reports and, in a normal run, ends the process.
#pragma once

#include <cstdint>

constexpr int32_t ZVERROR_MESSAGE_SIZE = 1024;

// Set while the debugger evaluates a watch expression: errors only set g_WatchError.
extern bool g_WatchEvaluation;
// An error was suppressed during a watch evaluation; cleared at the start of every code run.
extern bool g_WatchError;
// The message of the first error suppressed since g_WatchError was last clear, until a caller of the script
// takes it to report; empty when there is none.
extern char g_WatchErrorText[ZVERROR_MESSAGE_SIZE];
// A suppressed error: sets g_WatchError and keeps the message when it is the first.
void Code_NoteWatchError(const char* message);
// Set while a watch runs on the debugger link's worker, with the main thread held in a dialog: the watch calls
// no built-in or extension function, which are the main thread's (its device, window, input and dialogs); a
// call is a suppressed error instead.
extern thread_local bool g_WatchCallsWithheld;
// True, noting the suppressed error, when a built-in or extension call is withheld.
bool Code_CallWithheld();

// Returns to the caller during a watch evaluation and in a run started by a game change with an exit file;
// the caller then continues with the value its own message names.
void ZVError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The command line: tokens split on blanks outside double quotes, the argument list that parameter_count
// and parameter_string read, and the options that fill the run configuration.
#pragma once

#include <cstdint>

constexpr int32_t RUN_MAX_ARGUMENTS = 100;
constexpr int32_t RUN_TOKEN_BUFFER_SIZE = 4096;

// The token most recently read by Run_NextCommandLineToken (at most RUN_TOKEN_BUFFER_SIZE - 1 bytes).
extern char g_CommandLineToken[RUN_TOKEN_BUFFER_SIZE];

// Copies the token that starts at or after position into g_CommandLineToken, appends a copy to the
// argument list (while it holds fewer than RUN_MAX_ARGUMENTS) and returns the position after the token.
// A blank is a byte 1 to 32 outside double quotes; a double quote toggles quoting and is not copied.
// A longer token is cut to the buffer and reported on the runner console.
int32_t Run_NextCommandLineToken(int32_t position, const char* text);

// Resets the per-pass flags, empties the argument list and reads every option of the command line.
void Run_ParseCommandLine(const char* text);

// The same for a command already split into arguments: each is one token, whatever it contains.
void Run_ParseArguments(int32_t count, const char* const* arguments);

// The argument list: parameter_count and parameter_string (the empty text outside 0 to count - 1).
int32_t Run_GetArgumentCount();
const char* Run_GetArgument(int32_t index);

// True when the tokens of the last parse hold "-headless" (the crash-handler walk of every pass).
bool Run_CommandLineHasHeadless();

// The command of the next pass: the process's command line at first, a list of arguments after a game
// change (never text rebuilt from paths, so that a path cannot add options).
void Run_SetCurrentCommandLine(const char* text);
void Run_SetCurrentCommandArguments(int32_t count, const char* const* arguments);
void Run_ParseCurrentCommand();
// The current command shown as one line (arguments with blanks in double quotes), for the log.
void Run_FormatCurrentCommand(char* out, int32_t size);

// The process as the runner sees it on Windows: its command line, its module path, full paths and the
// environment, answered from the Linux process (argv, /proc/self/exe, the C environment).
#pragma once

#include <cstddef>
#include <cstdint>

// Keeps the process arguments so that GetCommandLineUtf8 can hand the runner one command line.
void Host_SetProcessArguments(int argc, const char* const* argv);

// Joins arguments into one command line that the runner's tokeniser splits back into exactly these
// arguments: each argument becomes one token, wrapped in double quotes when it holds a blank (bytes 1 to
// 32) or is empty. A double quote inside an argument cannot be expressed in that syntax and is dropped,
// so that no argument can split into several tokens. Returns the number of bytes the full line needs
// (without the terminating zero); writes at most size - 1 bytes and a terminating zero when size > 0.
size_t Host_JoinCommandLine(int argc, const char* const* argv, char* out, size_t size);

// The whole command line of the process, UTF-8, as GetCommandLineW gives it on Windows (the program
// first). Owned by the host layer; empty before Host_SetProcessArguments.
const char* GetCommandLineUtf8();

// Full path of the running executable (GetModuleFileNameW). Returns false when it cannot be read or
// does not fit; out always ends with a zero when size > 0.
bool GetModuleFileNameUtf8(char* out, size_t size);

// Absolute form of a path (GetFullPathNameW): relative paths are taken from the current directory and
// "." and ".." components are folded; symbolic links are not resolved. Returns false when the result
// does not fit or the current directory cannot be read.
bool GetFullPathNameUtf8(const char* path, char* out, size_t size);

// Value of an environment variable, or null when it is not set. The text belongs to the environment.
const char* GetEnvironmentVariableUtf8(const char* name);

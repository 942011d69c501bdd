// The process entry: the Windows-shaped WinMain with its restart loop, and the Linux main's way in.
#pragma once

#include "Files/Code/Code_Compiled.h"

// Runs passes of the restart loop until no game change asks for another; returns the exit code (0).
// The command line is the process's own (GetCommandLineUtf8), not the argument.
int WinMain(void* instance, void* previousInstance, const char* commandLine, int show);

// Called by an executable's main with its arguments and the fill function of its link record (the
// compiled game's, an empty one for the bare runner, a test's own): installs the out-of-memory handler,
// hands the arguments to the host and runs WinMain.
int Run_ProcessEntry(int argc, char** argv, CompiledGameLinkInit linkInit);

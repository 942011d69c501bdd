// Hands an address to the desktop's opener as a single argument, never through a shell.
#pragma once

// Starts "xdg-open" found on PATH with the address as its one argument and leaves it running on its own:
// its own session, no terminal, standard streams on /dev/null, no other descriptor of the runner, and no
// child of ours left to reap. Returns at once; true when the opener was started, false when there is none or
// it could not be executed.
bool Host_OpenUrl(const char* url);

// Hands an address to the desktop's opener as a single argument, never through a shell.
#pragma once

// Starts "xdg-open" found on PATH with the address as its one argument and waits for it to finish.
// True when it started and exited with status 0.
bool Host_OpenUrl(const char* url);

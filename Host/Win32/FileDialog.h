// The open-file dialog (GetOpenFileNameW): zenity's file chooser when zenity and a display are there,
// otherwise (and always in a headless run) cancelled.
#pragma once

#include <cstddef>

// Lets the user pick an existing file. Returns true and writes the chosen path when a file was chosen
// and its path fits in out (size includes the terminating zero); false when cancelled or unavailable.
bool GetOpenFileNameUtf8(const char* title, char* out, size_t size);

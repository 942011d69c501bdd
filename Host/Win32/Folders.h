// Known folders of the user: the application-data folder that holds the save area, and the temporary
// folder. On Linux both application-data folders are $XDG_DATA_HOME (default ~/.local/share).
#pragma once

#include <cstddef>

constexpr int CSIDL_APPDATA = 0x1a;
constexpr int CSIDL_LOCAL_APPDATA = 0x1c;

// SHGetFolderPathW for the two application-data folders: the folder without a trailing separator.
// Returns false when no home can be found or the path does not fit.
bool SHGetFolderPathUtf8(int csidl, char* out, size_t size);

// GetTempPathW: $TMPDIR when set and not empty, else "/tmp"; always ends with "/".
bool GetTempPathUtf8(char* out, size_t size);

// Directory listing, folder creation and moves for the runner's few direct file operations.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Names of the regular, visible files of a directory (FindFirstFile over "*.*" without read-only,
// hidden, system or directory entries). A Linux file is "hidden" when its name starts with "."; "read-only"
// when its owner may not write it. Order is unspecified.
std::vector<std::string> Host_ListPlainFiles(const char* directory);

// CreateDirectoryA: true when the folder was made or already exists as a folder.
bool CreateDirectoryUtf8(const char* path);

// MoveFileA without replacing: fails when the target exists (whatever kind of entry it is).
bool MoveFileNoReplaceUtf8(const char* from, const char* to);

// True when the path names an existing entry of any kind (lstat).
bool Host_PathExists(const char* path);

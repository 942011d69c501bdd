// Files that the game names for images and vector sprites: found where every file it names is, the save area
// first, then the game's folder (Files/Runtime/LoadSave.h). A full path inside the save area is taken as it is;
// names that lead outside both are refused. Files inside the save area are opened without following a link.
#pragma once

#include <cstddef>
#include <cstdint>

// The full path of the first place that holds the file; false when neither does.
bool AssetFile_Find(const char* name, char* out, size_t size);
// The whole file as new engine memory (freed by the caller), or null.
uint8_t* AssetFile_Read(const char* name, int32_t* size);
// The extension from the last "." of the last path part, or "" ("file.ZVS" gives ".ZVS").
const char* AssetFile_Extension(const char* name);

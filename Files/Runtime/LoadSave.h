// The save area and the bundle: every file name the game gives is mapped into one of them before it is
// touched; the save area is a sandbox that no game-supplied name can lead out of.
#pragma once

#include <cstdint>

// The size of the areas that mapped paths are written into.
constexpr int32_t LOADSAVE_PATH_SIZE = 2048;

struct AllowedPath
{
    AllowedPath* pNext;
    char* pPath;
    bool prefix;
};
// Files the user picked in an open dialog (read where they lie) and in a save dialog or workshop folders
// (written where they lie).
extern AllowedPath* BundleAllowList;
extern AllowedPath* SaveAllowList;

// A prefix entry matches a path that lies at or below it (it ends at a separator); a whole entry matches
// the path exactly.
bool AllowList_Contains(AllowedPath* list, const char* path);
bool AllowList_ContainsPrefix(AllowedPath* list, const char* path);
void AllowList_Add(AllowedPath** list, const char* path, bool prefix);
// Empties both lists (end of run and tests).
void AllowList_Clear();

// Full path inside the bundle (or an allowed file), else an empty text. Returns out.
char* LoadSave_BundleFileName(char* out, int32_t size, const char* name);
// Full path inside the save area (or an allowed file), else an empty text and the refusal logged.
char* LoadSave_SaveFileName(char* out, int32_t size, const char* name);

// The whole file in new engine memory of at least one byte, or null. Paths inside the save area, or beneath a
// folder the game was given, are opened without following a link as their last component.
void* LoadSave_ReadWholeFile(const char* path, int32_t* size);
bool LoadSave_CanOpenFile(const char* path);
// A regular file (not a link) at the path, whether it can be read or not: one that is there but unreadable is
// kept rather than replaced by a save of what could not be read.
bool LoadSave_RegularFileIsThere(const char* path);
void* LoadSave_ReadSaveFile(const char* name, int32_t* size);
void* LoadSave_ReadBundleFile(const char* name, int32_t* size);
bool LoadSave_SaveFileExists(const char* name);
bool LoadSave_BundleFileExists(const char* name);
// The read order of every reader: the save area first, then the bundle. Null when in neither.
void* LoadSave_ReadFile(const char* name, int32_t* size);
// Maps the name into the save area, creates its folders and replaces the file whole (never half written).
bool LoadSave_WriteFile(const char* name, const void* bytes, int32_t size);
bool LoadSave_DeleteFile(const char* name);
void LoadSave_Startup();
// True when a full path lies inside the save area (by its text).
bool LoadSave_IsInSaveArea(const char* path);
// For a mapped path used as a folder (written or read beneath): false when it lies in the save area but really
// leads out of it. The mapping looks at the folders above a name, not at the name itself, which may be a link
// planted there; a path outside the save area (one the game was given) is not judged here.
bool LoadSave_FolderStaysInSaveArea(const char* path);

// Mapping of game file names into the save area and the bundle, and the whole-file helpers on them.
#include "Files/Runtime/LoadSave.h"

#include "Files/Base/RValue.h"
#include "Files/Runtime/FileSupport.h"
#include "Files/Runtime/Paths.h"
#include "Host/Win32/Process.h"
#include "Host/Win32/SafeFile.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

AllowedPath* BundleAllowList = nullptr;
AllowedPath* SaveAllowList = nullptr;

namespace
{
const char* const kFile = "Files/IO/LoadSave";

// True when path is folder itself or lies below it; folder may or may not end with a separator.
bool IsWithin(const std::string& path, const std::string& folder)
{
    if (folder.empty()) return false;
    std::string base = folder;
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    if (path.compare(0, base.size(), base) != 0) return false;
    if (path.size() == base.size()) return true;
    return base == "/" || path[base.size()] == '/';
}

// The part of path after folder and the separator that follows it.
std::string After(const std::string& path, const std::string& folder)
{
    std::string base = folder;
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    size_t cut = base == "/" ? 1 : base.size();
    if (cut < path.size() && path[cut] == '/') ++cut;
    return cut < path.size() ? path.substr(cut) : std::string();
}

std::string WithSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

std::string CurrentDirectory()
{
    char area[LOADSAVE_PATH_SIZE * 2];
    if (!GetFullPathNameUtf8(".", area, sizeof area)) return std::string();
    return area;
}

// The absolute, folded form of a game-supplied name; false when it cannot name a file of ours.
bool FullPath(const char* name, std::string& out)
{
    if (name == nullptr) return false;
    std::string text = name;
    if (text.empty() || text.size() >= size_t(LOADSAVE_PATH_SIZE)) return false;
    for (char& c : text)
        if (c == '\\') c = '/';
    // A drive letter names a place of another system, never a file of the save area or the bundle.
    if (text.size() >= 2 && text[1] == ':' &&
        ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z')))
        return false;
    char area[LOADSAVE_PATH_SIZE * 2];
    if (!GetFullPathNameUtf8(text.c_str(), area, sizeof area))
    {
        // A current directory removed while the game runs cannot be read: a relative name is then taken from the
        // game's folder, which maps it to the same place in the save area and the bundle as before.
        const std::string game = Run_GetGameDirectory();
        if (text[0] == '/' || game.empty() || !GetFullPathNameUtf8((WithSlash(game) + text).c_str(), area, sizeof area))
            return false;
    }
    out = area;
    return true;
}

// Of the current and the working directory, the deeper one that holds path, or null. A file of the game's
// folder lands on the same name in the save area whether the game was started from that folder, from one
// above it or from anywhere else: the player's settings and saves do not depend on where it was started.
const std::string* DeepestOf(const std::string& path, const std::string& current, const std::string& working)
{
    const bool inCurrent = !current.empty() && IsWithin(path, current);
    const bool inWorking = !working.empty() && IsWithin(path, working);
    if (inCurrent && inWorking) return WithSlash(working).size() > WithSlash(current).size() ? &working : &current;
    if (inCurrent) return &current;
    return inWorking ? &working : nullptr;
}

char* Store(char* out, int32_t size, const std::string& path)
{
    if (out == nullptr || size <= 0) return out;
    if (path.size() >= size_t(size))
    {
        out[0] = 0;
        return out;
    }
    std::memcpy(out, path.c_str(), path.size() + 1);
    return out;
}

void* ToEngine(const std::vector<uint8_t>& bytes, int32_t* size)
{
    void* block = MemoryManager::Alloc(bytes.empty() ? 1 : bytes.size(), kFile, __LINE__, true);
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    if (size != nullptr) *size = int32_t(bytes.size());
    return block;
}

// A named pipe, socket or device where a file was expected is refused (reading it could wait for ever); the
// console says so. A folder is simply not a file and needs no word.
void ReportNotRegular(const char* path, bool notRegular)
{
    if (notRegular && !Host_IsDirectory(path))
        RunnerConsole.Output("Error! '%s' is not a regular file: not read\n", path);
}

bool Matches(const AllowedPath* entry, const char* path)
{
    if (entry->prefix) return IsWithin(path, entry->pPath);
    return std::strcmp(entry->pPath, path) == 0;
}

// A path the save list lets the game write where it lies: a file the player chose, or one beneath a folder the
// game was given, reached through folders that stay beneath it (a link planted among them does not lead the
// write elsewhere).
bool SaveAllowed(const char* path)
{
    for (AllowedPath* entry = SaveAllowList; entry != nullptr; entry = entry->pNext)
        if (Matches(entry, path) && (!entry->prefix || Host_FoldersStayWithin(path, entry->pPath))) return true;
    return false;
}

// Files whose last component is not followed when it is a link: those of the save area and those beneath a
// folder the game was given.
bool NoFollow(const char* path)
{
    return LoadSave_IsInSaveArea(path) || AllowList_ContainsPrefix(SaveAllowList, path);
}
} // namespace

bool AllowList_Contains(AllowedPath* list, const char* path)
{
    if (path == nullptr) return false;
    for (AllowedPath* entry = list; entry != nullptr; entry = entry->pNext)
        if (Matches(entry, path)) return true;
    return false;
}

bool AllowList_ContainsPrefix(AllowedPath* list, const char* path)
{
    if (path == nullptr) return false;
    for (AllowedPath* entry = list; entry != nullptr; entry = entry->pNext)
        if (entry->prefix && Matches(entry, path)) return true;
    return false;
}

void AllowList_Add(AllowedPath** list, const char* path, bool prefix)
{
    if (path == nullptr || path[0] == 0) return;
    auto* entry = static_cast<AllowedPath*>(MemoryManager::Alloc(sizeof(AllowedPath), kFile, __LINE__, true));
    entry->pPath = ZVStrDup(path);
    entry->prefix = prefix;
    entry->pNext = *list;
    *list = entry;
}

void AllowList_Clear()
{
    for (AllowedPath** list : {&BundleAllowList, &SaveAllowList})
    {
        while (AllowedPath* entry = *list)
        {
            *list = entry->pNext;
            MemoryManager::Free(entry->pPath);
            MemoryManager::Free(entry);
        }
    }
}

char* LoadSave_BundleFileName(char* out, int32_t size, const char* name)
{
    std::string full;
    if (out != nullptr && size > 0) out[0] = 0;
    if (!FullPath(name, full)) return out;
    const std::string current = CurrentDirectory();
    std::string game = Run_GetGameDirectory();
    if (game.empty()) game = WithSlash(current);
    const std::string working = WorkingDirectory_Get() != nullptr ? WorkingDirectory_Get() : "";
    if (!current.empty() && IsWithin(full, current))
    {
        if (IsWithin(full, game)) return Store(out, size, full);
        return Store(out, size, WithSlash(game) + After(full, current));
    }
    if (!working.empty() && IsWithin(full, working)) return Store(out, size, WithSlash(game) + After(full, working));
    if (AllowList_Contains(BundleAllowList, full.c_str())) return Store(out, size, full);
    return out;
}

char* LoadSave_SaveFileName(char* out, int32_t size, const char* name)
{
    if (out != nullptr && size > 0) out[0] = 0;
    std::string full;
    if (!FullPath(name, full))
    {
        if (name != nullptr) RunnerConsole.Output("Error! not allowing save with filename '%s'\n", name);
        return out;
    }
    const std::string saveArea = Run_GetSaveDirectory();
    const bool listed = SaveAllowed(full.c_str());
    const std::string current = CurrentDirectory();
    const std::string working = WorkingDirectory_Get() != nullptr ? WorkingDirectory_Get() : "";
    std::string result;
    bool inside = true;
    if (saveArea.empty())
        inside = false;
    else if (IsWithin(full, saveArea))
        result = full;
    else if (const std::string* base = DeepestOf(full, current, working))
        result = WithSlash(saveArea) + After(full, *base);
    else
        inside = false;

    if (!inside)
    {
        if (listed) return Store(out, size, full);
        RunnerConsole.Output("Error! not allowing save with filename '%s'\n", full.c_str());
        return out;
    }
    if (result.size() >= size_t(size) || !Host_FoldersStayWithin(result.c_str(), saveArea.c_str()))
    {
        RunnerConsole.Output("Error! not allowing save with filename '%s'\n", full.c_str());
        return out;
    }
    if (listed) RunnerConsole.Output("Warning! Save location - redirected to: '%s'\n", result.c_str());
    return Store(out, size, result);
}

bool LoadSave_IsInSaveArea(const char* path)
{
    const std::string saveArea = Run_GetSaveDirectory();
    return path != nullptr && !saveArea.empty() && IsWithin(path, saveArea);
}

bool LoadSave_FolderStaysInSaveArea(const char* path)
{
    return !LoadSave_IsInSaveArea(path) ||
           Host_FoldersStayWithin((std::string(path) + "/.").c_str(), Run_GetSaveDirectory());
}

void* LoadSave_ReadWholeFile(const char* path, int32_t* size)
{
    if (size != nullptr) *size = 0;
    std::vector<uint8_t> bytes;
    bool notRegular = false;
    if (!Host_ReadWholeFile(path, NoFollow(path), bytes, &notRegular))
    {
        ReportNotRegular(path, notRegular);
        return nullptr;
    }
    return ToEngine(bytes, size);
}

bool LoadSave_CanOpenFile(const char* path)
{
    bool notRegular = false;
    if (Host_CanOpenFile(path, NoFollow(path), &notRegular)) return true;
    ReportNotRegular(path, notRegular);
    return false;
}

void* LoadSave_ReadSaveFile(const char* name, int32_t* size)
{
    char path[LOADSAVE_PATH_SIZE];
    return LoadSave_ReadWholeFile(LoadSave_SaveFileName(path, sizeof path, name), size);
}

void* LoadSave_ReadBundleFile(const char* name, int32_t* size)
{
    char path[LOADSAVE_PATH_SIZE];
    return LoadSave_ReadWholeFile(LoadSave_BundleFileName(path, sizeof path, name), size);
}

bool LoadSave_RegularFileIsThere(const char* path)
{
    struct stat entry;
    return path[0] != 0 && lstat(path, &entry) == 0 && S_ISREG(entry.st_mode);
}

bool LoadSave_SaveFileExists(const char* name)
{
    char path[LOADSAVE_PATH_SIZE];
    return LoadSave_CanOpenFile(LoadSave_SaveFileName(path, sizeof path, name));
}

bool LoadSave_BundleFileExists(const char* name)
{
    char path[LOADSAVE_PATH_SIZE];
    return LoadSave_CanOpenFile(LoadSave_BundleFileName(path, sizeof path, name));
}

void* LoadSave_ReadFile(const char* name, int32_t* size)
{
    if (size != nullptr) *size = 0;
    if (LoadSave_SaveFileExists(name)) return LoadSave_ReadSaveFile(name, size);
    return LoadSave_ReadBundleFile(name, size);
}

bool LoadSave_WriteFile(const char* name, const void* bytes, int32_t size)
{
    if (size < 0 || (size > 0 && bytes == nullptr))
    {
        errno = EINVAL;
        return false;
    }
    char path[LOADSAVE_PATH_SIZE];
    if (LoadSave_SaveFileName(path, sizeof path, name)[0] == 0)
    {
        errno = EACCES;
        return false;
    }
    File_CreateDirectoryOf(path);
    return Host_WriteFileAtomic(path, bytes, size_t(size));
}

bool LoadSave_DeleteFile(const char* name)
{
    char path[LOADSAVE_PATH_SIZE];
    if (LoadSave_SaveFileName(path, sizeof path, name)[0] == 0) return false;
    return Host_DeleteFile(path);
}

void LoadSave_Startup() {}

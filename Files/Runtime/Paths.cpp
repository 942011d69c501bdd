// Executable, game and save folders over the host's process and folder queries.
#include "Files/Runtime/Paths.h"

#include "Files/Base/Gen8.h"
#include "Files/Base/RunConfig.h"
#include "Host/Win32/FileSystem.h"
#include "Host/Win32/Folders.h"
#include "Host/Win32/Process.h"
#include "Host/Win32/SafeFile.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
char* s_pWorkingDirectory = nullptr;

constexpr size_t kPathSize = 4096;

char* g_pExePath;
char* g_pGameDirectory;
char* g_pSaveDirectory;

char* EngineCopy(const char* text, int line)
{
    size_t length = std::strlen(text);
    char* copy = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, line, false));
    std::memcpy(copy, text, length + 1);
    return copy;
}
} // namespace

const char* Run_GetExePath()
{
    if (g_pExePath == nullptr)
    {
        char path[kPathSize];
        if (!GetModuleFileNameUtf8(path, sizeof path)) path[0] = 0;
        g_pExePath = EngineCopy(path, __LINE__);
    }
    return g_pExePath;
}

const char* Run_GetGameDirectory()
{
    if (g_pGameDirectory == nullptr)
    {
        std::string folder;
        if (g_pGameFile != nullptr)
        {
            std::string game = g_pGameFile;
            size_t cut = game.rfind('/');
            if (cut == std::string::npos) cut = game.rfind('\\');
            if (cut != std::string::npos) folder = game.substr(0, cut) + "/";
        }
        g_pGameDirectory = EngineCopy(folder.c_str(), __LINE__);
    }
    return g_pGameDirectory;
}

void Run_ResetGameDirectory()
{
    if (g_pGameDirectory != nullptr) MemoryManager::Free(g_pGameDirectory);
    g_pGameDirectory = nullptr;
}

bool Run_MakeSaveDirectory(const char* gameName, bool roaming, char* out, size_t size)
{
    if (size == 0) return false;
    out[0] = 0;
    // The name comes from the container: it must stay one folder inside the data folder.
    if (gameName == nullptr || gameName[0] == 0 || std::strcmp(gameName, ".") == 0 ||
        std::strcmp(gameName, "..") == 0 || std::strpbrk(gameName, "/\\") != nullptr)
        return false;
    char folder[kPathSize];
    if (!SHGetFolderPathUtf8(roaming ? CSIDL_APPDATA : CSIDL_LOCAL_APPDATA, folder, sizeof folder)) return false;
    // Folded as every name the game gives is folded ("//", "." and ".." gone): the save area's own path and the
    // paths mapped into it must read as lying inside it.
    char folded[kPathSize];
    if (!GetFullPathNameUtf8((std::string(folder) + "/" + gameName + "/").c_str(), folded, sizeof folded))
        return false;
    const size_t length = std::strlen(folded);
    if (length >= size) return false;
    std::memcpy(out, folded, length + 1);
    return true;
}

const char* Run_GetSaveDirectory()
{
    if (g_pSaveDirectory != nullptr) return g_pSaveDirectory;
    const char* gameName = g_GameHeader.pGameName;
    if (gameName == nullptr || gameName[0] == 0) return "";
    char folder[kPathSize];
    if (!Run_MakeSaveDirectory(gameName, (g_GameHeader.infoFlags & INFO_FLAG_ROAMING_SAVES) != 0, folder,
                               sizeof folder))
        folder[0] = 0;
    g_pSaveDirectory = EngineCopy(folder, __LINE__);
    RunnerConsole.Output("SavePrePend = %s\n", g_pSaveDirectory);
    return g_pSaveDirectory;
}

bool Run_PrepareSaveDirectory()
{
    const std::string folder = Run_GetSaveDirectory();
    if (folder.empty()) return false;
    // The data folder itself may not exist yet on a fresh account: every missing folder on the way is made.
    for (size_t at = folder.find('/', 1); at != std::string::npos; at = folder.find('/', at + 1))
        CreateDirectoryUtf8(folder.substr(0, at).c_str());
    // A folder named without its trailing separator (a game change names one) is made as well.
    if (folder.back() != '/') CreateDirectoryUtf8(folder.c_str());
    if (!Host_IsDirectory(folder.c_str()))
    {
        RunnerConsole.Output("Unable to create the save folder %s\n", folder.c_str());
        return false;
    }
    // A save cut short by a kill leaves its temporary beside the file it was to replace.
    Host_RemoveStaleTemporaries(folder.c_str());
    return true;
}

void Run_SetSaveDirectory(const char* folder)
{
    if (g_pSaveDirectory != nullptr) MemoryManager::Free(g_pSaveDirectory);
    // The empty text leaves the folder to be computed again once the game name is known.
    g_pSaveDirectory = folder != nullptr && folder[0] != 0 ? EngineCopy(folder, __LINE__) : nullptr;
}

char* Run_GetEnvUtf8(const char* name)
{
    const char* value = GetEnvironmentVariableUtf8(name);
    return value != nullptr ? EngineCopy(value, __LINE__) : nullptr;
}

char* Run_FindDataWinBesideExe()
{
    std::string path = Run_GetExePath();
    size_t cut = path.rfind('/');
    if (cut == std::string::npos) return nullptr;
    path = path.substr(0, cut + 1) + "data.win";
    if (!Host_CanOpenFile(path.c_str(), false)) return nullptr;
    return EngineCopy(path.c_str(), __LINE__);
}

void Run_MakeGameFileAbsolute()
{
    if (g_pGameFile == nullptr || g_pGameFile[0] == 0) return;
    char full[kPathSize];
    if (GetFullPathNameUtf8(g_pGameFile, full, sizeof full)) Run_SetText(&g_pGameFile, full);
}

void WorkingDirectory_Init()
{
    if (s_pWorkingDirectory != nullptr) return;
    const char* path = g_pGameFile != nullptr ? g_pGameFile : "";
    // The last "/"; only a path without one is cut at its last "\" (on this system a "\" may be part of a name).
    const char* cut = std::strrchr(path, '/');
    if (cut == nullptr) cut = std::strrchr(path, '\\');
    // Room for the separator and the terminator.
    const size_t length = cut != nullptr ? size_t(cut - path) : 0;
    s_pWorkingDirectory = static_cast<char*>(MemoryManager::Alloc(length + 2, __FILE__, __LINE__, true));
    if (cut == nullptr || cut == path) return;
    std::memcpy(s_pWorkingDirectory, path, length + 1);
    s_pWorkingDirectory[length + 1] = 0;
    RunnerConsole.Output("%s\n", std::string(73, '#').c_str());
    RunnerConsole.Output("####!!!!$$$$$$ pwd - %s\n", s_pWorkingDirectory);
    RunnerConsole.Output("%s\n", std::string(73, '#').c_str());
}

void WorkingDirectory_Free()
{
    MemoryManager::Free(s_pWorkingDirectory);
    s_pWorkingDirectory = nullptr;
}

const char* WorkingDirectory_Get()
{
    return s_pWorkingDirectory != nullptr ? s_pWorkingDirectory : "";
}

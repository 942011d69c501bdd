// Finding the game: the container embedded through the link record, else the game file ("-game" or the
// "data.win" beside the executable), else one chosen in the open-file dialog; with it "options.ini" and
// the debug-data file from the same folder.
#include "Files/Base/Container.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Code/Code_Compiled.h"
#include "Files/Runner/ChunkReaders.h"
#include "Files/Run/Run_Main.h"
#include "Files/Runner/LoadGame.h"
#include "Files/Runtime/IniFile.h"
#include "Files/Runtime/LoadSave.h"
#include "Files/Runtime/OptionsIni.h"
#include "Files/Runtime/Paths.h"
#include "Host/Win32/FileDialog.h"
#include "Host/Win32/MessageBox.h"
#include "Host/Win32/SafeFile.h"
#include "Platform/MemoryManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
char* s_pFirstGameFile = nullptr;
IniFile* s_pOptionsIni = nullptr;

// The whole file in new engine memory, or null when it cannot be read or exceeds what the container's
// 32-bit offsets can address. Only a regular file is opened: a named pipe or a device would hold the
// start-up for ever; notRegular, when given, tells that case.
uint8_t* ReadWholeFile(const char* path, uint32_t* size, bool* notRegular = nullptr)
{
    *size = 0;
    FILE* f = Host_OpenRegularFile(path, notRegular);
    if (f == nullptr) return nullptr;
    uint8_t* data = nullptr;
    long length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
    if (length > 0 && length <= 0x7FFFFFFFL && std::fseek(f, 0, SEEK_SET) == 0)
    {
        data = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<size_t>(length), __FILE__, __LINE__, false));
        if (data != nullptr && std::fread(data, 1, static_cast<size_t>(length), f) == static_cast<size_t>(length))
            *size = static_cast<uint32_t>(length);
        else if (data != nullptr)
        {
            MemoryManager::Free(data);
            data = nullptr;
        }
    }
    std::fclose(f);
    return data;
}

bool FileExists(const char* path)
{
    FILE* f = Host_OpenRegularFile(path);
    if (f == nullptr) return false;
    std::fclose(f);
    return true;
}

void ShowMessageBox(const char* text)
{
    MessageBoxUtf8(text, "", MB_OK | MB_TOPMOST);
}

// "options.ini" in the game file's folder; a path without a separator has none.
void LoadOptionsIni(const std::string& gameFile)
{
    size_t cut = gameFile.find_last_of('/');
    if (cut == std::string::npos) cut = gameFile.find_last_of('\\');
    if (cut == std::string::npos) return;
    const std::string path = gameFile.substr(0, cut) + "/options.ini";
    LoadGame_Log("Checking if INIFile %s Exists\n", path.c_str());
    if (!FileExists(path.c_str()))
    {
        LoadGame_Log("!!!!No INI File %s\n", path.c_str());
        return;
    }
    // The file belongs beside the game and is read from there. The save area, which readers try first, is not
    // known yet at this point of the start-up: trying it would only report a save refused.
    int32_t size = 0;
    void* bytes = LoadSave_ReadBundleFile(path.c_str(), &size);
    const std::string text(bytes != nullptr ? static_cast<const char*>(bytes) : "", bytes != nullptr ? size_t(size) : 0);
    MemoryManager::Free(bytes);
    delete s_pOptionsIni;
    s_pOptionsIni = IniFile::OpenFromString(text.c_str());
    if (g_LoadGameHooks.IO_ReadVirtualButtons) g_LoadGameHooks.IO_ReadVirtualButtons(s_pOptionsIni);
    OptionsIni_Load(s_pOptionsIni);
}

// The game file's name with ".zvdebug" in place of its extension; only a "." in the file's own name
// counts as one, so a dotted folder name is left alone.
void LoadDebugFile(const std::string& gameFile)
{
    const size_t slash = gameFile.find_last_of("/\\");
    const size_t dot = gameFile.find_last_of('.');
    const std::string path =
        (dot != std::string::npos && (slash == std::string::npos || dot > slash) ? gameFile.substr(0, dot) : gameFile) +
        ".zvdebug";
    uint32_t size = 0;
    uint8_t* data = ReadWholeFile(path.c_str(), &size);
    if (data == nullptr) return;
    LoadGame_SetDebugFile(data, size);
    if (!DebugFile_Load(data, size)) LoadGame_SetDebugFile(nullptr, 0);
}
} // namespace

char* GameFile_OpenDialog()
{
    char chosen[2048];
    if (!GetOpenFileNameUtf8("All Files (*.*)", chosen, sizeof chosen)) return nullptr;
    char* copy = nullptr;
    Run_SetText(&copy, chosen);
    return copy;
}

const char* LoadGame_FirstGameFile()
{
    return s_pFirstGameFile;
}

void LoadGame_ReportFailure()
{
    char text[1100];
    const char* reason = Container_FirstError();
    if (reason != nullptr)
        std::snprintf(text, sizeof text, "Failed to load the game\nCorrupt game data: %s", reason);
    else
        std::snprintf(text, sizeof text, "Failed to load the game");
    ShowMessageBox(text);
    LoadGame_EndWithoutGame();
}

void RunnerLoadGame()
{
    LoadGame_Log("RunnerLoadGame: %s\n", g_pGameFile ? g_pGameFile : "");
    if (g_pCompiledGameLink == nullptr)
    {
        g_pCompiledGameLink =
            static_cast<CompiledGameLink*>(MemoryManager::Alloc(sizeof(CompiledGameLink), __FILE__, __LINE__, true));
        std::memset(g_pCompiledGameLink, 0, sizeof *g_pCompiledGameLink);
        if (g_pCompiledGameLinkInit != nullptr) g_pCompiledGameLinkInit(g_pCompiledGameLink);
    }
    CompiledGameLink* link = g_pCompiledGameLink;
    g_LoadGame.codeCount = link->codeCount > 0 ? static_cast<uint32_t>(link->codeCount) : 0;

    const bool embedded = link->pContainer != nullptr;
    if (embedded)
        Run_SetText(&g_pGameFile, Run_GetExePath());
    else
    {
        if (g_pGameFile == nullptr || g_pGameFile[0] == 0)
        {
            char* chosen = GameFile_OpenDialog();
            if (chosen == nullptr)
            {
                // Nothing chosen (or no dialog): the same clear report as a missing file.
                LoadGame_SetContainer(nullptr, 0, false);
                ShowMessageBox("Unable to find game!!: ");
                LoadGame_EndWithoutGame();
                return;
            }
            Run_SetText(&g_pGameFile, chosen);
            MemoryManager::Free(chosen);
        }
        LoadGame_Log("RunnerLoadGame() - %s\n", g_pGameFile);
    }
    if (g_LoadGameHooks.WorkingDirectory_Init) g_LoadGameHooks.WorkingDirectory_Init();

    const std::string gameFile = g_pGameFile;
    LoadOptionsIni(gameFile);
    LoadDebugFile(gameFile);

    LoadGame_Log("Reading File %s\n", gameFile.c_str());
    bool notRegular = false;
    if (embedded)
        LoadGame_SetContainer(link->pContainer, link->containerSize, false);
    else
    {
        uint32_t size = 0;
        uint8_t* data = ReadWholeFile(gameFile.c_str(), &size, &notRegular);
        if (data != nullptr)
        {
            LoadGame_Log("Loaded File %s(%d)\n", gameFile.c_str(), static_cast<int32_t>(size));
            LoadGame_SetContainer(data, size, true);
        }
        else
        {
            LoadGame_Log("FAILED to load File %s\n", gameFile.c_str());
            LoadGame_SetContainer(nullptr, 0, false);
        }
    }

    if (LoadGame_Container() == nullptr)
    {
        char text[4200];
        if (notRegular && !Host_IsDirectory(gameFile.c_str()))
            std::snprintf(text, sizeof text, "Unable to find game!!: %s is not a regular file", gameFile.c_str());
        else
            std::snprintf(text, sizeof text, "Unable to find game!!: %s", gameFile.c_str());
        ShowMessageBox(text);
        LoadGame_EndWithoutGame();
        return;
    }
    if (s_pFirstGameFile == nullptr) Run_SetText(&s_pFirstGameFile, gameFile.c_str());
}

void LoadGame_FreeOptionsIni()
{
    delete s_pOptionsIni;
    s_pOptionsIni = nullptr;
}

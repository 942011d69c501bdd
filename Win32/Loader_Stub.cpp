// Stand-in for the game-data loader until it lands: finds no container but the file named by the game
// file, and reports a missing one as the loader does. Its owner deletes this file.
#include "Files/Runner/LoadGame.h"
#include "Host/Win32/FileDialog.h"
#include "Host/Win32/MessageBox.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Win32/RunConfig.h"
#include "Win32/RunnerServices.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

void RunnerLoadGame()
{
    RunnerConsole.Output("RunnerLoadGame: %s\n", g_pGameFile ? g_pGameFile : "");
    char chosen[2048];
    if ((g_pGameFile == nullptr || g_pGameFile[0] == 0) && GetOpenFileNameUtf8("Open", chosen, sizeof chosen))
        Run_SetText(&g_pGameFile, chosen);
    const char* path = g_pGameFile ? g_pGameFile : "";
    RunnerConsole.Output("Reading File %s\n", path);
    std::vector<uint8_t> bytes;
    if (FILE* file = path[0] ? std::fopen(path, "rb") : nullptr)
    {
        int c;
        while ((c = std::fgetc(file)) != EOF)
            bytes.push_back(static_cast<uint8_t>(c));
        std::fclose(file);
    }
    if (bytes.empty())
    {
        char text[4200];
        std::snprintf(text, sizeof text, "Unable to find game!!: %s", path);
        MessageBoxUtf8(text, "", MB_OK | MB_TOPMOST);
        std::exit(1);
    }
    auto* data = static_cast<uint8_t*>(MemoryManager::Alloc(bytes.size(), "Win32/Loader_Stub", __LINE__, false));
    std::memcpy(data, bytes.data(), bytes.size());
    LoadGame_SetContainer(data, static_cast<uint32_t>(bytes.size()), true);
}

bool PrepareGameSteps()
{
    return false;
}
bool Runner_InitGraphics()
{
    return true;
}

// Stand-in for the game-data loader until it lands: finds no container but the file named by the game
// file, and reports a missing one as the loader does. Its owner deletes this file.
#include "Host/Win32/FileDialog.h"
#include "Host/Win32/MessageBox.h"
#include "Platform/Console.h"
#include "Win32/RunConfig.h"
#include "Win32/RunnerServices.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
std::vector<uint8_t> g_Container;
}

void RunnerLoadGame()
{
    RunnerConsole.Output("RunnerLoadGame: %s\n", g_pGameFile ? g_pGameFile : "");
    char chosen[2048];
    if ((g_pGameFile == nullptr || g_pGameFile[0] == 0) && GetOpenFileNameUtf8("Open", chosen, sizeof chosen))
        Run_SetText(&g_pGameFile, chosen);
    const char* path = g_pGameFile ? g_pGameFile : "";
    RunnerConsole.Output("Reading File %s\n", path);
    g_Container.clear();
    if (FILE* file = path[0] ? std::fopen(path, "rb") : nullptr)
    {
        int c;
        while ((c = std::fgetc(file)) != EOF)
            g_Container.push_back(static_cast<uint8_t>(c));
        std::fclose(file);
    }
    if (g_Container.empty())
    {
        char text[4200];
        std::snprintf(text, sizeof text, "Unable to find game!!: %s", path);
        MessageBoxUtf8(text, "", MB_OK | MB_TOPMOST);
        std::exit(1);
    }
}

void LoadGameHeaders(uint8_t* container, uint32_t size) {}
bool LoadGameData()
{
    return false;
}
bool PrepareGameSteps()
{
    return false;
}
bool Runner_InitGraphics()
{
    return true;
}
void RunnerUnloadGame() {}
uint8_t* Runner_GetContainer()
{
    return g_Container.data();
}
uint32_t Runner_GetContainerSize()
{
    return static_cast<uint32_t>(g_Container.size());
}
int32_t Runner_GetWindowWidth()
{
    return 640;
}
int32_t Runner_GetWindowHeight()
{
    return 480;
}
const char* Runner_GetGameName()
{
    return "";
}
void Runner_ResetGameName() {}
uint32_t Runner_GetInfoFlags()
{
    return 0;
}

// Graphics start-up with the container's display options, and the preparation steps of a loaded game.
#include "Files/Base/Container.h"
#include "Files/Base/Gen8.h"
#include "Files/Base/Options.h"
#include "Files/Runner/ChunkReaders.h"
#include "Files/Runner/LoadGame.h"
#include "Host/Win32/MessageBox.h"

namespace
{
// Brings up the display from the container's options, then prepares the loaded game's modules in a
// fixed order. Both functions reach the modules through the hook table g_LoadGameHooks, where a
// null entry is skipped and counts as success. Runner_InitGraphics sets the mode, makes the device
// and then fills the textures. PrepareGameSteps walks a table of steps and handles sound after it.
// A failure returns false at once, and steps already done are not undone here.
struct PrepareStep
{
    const char* log;
    // Names a slot of the hook table, not a function, so the constant table holds no hook
    // addresses and the slot is read when the step runs.
    bool (*LoadGameHooks::*step)();
    const char* failure;
};

constexpr PrepareStep PREPARE_STEPS[] = {
    {"Extension_Prepare() \n", &LoadGameHooks::Extension_Prepare, "Failed to prepare extension packages."},
    {"Code_Constant_Prepare() \n", &LoadGameHooks::Code_Constant_Prepare, "Failed to define the constants."},
    {"Script_Prepare() \n", &LoadGameHooks::Script_Prepare, "Failed to compile the scripts."},
    {"TimeLine_Prepare() \n", &LoadGameHooks::TimeLine_Prepare, "Failed to compile the actions in the time lines."},
    {"Object_Prepare() \n", &LoadGameHooks::Object_Prepare, "Failed to compile the actions in the objects."},
    {"Room_Prepare() \n", &LoadGameHooks::Room_Prepare, "Failed to compile the actions in the objects."},
};

// The display-mode codes of the options chunk; -1 keeps the current setting. Display_SetAll fills only the
// values above 0, so an unchanged frequency or depth must not be passed as 255.
void DisplayMode(int32_t* width, int32_t* height, int32_t* frequency, int32_t* depth)
{
    // Widths and heights pair up by index: resolution 4 reads entry 3 of both, giving 1024 by 768.
    static const int32_t widths[] = {320, 640, 800, 1024, 1280, 1600};
    static const int32_t heights[] = {240, 480, 600, 768, 1024, 1200};
    static const int32_t rates[] = {60, 70, 85, 100, 120};
    const GameOptions& o = g_Options;
    *width = o.resolution >= 1 && o.resolution <= 6 ? widths[o.resolution - 1] : -1;
    *height = o.resolution >= 1 && o.resolution <= 6 ? heights[o.resolution - 1] : -1;
    *frequency = o.frequency >= 1 && o.frequency <= 5 ? rates[o.frequency - 1] : -1;
    *depth = o.colourDepth == 1 ? 16 : o.colourDepth == 2 ? 32 : -1;
}
} // namespace

bool Runner_InitGraphics()
{
    const LoadGameHooks& h = g_LoadGameHooks;
    if (g_Options.changeDisplayMode && h.Display_SetAll)
    {
        int32_t width, height, frequency, depth;
        DisplayMode(&width, &height, &frequency, &depth);
        h.Display_SetAll(width, height, frequency, depth);
    }
    LoadGame_Log("GR_D3D_Init()\n");
    if (h.Graphics_Init &&
        !h.Graphics_Init(g_GameHeader.windowWidth, g_GameHeader.windowHeight, g_GameHeader.infoFlags))
        return false;
    LoadGame_Log("Background_InitTextures()\n");
    // The texture hooks run after the device hook has succeeded; their outcome is not checked.
    if (h.Background_InitTextures) h.Background_InitTextures();
    LoadGame_Log("Sprite_InitTextures()\n");
    if (h.Sprite_InitTextures) h.Sprite_InitTextures();
    LoadGame_Log("Font_InitTextures()\n");
    if (h.Font_InitTextures) h.Font_InitTextures();
    if (h.Display_PreInit) h.Display_PreInit();
    return true;
}

bool PrepareGameSteps()
{
    const LoadGameHooks& h = g_LoadGameHooks;
    for (const PrepareStep& s : PREPARE_STEPS)
    {
        LoadGame_Log("%s", s.log);
        // The log line is written before this lookup, so it appears even when the slot is null and
        // nothing runs.
        bool (*step)() = h.*(s.step);
        if (step && !step())
        {
            MessageBoxUtf8(s.failure, "", MB_OK | MB_TOPMOST);
            return false;
        }
    }
    LoadGame_Log("Sound_Prepare() \n");
    // Comes before Sound_Prepare, and runs only when the whole table has succeeded.
    if (h.Sound_CreateHardware) h.Sound_CreateHardware();
    if (h.Sound_Prepare && !h.Sound_Prepare())
    {
        MessageBoxUtf8("Failed to prepare the sounds.", "", MB_OK | MB_TOPMOST);
        return false;
    }
    if (h.Audio_Prepare) h.Audio_Prepare();
    LoadGame_Log("InitGraphics() \n");
    LoadGame_Log("Finished PrepareGame() \n");
    return true;
}

// The container's options chunk (OPTN) in its two layouts, and the game's constants listed in it.
#pragma once

#include <cstdint>

struct GameOptions
{
    bool fullScreen;
    bool option1;
    bool audioEngine; // the OpenAL audio engine reads SOND, AUDO and AGRP
    bool option3;
    bool showCursor;
    int32_t valueA;
    bool option5, option6;
    int32_t windowColour;
    bool changeDisplayMode;
    int32_t colourDepth; // 1 = 16 bits, 2 = 32 bits
    int32_t resolution;  // 1 = 320x240 ... 6 = 1600x1200
    int32_t frequency;   // 1 = 60 ... 5 = 120 Hz
    bool option8;
    int32_t valueB;
    bool altEnterSwitch;
    bool option10, option11, option12, option13, option14;
    int32_t valueC;
    bool pauseWhenInactive;
    bool option16;
    const uint8_t* pPicture; // inside the container, or null
    bool option17;
    int32_t valueD;
    bool option18;
    bool option20;
    bool errorsAreFatal;
    bool missingVariablesFail;
    bool option23;
    bool option24, option25;

    int32_t constantCount;
    char** ppConstantNames; // engine memory, grown to the count
    char** ppConstantValues;
};
extern GameOptions g_Options;

// Set by the constants "VersionMajor" and "VersionMinor"; the debug overlay's menu shows them.
extern int32_t g_GameVersionMajor;
extern int32_t g_GameVersionMinor;

void Options_SetDefaults();
// False when a layout-2 chunk is not of version 2 or the chunk does not hold what it lists. Once the fields
// are read, setWindowColour (when given) gets the window colour, before the constants are read.
bool Options_Load(uint8_t* data, uint32_t size, void (*setWindowColour)(int32_t colour));
int32_t Options_GetConstantCount();
// Frees the constants' copies.
void Options_FreeConstants();

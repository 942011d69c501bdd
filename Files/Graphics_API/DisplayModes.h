// The display adapters and their 16- and 32-bit modes, the search for the mode that best fits the game,
// the current screen size, depth and rate, display-mode changes, the cursor in screen pixels and the
// message box used while the device is being made.
#pragma once

#include "Host/D3D9/D3D9.h"

#include <cstdint>

struct DisplayModeEntry
{
    uint16_t width;
    uint16_t height;
    uint8_t bitsPerPixel;
    uint8_t refreshRate;
    uint16_t modeNumber;
    int32_t adapterOrdinal;
};

constexpr uint32_t ADAPTER_PORTRAIT = 0x1;
constexpr uint32_t ADAPTER_NOT_MASTER = 0x2;

struct DisplayAdapter
{
    uint32_t flags;
    int32_t groupSize;
    int32_t modeCount;
    D3DCAPS9 caps;
    char description[512];
    char deviceName[512];
    WCHAR deviceNameWide[512];
    DisplayModeEntry* modes;
    int32_t x, y, width, height, bitsPerPixel, refreshRate;
    HMONITOR monitor;
    int32_t ordinal;
    // Until the group is linked the master field holds the master's ordinal.
    DisplayAdapter* master;
    intptr_t masterOrdinal;
    DisplayAdapter* nextInGroup;
};

extern DisplayAdapter* g_pAdapters;
extern int32_t g_AdapterCount;

void Display_EnumerateModes();
void Display_FreeModes();
// Over the first adapter's modes; null when it lists none.
const DisplayModeEntry* Display_FindBestMode(int32_t width, int32_t height);
// The same search over any list (the adapter table's first list in the runner).
const DisplayModeEntry* Display_FindBestModeIn(const DisplayModeEntry* modes, int32_t count, int32_t width,
                                               int32_t height);
int32_t Display_GetWidth();
int32_t Display_GetHeight();
int32_t Display_GetFrequency();
int32_t Display_GetColourDepth();
bool Display_TestAll(int32_t width, int32_t height, int32_t frequency, int32_t depth);
bool Display_SetAll(int32_t width, int32_t height, int32_t frequency, int32_t depth);
bool Display_SetSize(int32_t width, int32_t height);
bool Display_SetFrequency(int32_t frequency);
bool Display_SetColourDepth(int32_t depth);
int32_t Display_MouseGetX();
int32_t Display_MouseGetY();
void Display_MouseSet(int32_t x, int32_t y);
int32_t Display_ShowMessage(const char* text);
void Display_ReportFPS();

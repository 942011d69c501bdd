// Display adapters, modes and the display helpers.
#include "Files/Graphics_API/DisplayModes.h"

#include "Files/Base/Utf8.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/MainWindow.h"
#include "Host/Window/Window.h"
#include "Platform/MemoryManager.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

// Builds a table of display adapters and their 16 and 32 bit modes from Direct3D and the Windows
// display settings, picks a mode for a wanted size, and reads or changes the desktop's settings
// and the mouse position. Display_EnumerateModes fills the table that Display_FindBestMode reads,
// so before the first enumeration no mode is found. Freeing or enumerating again invalidates
// pointers into the old table, including a mode returned earlier. The functions that test or
// change settings go through ChangeSettings and leave the table as it is.
DisplayAdapter* g_pAdapters;
int32_t g_AdapterCount;

namespace
{
// A value of 0 or less leaves its field flag unset, so the request does not name that setting;
// callers pass -1 for this. Any result but plain success gives false, including the one that asks
// for a restart.
bool ChangeSettings(int32_t width, int32_t height, int32_t frequency, int32_t depth, DWORD flags)
{
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    if (width > 0)
    {
        mode.dmPelsWidth = static_cast<DWORD>(width);
        mode.dmFields |= DM_PELSWIDTH;
    }
    if (height > 0)
    {
        mode.dmPelsHeight = static_cast<DWORD>(height);
        mode.dmFields |= DM_PELSHEIGHT;
    }
    if (frequency > 0)
    {
        mode.dmDisplayFrequency = static_cast<DWORD>(frequency);
        mode.dmFields |= DM_DISPLAYFREQUENCY;
    }
    if (depth > 0)
    {
        mode.dmBitsPerPel = static_cast<DWORD>(depth);
        mode.dmFields |= DM_BITSPERPEL;
    }
    return ChangeDisplaySettingsW(&mode, flags) == DISP_CHANGE_SUCCESSFUL;
}
} // namespace

void Display_FreeModes()
{
    // The mode lists go first, because the pointers to them are held in the adapter table.
    for (int32_t i = 0; i < g_AdapterCount; ++i)
        MemoryManager::Free(g_pAdapters[i].modes);
    MemoryManager::Free(g_pAdapters);
    g_pAdapters = nullptr;
    g_AdapterCount = 0;
}

void Display_EnumerateModes()
{
    // The old table is dropped before the checks, so without Direct3D or adapters the result is an
    // empty table and not a stale one.
    Display_FreeModes();
    if (!g_pD3D) return;
    UINT count = g_pD3D->GetAdapterCount();
    if (count == 0) return;
    g_pAdapters =
        static_cast<DisplayAdapter*>(MemoryManager::Alloc(sizeof(DisplayAdapter) * count, __FILE__, __LINE__, true));
    int32_t found = 0;
    for (UINT ordinal = 0; ordinal < count; ++ordinal)
    {
        // A skipped adapter does not advance found, so the next one reuses its entry, which is why
        // the entry is cleared each time. If ordinal 1 of 0, 1 and 2 is skipped, ordinal 2 lands
        // at index 1; index and ordinal are not interchangeable.
        DisplayAdapter& a = g_pAdapters[found];
        std::memset(&a, 0, sizeof a);
        if (FAILED(g_pD3D->GetDeviceCaps(ordinal, D3DDEVTYPE_HAL, &a.caps)) || a.caps.DeviceType != D3DDEVTYPE_HAL)
            continue;
        D3DADAPTER_IDENTIFIER9 id{};
        g_pD3D->GetAdapterIdentifier(ordinal, 0, &id);
        std::snprintf(a.description, sizeof a.description, "%s", id.Description);
        std::snprintf(a.deviceName, sizeof a.deviceName, "%s", id.DeviceName);
        std::u16string wide = Utf8_ToUtf16(a.deviceName);
        // The entry was zeroed, so a name cut at 511 units still has a zero after it.
        for (size_t i = 0; i < wide.size() && i < 511; ++i)
            a.deviceNameWide[i] = wide[i];
        a.groupSize = static_cast<int32_t>(a.caps.NumberOfAdaptersInGroup);
        a.ordinal = static_cast<int32_t>(ordinal);

        DEVMODEW current{};
        current.dmSize = sizeof current;
        if (EnumDisplaySettingsExW(a.deviceNameWide, ENUM_CURRENT_SETTINGS, &current, 0))
        {
            a.x = current.dmPosition.x;
            a.y = current.dmPosition.y;
            a.width = static_cast<int32_t>(current.dmPelsWidth);
            a.height = static_cast<int32_t>(current.dmPelsHeight);
            a.bitsPerPixel = static_cast<int32_t>(current.dmBitsPerPel);
            a.refreshRate = static_cast<int32_t>(current.dmDisplayFrequency);
        }
        else
        {
            a.x = a.y = 0;
            a.width = 640;
            a.height = 480;
            a.bitsPerPixel = 8;
            a.refreshRate = 60;
        }
        a.monitor = g_pD3D->GetAdapterMonitor(ordinal);

        // The modes are listed twice: this pass counts the 16 and 32 bit ones to size the array,
        // the next fills it.
        int32_t modes = 0;
        DEVMODEW mode{};
        mode.dmSize = sizeof mode;
        for (DWORD n = 0; EnumDisplaySettingsExW(a.deviceNameWide, n, &mode, 0); ++n)
            if (mode.dmBitsPerPel == 16 || mode.dmBitsPerPel == 32) ++modes;
        a.modeCount = modes;
        if (modes > 0)
        {
            a.modes = static_cast<DisplayModeEntry*>(
                MemoryManager::Alloc(sizeof(DisplayModeEntry) * static_cast<size_t>(modes), __FILE__, __LINE__, true));
            int32_t filled = 0;
            // The test on filled keeps the writes inside the array if Windows lists more modes
            // than it did during the count.
            for (DWORD n = 0; filled < modes && EnumDisplaySettingsExW(a.deviceNameWide, n, &mode, 0); ++n)
            {
                if (mode.dmBitsPerPel != 16 && mode.dmBitsPerPel != 32) continue;
                // n also counts the modes passed over, so it is the mode's number in the Windows
                // list and not its position in this array.
                a.modes[filled++] = {static_cast<uint16_t>(mode.dmPelsWidth),
                                     static_cast<uint16_t>(mode.dmPelsHeight),
                                     static_cast<uint8_t>(mode.dmBitsPerPel),
                                     static_cast<uint8_t>(mode.dmDisplayFrequency),
                                     static_cast<uint16_t>(n),
                                     static_cast<int32_t>(ordinal)};
            }
        }
        if (a.width < a.height) a.flags |= ADAPTER_PORTRAIT;
        // Direct3D reports a group size of 0 for an adapter that is not the master of its group.
        if (a.groupSize == 0)
        {
            a.flags |= ADAPTER_NOT_MASTER;
            a.masterOrdinal = static_cast<intptr_t>(a.caps.MasterAdapterOrdinal);
        }
        ++found;
    }
    g_AdapterCount = found;
    // Linking waits until the table is complete, since a master may stand after its members. It is
    // looked up by ordinal because skipped adapters shift the indices.
    for (int32_t i = 0; i < g_AdapterCount; ++i)
    {
        DisplayAdapter& a = g_pAdapters[i];
        if (!(a.flags & ADAPTER_NOT_MASTER)) continue;
        for (int32_t j = 0; j < g_AdapterCount; ++j)
        {
            DisplayAdapter& m = g_pAdapters[j];
            if (j == i || m.ordinal != a.masterOrdinal) continue;
            a.master = &m;
            // Each member is inserted directly behind its master, so members found in the order 1,
            // 2 are chained as master, 2, 1.
            a.nextInGroup = m.nextInGroup;
            m.nextInGroup = &a;
        }
    }
}

const DisplayModeEntry* Display_FindBestModeIn(const DisplayModeEntry* modes, int32_t count, int32_t width,
                                               int32_t height)
{
    if (!modes || count <= 0) return nullptr;
    const DisplayModeEntry* best = nullptr;
    int32_t bestDx = 999999999, bestDy = 999999999;
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t dy = modes[i].height - height, dx = modes[i].width - width;
        // A mode must cover the wanted size and be closer than the best in both directions. For
        // 1000 x 700, 1280 x 720 replaces 1920 x 1080, but 1024 x 1080 does not then replace 1280
        // x 720. Among modes of equal size the first stays.
        if (dx >= 0 && dy >= 0 && dy < bestDy && dx < bestDx)
        {
            best = &modes[i];
            bestDx = dx;
            bestDy = dy;
        }
    }
    if (best) return best;
    // Reached when no mode covers the wanted size. Modes are then compared by relative area: for
    // 2000 x 1000 a mode of 1600 x 1000 is 0.2 away. An area of 0, as from 5000 x 0, would divide
    // by zero, so all modes tie instead.
    double area = static_cast<double>(width) * height;
    double bestDistance = 99999999.0;
    for (int32_t i = 0; i < count; ++i)
    {
        const DisplayModeEntry& m = modes[i];
        double distance = area > 0 ? std::fabs(1.0 - static_cast<double>(m.width) * m.height / area) : 0.0;
        if (distance < bestDistance)
        {
            best = &m;
            bestDistance = distance;
        }
        else if (best && distance == bestDistance)
        {
            // On a tie 32 bits beat 16, and between two 32 bit modes the rate nearer 60 wins: 75
            // beats 85.
            if (m.bitsPerPixel == 32 && best->bitsPerPixel != 32)
                best = &m;
            else if (m.bitsPerPixel == 32 && best->bitsPerPixel == 32 &&
                     std::abs(m.refreshRate - 60) < std::abs(best->refreshRate - 60))
                best = &m;
        }
    }
    return best;
}

const DisplayModeEntry* Display_FindBestMode(int32_t width, int32_t height)
{
    if (g_AdapterCount <= 0) return nullptr;
    // Index 0 is the first adapter that was accepted, which need not have ordinal 0.
    return Display_FindBestModeIn(g_pAdapters[0].modes, g_pAdapters[0].modeCount, width, height);
}

int32_t Display_GetWidth()
{
    return GetSystemMetrics(SM_CXSCREEN);
}
int32_t Display_GetHeight()
{
    return GetSystemMetrics(SM_CYSCREEN);
}

int32_t Display_GetFrequency()
{
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    // The null name stands for the current display; -1 tells the caller that its settings could
    // not be read.
    return EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode) ? static_cast<int32_t>(mode.dmDisplayFrequency)
                                                                       : -1;
}

int32_t Display_GetColourDepth()
{
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    return EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode) ? static_cast<int32_t>(mode.dmBitsPerPel) : -1;
}

bool Display_TestAll(int32_t width, int32_t height, int32_t frequency, int32_t depth)
{
    // CDS_TEST asks whether the mode would be accepted without switching to it.
    return ChangeSettings(width, height, frequency, depth, CDS_TEST);
}

bool Display_SetAll(int32_t width, int32_t height, int32_t frequency, int32_t depth)
{
    // Without flags the change takes effect at once and is not stored in the registry.
    return ChangeSettings(width, height, frequency, depth, 0);
}

bool Display_SetSize(int32_t width, int32_t height)
{
    return ChangeSettings(width, height, -1, -1, 0);
}
bool Display_SetFrequency(int32_t frequency)
{
    return ChangeSettings(-1, -1, frequency, -1, 0);
}
bool Display_SetColourDepth(int32_t depth)
{
    return ChangeSettings(-1, -1, -1, depth, 0);
}

int32_t Display_MouseGetX()
{
    // The point starts zeroed, so a failed query gives 0. The position is in screen coordinates,
    // not relative to the game window.
    POINT p{};
    GetCursorPos(&p);
    return p.x;
}

int32_t Display_MouseGetY()
{
    POINT p{};
    GetCursorPos(&p);
    return p.y;
}

void Display_MouseSet(int32_t x, int32_t y)
{
    // Without focus the call does nothing, so the game does not move the pointer while another
    // program is in use.
    if (g_HasFocus) SetCursorPos(x, y);
}

int32_t Display_ShowMessage(const char* text)
{
    std::u16string body = Utf8_ToUtf16(text);
    std::u16string caption = Utf8_ToUtf16(Window_GetCaption());
    // The box has no owner, so the main window is not disabled while it is open. The call returns
    // once the box is closed.
    return MessageBoxW(nullptr, body.c_str(), caption.c_str(), MB_ICONINFORMATION);
}

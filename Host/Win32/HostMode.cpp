// The headless switch of the host layer and the display test.
#include "Host/Win32/HostMode.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace
{
// Atomic, so one thread may set it while another reads it without a lock.
std::atomic<bool> g_Headless{false};

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset.
    return value && value[0];
}
} // namespace

void Host_SetHeadless(bool headless)
{
    g_Headless = headless;
}
bool Host_IsHeadless()
{
    return g_Headless;
}

bool Host_HasDisplay()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // Tested first: with SDL_VIDEODRIVER=dummy the answer is false even when DISPLAY is :0.
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return false;
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

/*
 * Answers questions about the machine from the environment, uname, the interface list and SDL,
 * asking afresh on each call and caching nothing. The locale parsers take the name as an argument,
 * so a caller can pass them what Host_LocaleName returned, and both leave the copying to one
 * checked helper. Failure comes back as a value: an empty string, false, -1 or 96 dpi.
 */
#include "Host/System/SystemQueries.h"

#include <SDL.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/utsname.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

const char* Host_LocaleName()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') return value;
    }
    return "";
}

namespace
{
bool CopyPart(const char* begin, size_t length, char* out, size_t size)
{
    // The length must stay below size to leave room for the terminator: "de" needs three bytes. On
    // false, out is untouched.
    if (length == 0 || length >= size) return false;
    for (size_t i = 0; i < length; ++i)
        if (!std::isalpha(static_cast<unsigned char>(begin[i]))) return false;
    std::memcpy(out, begin, length);
    out[length] = '\0';
    return true;
}
} // namespace

bool Host_LocaleLanguage(const char* locale, char* out, size_t size)
{
    if (locale == nullptr) return false;
    return CopyPart(locale, std::strcspn(locale, "_.@"), out, size);
}

bool Host_LocaleTerritory(const char* locale, char* out, size_t size)
{
    if (locale == nullptr) return false;
    const char* underscore = std::strchr(locale, '_');
    if (underscore == nullptr) return false;
    const char* start = underscore + 1;
    return CopyPart(start, std::strcspn(start, ".@"), out, size);
}

double Host_ParseVersion(const char* release)
{
    if (release == nullptr || !std::isdigit(static_cast<unsigned char>(release[0]))) return -1;
    char* end = nullptr;
    const long major = std::strtol(release, &end, 10);
    // A digit must follow the dot, since strtol would skip blanks or accept a sign.
    if (*end != '.' || !std::isdigit(static_cast<unsigned char>(end[1]))) return -1;
    const long minor = std::strtol(end + 1, nullptr, 10);
    // A minor above 65535 would carry into the major part. "6.8.0" gives 6 * 65536 + 8 = 393224.
    if (major < 0 || major > 32767 || minor < 0 || minor > 65535) return -1;
    return double(major) * 65536.0 + double(minor);
}

double Host_KernelVersion()
{
    utsname name{};
    if (uname(&name) != 0) return -1;
    return Host_ParseVersion(name.release);
}

bool Host_NetworkConnected()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool connected = false;
    for (const ifaddrs* entry = list; entry != nullptr && !connected; entry = entry->ifa_next)
    {
        if (entry->ifa_addr == nullptr) continue;
        const unsigned flags = entry->ifa_flags;
        if ((flags & IFF_UP) == 0 || (flags & IFF_RUNNING) == 0 || (flags & IFF_LOOPBACK) != 0) continue;
        const int family = entry->ifa_addr->sa_family;
        // Entries of other families, such as link-layer ones, do not count; the first IPv4 or IPv6
        // one ends the loop.
        connected = family == AF_INET || family == AF_INET6;
    }
    freeifaddrs(list);
    return connected;
}

namespace
{
double DisplayDpi(bool horizontal)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetNumVideoDisplays() < 1) return 96;
    float dpiX = 0, dpiY = 0;
    if (SDL_GetDisplayDPI(0, nullptr, &dpiX, &dpiY) != 0) return 96;
    const float dpi = horizontal ? dpiX : dpiY;
    // A density of zero or less falls back too, so the result is always positive.
    return dpi > 0 ? double(dpi) : 96;
}
} // namespace

double Host_DisplayDpiX()
{
    return DisplayDpi(true);
}

double Host_DisplayDpiY()
{
    return DisplayDpi(false);
}

// Checked access to the loaded game-data container.
#include "Files/Runner/Container.h"

#include "Files/Runner/LoadGame.h"

#include <cstdarg>
#include <cstdio>

// Turns stored offsets and pointers into checked access to the one container in g_Container, and
// remembers the first error. The checks answer null, false or -1 without reporting; callers such
// as CheckStrings raise Container_Error themselves. Both load passes clear the error first and
// stop walking once Container_HasError answers true.
ContainerView g_Container;

namespace
{
bool s_ContainerError = false;
char s_FirstError[1024];
} // namespace

uint8_t* Container_At(uint32_t offset, uint32_t length)
{
    if (offset == 0 || g_Container.base == nullptr) return nullptr;
    // Summed in 64 bits, so offset 0xFFFFFFFF with length 2 cannot wrap to 1 and pass. In 100
    // bytes, 4 bytes fit at offset 96 but not at 97.
    if (static_cast<uint64_t>(offset) + length > g_Container.size) return nullptr;
    return g_Container.base + offset;
}

bool Container_Holds(const void* p, uint64_t length)
{
    if (g_Container.base == nullptr || p == nullptr) return false;
    const uint8_t* b = static_cast<const uint8_t*>(p);
    if (b < g_Container.base || b > g_Container.base + g_Container.size) return false;
    return static_cast<uint64_t>(b - g_Container.base) + length <= g_Container.size;
}

const char* Container_Text(uint32_t offset)
{
    uint8_t* p = Container_At(offset, 1);
    if (p == nullptr) return nullptr;
    const size_t left = g_Container.size - offset;
    if (std::memchr(p, 0, left) == nullptr) return nullptr;
    return reinterpret_cast<const char*>(p);
}

int32_t Container_ListCount(const uint8_t* data, uint64_t available)
{
    if (data == nullptr || available < 4) return -1;
    const uint32_t count = Container_ReadU32(data);
    // With 12 bytes available a count of 2 fits (4 + 8) and 3 does not; the first bound keeps the
    // cast from going negative.
    if (count > 0x3FFFFFFFu || 4 + 4ull * count > available) return -1;
    return static_cast<int32_t>(count);
}

void Container_Error(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Later errors are still logged, but only the first is kept as the reason.
    if (!s_ContainerError) std::snprintf(s_FirstError, sizeof s_FirstError, "%s", text);
    s_ContainerError = true;
    LoadGame_Log("Corrupt game data: %s\n", text);
}

bool Container_HasError()
{
    return s_ContainerError;
}

void Container_ClearError()
{
    s_ContainerError = false;
    s_FirstError[0] = 0;
}

const char* Container_FirstError()
{
    return s_ContainerError ? s_FirstError : nullptr;
}

// Checked access to the loaded game-data container.
#include "Files/Base/Container.h"

#include "Platform/Console.h"

#include <cstdarg>
#include <cstdio>

ContainerView g_Container;
LoadGameState g_LoadGame;
DebugData g_DebugData;

namespace
{
bool s_ContainerError = false;
char s_FirstError[1024];

// The last zero byte of a container as it was last searched (-1 for none), with the container searched.
struct LastZero
{
    const uint8_t* base = nullptr;
    uint32_t size = 0;
    int64_t at = -1;
};
thread_local LastZero s_LastZero;
} // namespace

uint8_t* Container_At(uint32_t offset, uint32_t length)
{
    if (offset == 0 || g_Container.base == nullptr) return nullptr;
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
    // A zero byte at or after the offset ends the text inside the container. Readers look up texts that many
    // records name, and a search for the end of a long one each time would cost minutes: the container's last zero
    // byte, found once, answers for every text that starts before it. It is looked at again each time, so a
    // container changed or replaced since is searched anew, and a text past it is searched as before.
    LastZero& last = s_LastZero;
    if (last.base != g_Container.base || last.size != g_Container.size ||
        (last.at >= 0 && g_Container.base[last.at] != 0))
    {
        const void* zero = memrchr(g_Container.base, 0, g_Container.size);
        last = {g_Container.base, g_Container.size,
                zero != nullptr ? static_cast<const uint8_t*>(zero) - g_Container.base : -1};
    }
    if (last.at >= int64_t(offset)) return reinterpret_cast<const char*>(p);
    const size_t left = g_Container.size - offset;
    if (std::memchr(p, 0, left) == nullptr) return nullptr;
    return reinterpret_cast<const char*>(p);
}

int32_t Container_ListCount(const uint8_t* data, uint64_t available)
{
    if (data == nullptr || available < 4) return -1;
    const uint32_t count = Container_ReadU32(data);
    if (count > 0x3FFFFFFFu || 4 + 4ull * count > available) return -1;
    return static_cast<int32_t>(count);
}

namespace
{
constexpr uint64_t ALLOWANCE_FACTOR = 4;
constexpr uint64_t ALLOWANCE_FLOOR = 1u << 20;
} // namespace

ContainerAllowance::ContainerAllowance(uint64_t bytes) : m_Left(ALLOWANCE_FACTOR * bytes + ALLOWANCE_FLOOR) {}

bool ContainerAllowance::Take(uint64_t units)
{
    if (units > m_Left) return false;
    m_Left -= units;
    return true;
}

bool ContainerAllowance::Charge(uint64_t units, const char* what)
{
    if (Take(units)) return true;
    m_Left = 0;
    Container_Error("%s describe far more than the container holds: its records are shared over and over, or its "
                    "numbers ask for more than its bytes describe",
                    what);
    return false;
}

std::string Container_Escaped(const char* text)
{
    std::string out;
    const auto* p = reinterpret_cast<const uint8_t*>(text != nullptr ? text : "");
    while (*p != 0)
    {
        // The length of a well-formed UTF-8 sequence starting here, 0 when it is not one.
        size_t length = 0;
        if (*p >= 0x20 && *p < 0x7F)
            length = 1;
        else if (*p >= 0xC2 && *p <= 0xF4)
        {
            const size_t want = *p < 0xE0 ? 2 : *p < 0xF0 ? 3 : 4;
            size_t i = 1;
            while (i < want && (p[i] & 0xC0) == 0x80)
                ++i;
            const uint32_t second = p[1];
            const bool overlong = (*p == 0xE0 && second < 0xA0) || (*p == 0xF0 && second < 0x90);
            const bool beyond = (*p == 0xF4 && second >= 0x90) || (*p == 0xED && second >= 0xA0);
            if (i == want && !overlong && !beyond) length = want;
        }
        if (length == 0)
        {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", *p);
            out += escaped;
            ++p;
            continue;
        }
        out.append(reinterpret_cast<const char*>(p), length);
        p += length;
    }
    return out;
}

void LoadGame_Log(const char* format, ...)
{
    char text[CONSOLE_BUFFER_SIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    RunnerConsole.Output("%s", text);
}

void Container_Error(const char* format, ...)
{
    char raw[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(raw, sizeof raw, format, args);
    va_end(args);
    const std::string text = Container_Escaped(raw);
    if (!s_ContainerError) std::snprintf(s_FirstError, sizeof s_FirstError, "%s", text.c_str());
    s_ContainerError = true;
    LoadGame_Log("Corrupt game data: %s\n", text.c_str());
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

const char* LoadGame_String(int32_t index, int32_t* length)
{
    if (index < 0 || index >= g_LoadGame.stringCount || g_LoadGame.pStringList == nullptr) return nullptr;
    const uint8_t* head = g_Container.base + Container_ReadU32(g_LoadGame.pStringList + 4 * index);
    if (length != nullptr) *length = Container_ReadI32(head);
    return reinterpret_cast<const char*>(head + 4);
}

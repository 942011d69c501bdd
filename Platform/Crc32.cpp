// Table-driven CRC-32, one lookup per byte.
#include "Platform/Crc32.h"

#include <array>

namespace
{
constexpr std::array<uint32_t, 256> BuildTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t crc = i;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        table[i] = crc;
    }
    return table;
}

// Built at compile time, so a hash taken before start-up already sees the full table.
constexpr std::array<uint32_t, 256> g_CrcTable = BuildTable();
} // namespace

// Start-up keeps this step in its order; the table itself needs no work at run time.
void Crc32_InitTable() {}

uint32_t Crc32_String(const char* text)
{
    uint32_t crc = 0xFFFFFFFFu;
    if (text == nullptr) return crc;
    for (auto* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
        crc = (crc >> 8) ^ g_CrcTable[(crc ^ *p) & 0xFF];
    return crc;
}

uint32_t Crc32_Bytes(const void* bytes, size_t length)
{
    uint32_t crc = 0xFFFFFFFFu;
    if (bytes == nullptr) return crc;
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < length; ++i)
        crc = (crc >> 8) ^ g_CrcTable[(crc ^ p[i]) & 0xFF];
    return crc;
}

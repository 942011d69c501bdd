// Table-driven CRC-32, eight bytes a step (eight tables) and one lookup per byte for the rest.
#include "Platform/Crc32.h"

#include <array>
#include <bit>
#include <cstring>

namespace
{
using Table = std::array<uint32_t, 256>;

// Table k advances a byte followed by k zero bytes, so that eight lookups together advance eight bytes.
constexpr std::array<Table, 8> BuildTables()
{
    std::array<Table, 8> tables{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t crc = i;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        tables[0][i] = crc;
    }
    for (size_t k = 1; k < 8; ++k)
        for (uint32_t i = 0; i < 256; ++i)
            tables[k][i] = (tables[k - 1][i] >> 8) ^ tables[0][tables[k - 1][i] & 0xFF];
    return tables;
}

// Built at compile time, so a hash taken before start-up already sees the full tables.
constexpr std::array<Table, 8> g_CrcTables = BuildTables();

uint32_t Word(const unsigned char* p)
{
    uint32_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}
} // namespace

// Start-up keeps this step in its order; the table itself needs no work at run time.
void Crc32_InitTable() {}

uint32_t Crc32_String(const char* text)
{
    if (text == nullptr) return 0xFFFFFFFFu;
    return Crc32_Bytes(text, std::strlen(text));
}

uint32_t Crc32_Bytes(const void* bytes, size_t length)
{
    uint32_t crc = 0xFFFFFFFFu;
    if (bytes == nullptr) return crc;
    const auto* p = static_cast<const unsigned char*>(bytes);
    const auto& t = g_CrcTables;
    if constexpr (std::endian::native == std::endian::little)
    {
        for (; length >= 8; length -= 8, p += 8)
        {
            const uint32_t one = Word(p) ^ crc;
            const uint32_t two = Word(p + 4);
            crc = t[7][one & 0xFF] ^ t[6][(one >> 8) & 0xFF] ^ t[5][(one >> 16) & 0xFF] ^ t[4][one >> 24] ^
                  t[3][two & 0xFF] ^ t[2][(two >> 8) & 0xFF] ^ t[1][(two >> 16) & 0xFF] ^ t[0][two >> 24];
        }
    }
    for (; length > 0; --length, ++p)
        crc = (crc >> 8) ^ t[0][(crc ^ *p) & 0xFF];
    return crc;
}

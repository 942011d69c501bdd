// CRC-32 without final inversion: known texts, byte ranges, and agreement with zlib's standard form.
#include "Platform/Crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <vector>

TEST(Crc32, KnownTextsGiveTheComplementOfTheStandardCrc)
{
    Crc32_InitTable();
    struct Case
    {
        const char* text;
        uint32_t crc;
    };
    // Each value is the usual CRC-32 with all its bits flipped: "123456789" has 0xCBF43926, which
    // becomes 0x340BC6D9. The empty text leaves the starting value of all ones, and so does null
    // below.
    const Case cases[] = {
        {"abc", 0xCADBBE3Du},
        {"", 0xFFFFFFFFu},
        {"123456789", 0x340BC6D9u},
        {"The quick brown fox jumps over the lazy dog", 0xBEB05CC6u},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Crc32_String(c.text), c.crc) << '"' << c.text << '"';
        EXPECT_EQ(Crc32_Bytes(c.text, std::strlen(c.text)), c.crc) << '"' << c.text << '"';
    }
    EXPECT_EQ(Crc32_String(nullptr), 0xFFFFFFFFu);
}

TEST(Crc32, StringStopsAtTheTerminatorWhileBytesHashZeros)
{
    const char data[] = {'a', 'b', 'c', '\0', 'd'};
    EXPECT_EQ(Crc32_String(data), 0xCADBBE3Du);
    // The byte form takes all five bytes, including the zero and the "d" behind it.
    EXPECT_NE(Crc32_Bytes(data, sizeof data), 0xCADBBE3Du);
}

TEST(Crc32, MatchesZlibOnEveryByteValue)
{
    // The longest range, 1031 - 3 = 1028 bytes, still ends inside the data when it starts at 3.
    std::vector<unsigned char> data(1031);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 7 + (i >> 8));
    // Lengths around the eight-byte steps, from an even and an odd start.
    for (size_t start : {size_t(0), size_t(3)})
        for (size_t length : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(9), size_t(16), size_t(255),
                              data.size() - 3})
        {
            // zlib inverts its result at the end, so the complement takes that step back before
            // the comparison.
            const uint32_t standard = uint32_t(crc32(0, data.data() + start, uInt(length)));
            EXPECT_EQ(Crc32_Bytes(data.data() + start, length), ~standard) << "start " << start << " length " << length;
        }
}

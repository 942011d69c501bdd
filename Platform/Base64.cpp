// Base64 encoding and a decoder that stops quietly at the first character it does not know.
#include "Platform/Base64.h"

#include <array>

namespace
{
// Converts between bytes and text in groups of 24 bits, three bytes against four characters. The
// encoder indexes the alphabet directly, while the decoder looks characters up in an inverse table
// built from it at compile time, so the two directions cannot disagree.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> BuildDecodeTable()
{
    std::array<int8_t, 256> table{};
    // Bytes outside the alphabet keep -1, "=" among them, which is how padding ends decoding.
    table.fill(-1);
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = int8_t(i);
    return table;
}

constexpr std::array<int8_t, 256> g_Decode = BuildDecodeTable();
} // namespace

void Base64_Encode(const void* bytes, int32_t length, char* out)
{
    const auto* in = static_cast<const unsigned char*>(bytes);
    int32_t i = 0;
    for (; i + 3 <= length; i += 3)
    {
        const uint32_t group = uint32_t(in[i]) << 16 | uint32_t(in[i + 1]) << 8 | in[i + 2];
        *out++ = kAlphabet[group >> 18];
        *out++ = kAlphabet[(group >> 12) & 63];
        *out++ = kAlphabet[(group >> 6) & 63];
        *out++ = kAlphabet[group & 63];
    }
    const int32_t rest = length - i;
    if (rest > 0)
    {
        // Missing bytes count as zero bits: a lone 0x4D gives the group 0x4D0000 and the text
        // "TQ==".
        const uint32_t group = uint32_t(in[i]) << 16 | (rest == 2 ? uint32_t(in[i + 1]) << 8 : 0u);
        *out++ = kAlphabet[group >> 18];
        *out++ = kAlphabet[(group >> 12) & 63];
        *out++ = rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
        *out++ = '=';
    }
    *out = '\0';
}

int32_t Base64_Decode(const char* text, int32_t size, void* out, bool terminate)
{
    auto* dest = static_cast<unsigned char*>(out);
    // The last byte of the buffer is held back even when terminate is false; a size of 1 or less
    // stores nothing.
    const int32_t limit = size > 0 ? size - 1 : 0;
    int32_t written = 0;
    if (text == nullptr) text = "";

    uint32_t group = 0;
    int32_t sextets = 0;
    auto emit = [&](uint32_t byte)
    {
        if (written < limit) dest[written++] = static_cast<unsigned char>(byte);
    };
    for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
    {
        const int8_t value = g_Decode[*p];
        if (value < 0) break;
        group = group << 6 | uint32_t(value);
        if (++sextets == 4)
        {
            emit(group >> 16);
            emit((group >> 8) & 0xFF);
            emit(group & 0xFF);
            group = 0;
            sextets = 0;
        }
    }
    // Two sextets carry one byte and 4 spare bits: "TQ" gives 0x4D0, and the shift leaves 0x4D.
    // Three carry two bytes and 2 spare bits. A single one is dropped, since 6 bits make no byte.
    if (sextets == 2)
        emit(group >> 4);
    else if (sextets == 3)
    {
        emit(group >> 10);
        emit((group >> 2) & 0xFF);
    }
    if (terminate && written < limit) dest[written] = 0;
    return written;
}

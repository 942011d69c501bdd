// Text helpers used where outside text (dialog results, extension names) enters the runner.
#include "Platform/TextUtil.h"

#include "Platform/MemoryManager.h"

#include <cstdint>
#include <cstring>

namespace
{
// Reads one code point and advances; an unpaired surrogate reads as U+FFFD.
uint32_t NextCodePoint(const char16_t*& p)
{
    const uint32_t unit = *p++;
    // The callers stop at the terminator, so unit is not 0 and *p is at worst the terminator,
    // which fails the range test. The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    if (unit >= 0xD800 && unit <= 0xDBFF && *p >= 0xDC00 && *p <= 0xDFFF)
        return 0x10000 + ((unit - 0xD800) << 10) + (uint32_t(*p++) - 0xDC00);
    if (unit >= 0xD800 && unit <= 0xDFFF) return 0xFFFD;
    return unit;
}

// The limits must match the branches of Encode, because WideToNarrow sizes its block with this and
// then writes without a bounds check.
size_t EncodedLength(uint32_t c)
{
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// Returns the position after the last byte and writes no terminator. U+20AC takes the three-byte
// branch and becomes E2 82 AC.
char* Encode(char* out, uint32_t c)
{
    if (c < 0x80)
        *out++ = char(c);
    else if (c < 0x800)
    {
        *out++ = char(0xC0 | (c >> 6));
        *out++ = char(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        *out++ = char(0xE0 | (c >> 12));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    }
    else
    {
        *out++ = char(0xF0 | (c >> 18));
        *out++ = char(0x80 | ((c >> 12) & 0x3F));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    }
    return out;
}

bool IsTrimmed(char c)
{
    // The cast gives the same answer where plain char is unsigned: byte 0xC3 reads as -61 and
    // counts as trimmed.
    return static_cast<signed char>(c) <= 32;
}
} // namespace

// Walks the text twice, first to measure and then to encode, so one exact allocation is enough.
// The caller owns the result and releases it with MemoryManager::Free.
char* WideToNarrow(const char16_t* text)
{
    if (text == nullptr) return nullptr;
    size_t length = 0;
    for (const char16_t* p = text; *p != 0;)
        length += EncodedLength(NextCodePoint(p));
    auto* narrow = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, false));
    char* out = narrow;
    for (const char16_t* p = text; *p != 0;)
        out = Encode(out, NextCodePoint(p));
    *out = '\0';
    return narrow;
}

void TrimCopy(char** variable, const char* text)
{
    // The text may be the variable's own (trimming in place): copy it before the old text is released.
    char* old = *variable;
    *variable = nullptr;
    if (text == nullptr)
    {
        MemoryManager::Free(old);
        return;
    }
    const char* begin = text;
    const char* end = text + std::strlen(text);
    while (begin < end && IsTrimmed(*begin))
        ++begin;
    // Stopping at begin matters for a text of nothing but spaces: the length is then 0, and a
    // one-byte empty text is stored, not null.
    while (end > begin && IsTrimmed(end[-1]))
        --end;
    const size_t length = size_t(end - begin);
    auto* copy = static_cast<char*>(MemoryManager::Alloc(length + 1, "Platform/TextUtil", __LINE__, false));
    std::memcpy(copy, begin, length);
    copy[length] = '\0';
    MemoryManager::Free(old);
    *variable = copy;
}

bool IsWebAddress(const char* text)
{
    return text != nullptr && (std::strncmp(text, "http://", 7) == 0 || std::strncmp(text, "https://", 8) == 0);
}

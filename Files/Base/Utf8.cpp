/*
 * Reads and writes text as characters of one to four bytes, working straight on the caller's
 * memory with no state between calls. There are two ways to decode: Utf8_DecodeChar trusts the
 * lead byte and masks whatever follows, while Utf8_ToUtf16 checks each sequence and puts U+FFFD
 * for a bad one. Length, skipping and searching step through Utf8_Next, so their positions agree
 * with each other.
 */
#include "Files/Base/Utf8.h"

#include <cstring>
#include <cwctype>

uint16_t Utf8_DecodeChar(const char** cursor)
{
    const auto* p = reinterpret_cast<const uint8_t*>(*cursor);
    const uint8_t lead = p[0];
    if (lead < 0x80)
    {
        // The end zero is a character too, but the cursor stays on it.
        if (lead != 0) *cursor += 1;
        return lead;
    }
    // A four-byte lead has bit 0x20 set as well, so it takes the three-byte path.
    const int32_t length = (lead & 0x20) != 0 ? 3 : 2;
    uint8_t more[2] = {0, 0};
    int32_t taken = 1;
    // Bytes missing before the end zero count as 0: a lone 0xE2 gives 0x2000 and the cursor stops
    // on the zero.
    for (int32_t i = 1; i < length && p[i] != 0; ++i, ++taken)
        more[i - 1] = p[i];
    *cursor += taken;
    if (length == 2) return uint16_t(((lead & 0x1F) << 6) | (more[0] & 0x3F));
    return uint16_t(((lead & 0x0F) << 12) | ((more[0] & 0x3F) << 6) | (more[1] & 0x3F));
}

// The caller provides room for up to three bytes and writes the end zero itself. Surrogate halves
// are encoded like other characters, three bytes each.
void Utf8_EncodeChar(char** cursor, uint16_t character)
{
    auto* p = reinterpret_cast<uint8_t*>(*cursor);
    if (character < 0x80)
        *p++ = uint8_t(character);
    else if (character < 0x800)
    {
        *p++ = uint8_t(0xC0 | ((character >> 6) & 0x1F));
        *p++ = uint8_t(0x80 | (character & 0x3F));
    }
    else
    {
        *p++ = uint8_t(0xE0 | ((character >> 12) & 0x0F));
        *p++ = uint8_t(0x80 | ((character >> 6) & 0x3F));
        *p++ = uint8_t(0x80 | (character & 0x3F));
    }
    *cursor = reinterpret_cast<char*>(p);
}

const char* Utf8_Next(const char* text)
{
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    // The end zero is no continuation byte, so the test stops there.
    if ((p[0] & 0xF8) == 0xF0 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80 && (p[3] & 0xC0) == 0x80)
        return text + 4;
    // On the end zero this does not advance, so loops must test for it themselves.
    Utf8_DecodeChar(&text);
    return text;
}

int32_t Utf8_Length(const char* text)
{
    if (text == nullptr) return 0;
    int32_t n = 0;
    while (*text != 0)
    {
        text = Utf8_Next(text);
        ++n;
    }
    return n;
}

const char* Utf8_Skip(const char* text, int64_t count)
{
    // A zero or negative count returns text unchanged.
    while (count > 0 && *text != 0)
    {
        text = Utf8_Next(text);
        --count;
    }
    return text;
}

int32_t Utf8_CompareN(const char* a, const char* b, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
    {
        const int32_t ca = Utf8_DecodeChar(&a);
        const int32_t cb = Utf8_DecodeChar(&b);
        if (ca != cb) return ca - cb;
        // Both texts ended together; a shorter one has already differed, as its end decodes to 0.
        if (ca == 0) return 0;
    }
    return 0;
}

int32_t Utf8_CompareNoCase(const char* a, const char* b)
{
    for (;;)
    {
        const int32_t ca = Utf8_DecodeChar(&a);
        const int32_t cb = Utf8_DecodeChar(&b);
        // The sign follows the stored values: "a" against "B" gives 97 - 66 = 31.
        if (std::towlower(wint_t(ca)) != std::towlower(wint_t(cb))) return ca - cb;
        if (ca == 0) return 0;
    }
}

const char* Utf8_FindFrom(const char* text, const char* needle)
{
    if (text == nullptr || needle == nullptr) return nullptr;
    const size_t length = std::strlen(needle);
    while (*text != 0)
    {
        // Testing only where a character starts keeps a match from beginning inside one.
        if (std::strncmp(text, needle, length) == 0) return text;
        text = Utf8_Next(text);
    }
    return nullptr;
}

int32_t Utf8_Find(const char* needle, const char* text)
{
    if (needle == nullptr || text == nullptr || *needle == 0 || *text == 0) return -1;
    const char* found = Utf8_FindFrom(text, needle);
    if (found == nullptr) return -1;
    int32_t index = 0;
    // Takes the same steps as the search, so it lands exactly on found.
    while (text < found)
    {
        text = Utf8_Next(text);
        ++index;
    }
    return index;
}

std::u16string Utf8_ToUtf16(const char* text)
{
    std::u16string wide;
    if (text == nullptr) return wide;
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    while (*p != 0)
    {
        const uint32_t lead = *p++;
        int32_t extra = 0;
        if (lead >= 0xF5 || (lead >= 0x80 && lead < 0xC0))
            extra = -1;
        else if (lead >= 0xF0)
            extra = 3;
        else if (lead >= 0xE0)
            extra = 2;
        else if (lead >= 0xC0)
            extra = 1;
        if (extra < 0)
        {
            wide += char16_t(0xFFFD);
            continue;
        }
        uint32_t c = lead & (extra == 3 ? 0x07u : extra == 2 ? 0x0Fu : extra == 1 ? 0x1Fu : 0xFFu);
        int32_t taken = 0;
        for (; taken < extra && (p[taken] & 0xC0) == 0x80; ++taken)
            c = (c << 6) | (p[taken] & 0x3F);
        // Only the lead is used up, and the bytes after it are read again: E2 82 41 gives U+FFFD,
        // U+FFFD, "A".
        if (taken < extra)
        {
            wide += char16_t(0xFFFD);
            continue;
        }
        p += taken;
        // The smallest value for each count of extra bytes; an overlong form such as C0 80 falls
        // below it and is replaced.
        constexpr uint32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
        if (c < kLeast[extra] || c > 0x10FFFF)
            wide += char16_t(0xFFFD);
        else if (c >= 0x10000)
        {
            // U+1F600 leaves 0xF600, which splits into D83D and DE00.
            c -= 0x10000;
            wide += char16_t(0xD800 + (c >> 10));
            wide += char16_t(0xDC00 + (c & 0x3FF));
        }
        else
            wide += char16_t(c);
    }
    return wide;
}

void Utf8_TrimPartialCharacter(char* text)
{
    text[Utf8_WholeLength(text, std::strlen(text))] = '\0';
}

size_t Utf8_WholeLength(const char* text, size_t length)
{
    // Walks back over continuation bytes, so that start - 1 is the last lead or ASCII byte.
    size_t start = length;
    while (start > 0 && (static_cast<uint8_t>(text[start - 1]) & 0xC0) == 0x80)
        --start;
    if (start == 0) return length;
    const uint8_t lead = static_cast<uint8_t>(text[start - 1]);
    const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // For 61 E2 82 the lead at 1 needs three bytes and has two, so 1 is kept.
    return length - (start - 1) < need ? start - 1 : length;
}

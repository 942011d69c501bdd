// Stand-in for the interpreter's side of the error report until the interpreter lands: no machine runs,
// and the debug line lookups read the debug-data file's tables. The interpreter's own definitions replace it.
#include "Win32/RuntimeErrorReporting_Stub.h"

#include "Files/Code/Code_Main.h"
#include "Platform/MemoryManager.h"

#include <cstring>

// Turns a bytecode offset into a source line number or the text of that line.
// DebugInfo_FindLineEntry picks the pair from the line table, and the caller hands it with the
// source text to DebugInfo_LineAtOffset or DebugInfo_SourceLineText, which read the position from
// its second half. A null pair may be passed on and gives -1 or a placeholder text.
VMMachine* VM_CurrentMachine = nullptr;

namespace
{
int32_t ReadI32(const uint8_t* p)
{
    int32_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// True for the UTF-8 bytes 10xxxxxx after a lead byte, which lets the walks below step by whole
// characters.
bool IsContinuation(char c)
{
    return (static_cast<uint8_t>(c) & 0xC0) == 0x80;
}
} // namespace

// The pairs must ascend by offset, since the scan stops at the first one past the offset. With
// offsets 0, 12 and 20, offset 15 yields the pair of 12; an offset before the first pair yields
// null.
const uint8_t* DebugInfo_FindLineEntry(const VMBuffer* lineTable, int32_t offset)
{
    if (lineTable == nullptr || lineTable->m_pBuffer == nullptr || lineTable->m_Size < 8) return nullptr;
    const uint8_t* found = nullptr;
    for (int32_t at = 0; at + 8 <= lineTable->m_Size; at += 8)
    {
        const uint8_t* pair = lineTable->m_pBuffer + at;
        if (ReadI32(pair) > offset) break;
        found = pair;
    }
    return found;
}

int32_t DebugInfo_LineAtOffset(const uint8_t* pair, const char* source, char** nameOut)
{
    if (pair == nullptr || source == nullptr) return -1;
    const int64_t length = static_cast<int64_t>(std::strlen(source));
    int64_t p = ReadI32(pair + 4);
    if (p > length) p = length - 1;
    if (p < 0) return -1;

    int32_t lineFeeds = 0;
    for (int64_t at = p; at > 0;)
    {
        if (source[at] == '\n')
        {
            if (std::strncmp(source + at + 1, "#line ", 6) == 0)
            {
                const char* token = source + at + 7;
                const char* end = token;
                while (*end != '\0' && *end != ' ' && *end != '\t' && *end != '\r' && *end != '\n')
                    ++end;
                const char* digits = end;
                while (*digits == ' ' || *digits == '\t')
                    ++digits;
                // The bound ends the number at 999999999 at the latest, which still fits 32 bits.
                int32_t number = 0;
                while (*digits >= '0' && *digits <= '9' && number < 100000000)
                    number = number * 10 + (*digits++ - '0');
                // Without a directive nameOut stays untouched, so the caller must preset it.
                if (nameOut != nullptr)
                {
                    const size_t size = static_cast<size_t>(end - token);
                    char* name = static_cast<char*>(MemoryManager::Alloc(size + 1, __FILE__, __LINE__, true));
                    std::memcpy(name, token, size);
                    *nameOut = name;
                }
                // The directive numbers the line after it, and its own line feed is already
                // counted: for "#line foo 10" and a position on the next line, 10 + 1 - 1 = 10.
                return number + lineFeeds - 1;
            }
            ++lineFeeds;
        }
        do
            --at;
        while (at > 0 && IsContinuation(source[at]));
    }
    return lineFeeds + 1;
}

const char* DebugInfo_SourceLineText(const uint8_t* pair, const char* source)
{
    static char s_Line[256];
    if (pair == nullptr || source == nullptr) return "<unknown source line>";
    int64_t characters = 0;
    for (const char* c = source; *c != '\0'; ++c)
        if (!IsContinuation(*c)) ++characters;
    // An empty source makes this -1, so the walk is skipped and the text is empty.
    int64_t walk = ReadI32(pair + 4);
    if (walk > characters - 1) walk = characters - 1;

    const char* at = source;
    const char* lineStart = source;
    for (int64_t i = 0; i < walk && *at != '\0'; ++i)
    {
        if (*at == '\n') lineStart = at + 1;
        do
            ++at;
        while (IsContinuation(*at));
    }
    size_t n = 0;
    while (n < sizeof s_Line - 1 && lineStart[n] != '\0' && lineStart[n] != '\r')
    {
        s_Line[n] = lineStart[n];
        ++n;
    }
    s_Line[n] = '\0';
    return s_Line;
}

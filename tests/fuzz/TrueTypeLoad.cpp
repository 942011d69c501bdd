// Fuzz target: arbitrary bytes as a TrueType file added at run time: the face, its character map, the glyph
// table and its measuring.
#include "Files/Font/Font_Class.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (4u << 20)) return 0;
    Console_SetQuiet(true);
    Font_StartFreeType();
    auto* copy = static_cast<uint8_t*>(MemoryManager::Alloc(size + 1, __FILE__, __LINE__, false));
    std::memcpy(copy, data, size);
    CFontVT font;
    font.m_Size = 12;
    font.LoadTrueTypeBytes(copy, int32_t(size));
    const uint16_t text[] = {'A', 'g', 0xE9, 0x25AF, 0xFFFF, 0};
    font.TextWidth(text);
    return 0;
}

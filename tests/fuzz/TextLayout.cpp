// Fuzz target: arbitrary bytes laid out as text (the first four bytes give the wrapping width) in a font of
// uneven advances, then measured.
#include "Files/Font/Font_Class.h"
#include "Files/Font/Graphics_Text.h"
#include "Platform/Console.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || size > (1u << 16)) return 0;
    Console_SetQuiet(true);
    static std::unique_ptr<CFontVT> font = []
    {
        std::vector<uint8_t> rects;
        for (int32_t c = 32; c <= 136; ++c)
            rects.insert(rects.end(), {0, 0, uint8_t(c % 7), 10});
        return std::make_unique<CFontVT>(reinterpret_cast<const BuiltinGlyphRect*>(rects.data()), 32, 136, -1);
    }();
    int32_t width;
    std::memcpy(&width, data, 4);
    width %= 200;
    TStringList list;
    Text_SplitLines(font.get(), reinterpret_cast<const char*>(data + 4), int32_t(size - 4), width, &list);
    for (int32_t i = 0; i < list.lineCount; ++i)
        font->TextWidth(list.Line(i));
    return 0;
}

// A font of known metrics for layout and drawing tests: the built-in font's form over a glyph table where
// every printable character is 'width' pixels wide and 'height' high, the space 'space' wide.
#pragma once

#include "Files/Font/Font_Class.h"

#include <memory>
#include <vector>

namespace FontFixture
{
constexpr int32_t kFirst = 32;
constexpr int32_t kLast = 136;

// Glyph rectangles laid out left to right, 16 to a row, each in its own 16 x 16 cell of the texture.
inline std::vector<uint8_t> Rects(int32_t width, int32_t height, int32_t space)
{
    std::vector<uint8_t> rects;
    for (int32_t c = kFirst; c <= kLast; ++c)
    {
        const int32_t i = c - kFirst;
        rects.insert(rects.end(), {uint8_t(16 * (i % 16)), uint8_t(16 * (i / 16)), uint8_t(c == ' ' ? space : width),
                                   uint8_t(height)});
    }
    return rects;
}

inline std::unique_ptr<CFontVT> Make(int32_t width, int32_t height, int32_t space, int32_t textureSlot = -1)
{
    const std::vector<uint8_t> rects = Rects(width, height, space);
    auto font = std::make_unique<CFontVT>(reinterpret_cast<const BuiltinGlyphRect*>(rects.data()), kFirst, kLast,
                                          textureSlot);
    font->m_Pad = 0.0f;
    return font;
}
} // namespace FontFixture

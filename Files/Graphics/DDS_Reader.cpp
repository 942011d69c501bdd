// DDS images: the 128-byte header (magic, 124-byte description with its pixel format) and level 0 after it.
#include "Files/Graphics/DDS_Reader.h"

#include "Platform/MemoryManager.h"

#include <cstring>

namespace
{
constexpr int32_t kHeaderSize = 128;
// Bounds the output to 16384 * 16384 * 4 bytes, which is 2^30, and keeps the 32-bit sums on the
// sides from overflowing.
constexpr int32_t kLargestSide = 16384;
constexpr uint32_t kFlagAlphaPixels = 0x1;
constexpr uint32_t kFlagFourCC = 0x4;
constexpr uint32_t kFlagRGB = 0x40;
constexpr uint32_t kFlagLuminance = 0x20000;

// Put together byte by byte, so neither the alignment of the data nor the byte order of the
// machine matters.
uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Gives the code as ReadU32 finds it in the header: "DXT1" becomes 0x31545844.
uint32_t FourCC(const char* code)
{
    return ReadU32(reinterpret_cast<const uint8_t*>(code));
}

// A channel under its mask, widened to 8 bits; a missing channel reads as full.
uint32_t Channel(uint32_t pixel, uint32_t mask)
{
    if (mask == 0) return 255;
    // The zero mask has already returned, so this search for the lowest set bit ends.
    int32_t shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    const uint64_t top = mask >> shift;
    // Scales with rounding, in 64 bits because a full 32-bit mask times 255 would overflow. Under
    // the mask 0xF800 a pixel of 0x8000 gives 16, and (16 * 255 + 15) / 31 = 132.
    return static_cast<uint32_t>((uint64_t{(pixel & mask) >> shift} * 255 + top / 2) / top);
}

uint32_t Expand565(uint16_t c)
{
    const uint32_t r = (c >> 11) & 0x1F, g = (c >> 5) & 0x3F, b = c & 0x1F;
    // The top bits are repeated below, so the full value reaches 255: a red of 31 gives 248 | 7.
    return 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

uint32_t Mix(uint32_t a, uint32_t b, uint32_t wa, uint32_t wb, uint32_t total)
{
    // Alpha is set to full and only the three colour bytes are mixed, rounding down: 255 and 0
    // with weights 2 and 1 give 170.
    uint32_t out = 0xFF000000u;
    for (int32_t shift = 0; shift < 24; shift += 8)
        out |= ((((a >> shift) & 0xFF) * wa + ((b >> shift) & 0xFF) * wb) / total) << shift;
    return out;
}

// The colour half of a block: two 5-6-5 end points and 2-bit indices. DXT1 alone has the three-colour mode
// with transparent black.
void ColourBlock(const uint8_t* block, bool dxt1, uint32_t out[16])
{
    const uint16_t c0 = static_cast<uint16_t>(block[0] | block[1] << 8);
    const uint16_t c1 = static_cast<uint16_t>(block[2] | block[3] << 8);
    uint32_t palette[4] = {Expand565(c0), Expand565(c1), 0, 0};
    // The raw 16-bit values are compared, so the order in which a DXT1 block stores its end points
    // selects the mode.
    if (!dxt1 || c0 > c1)
    {
        palette[2] = Mix(palette[0], palette[1], 2, 1, 3);
        palette[3] = Mix(palette[0], palette[1], 1, 2, 3);
    }
    else
    {
        palette[2] = Mix(palette[0], palette[1], 1, 1, 2);
        palette[3] = 0;
    }
    const uint32_t indices = ReadU32(block + 4);
    // Texel 0, the top left one, has the lowest two bits, and the rest follow row by row.
    for (int32_t i = 0; i < 16; ++i)
        out[i] = palette[(indices >> (2 * i)) & 3];
}

void SetAlpha(uint32_t* texel, uint32_t alpha)
{
    *texel = (*texel & 0x00FFFFFFu) | alpha << 24;
}

// DXT3: sixteen explicit 4-bit alphas.
void ExplicitAlpha(const uint8_t* block, uint32_t out[16])
{
    for (int32_t i = 0; i < 16; ++i)
    {
        // The low half of a byte belongs to the earlier texel. Repeating the four bits maps 0xF to
        // 255 and 8 to 0x88.
        const uint32_t a = (block[i / 2] >> (4 * (i % 2))) & 0xF;
        SetAlpha(&out[i], a << 4 | a);
    }
}

// DXT5: two end points and 3-bit indices into eight alphas, or six and the two extremes.
void InterpolatedAlpha(const uint8_t* block, uint32_t out[16])
{
    const uint32_t a0 = block[0], a1 = block[1];
    uint32_t palette[8] = {a0, a1};
    // The order of the end points selects the mode. 255 and 0 give 218 as the first step and 36 as
    // the last; 0 and 255 give 51 to 204, with 0 and 255 added as fixed entries.
    if (a0 > a1)
    {
        for (uint32_t i = 2; i < 8; ++i)
            palette[i] = ((8 - i) * a0 + (i - 1) * a1) / 7;
    }
    else
    {
        for (uint32_t i = 2; i < 6; ++i)
            palette[i] = ((6 - i) * a0 + (i - 1) * a1) / 5;
        palette[6] = 0;
        palette[7] = 255;
    }
    // The sixteen 3-bit indices fill 48 bits and cross byte borders, so all six bytes are gathered
    // first.
    uint64_t bits = 0;
    for (int32_t i = 0; i < 6; ++i)
        bits |= uint64_t{block[2 + i]} << (8 * i);
    for (int32_t i = 0; i < 16; ++i)
        SetAlpha(&out[i], palette[(bits >> (3 * i)) & 7]);
}
} // namespace

// Looks at the magic only; DDS_Decode checks the rest of the header.
bool DDS_IsImage(const void* data, int32_t size)
{
    return data != nullptr && size >= 4 && std::memcmp(data, "DDS ", 4) == 0;
}

uint32_t* DDS_Decode(const void* data, int32_t size, int32_t* width, int32_t* height)
{
    *width = 0;
    *height = 0;
    if (!DDS_IsImage(data, size) || size < kHeaderSize) return nullptr;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (ReadU32(bytes + 4) != 124 || ReadU32(bytes + 76) != 32) return nullptr;
    // The header stores the height before the width.
    const uint32_t h = ReadU32(bytes + 12), w = ReadU32(bytes + 16);
    if (w == 0 || h == 0 || w > kLargestSide || h > kLargestSide) return nullptr;
    const uint32_t formatFlags = ReadU32(bytes + 80);
    const uint32_t fourCC = ReadU32(bytes + 84);
    const uint32_t bitCount = ReadU32(bytes + 88);
    const uint32_t masks[4] = {ReadU32(bytes + 92), ReadU32(bytes + 96), ReadU32(bytes + 100), ReadU32(bytes + 104)};
    const uint8_t* pixels = bytes + kHeaderSize;
    const uint64_t available = static_cast<uint64_t>(size - kHeaderSize);

    int32_t blockBytes = 0; // compressed: 8 for DXT1, 16 for the others
    int32_t alphaKind = 0;  // 0 none, 3 explicit, 5 interpolated
    if ((formatFlags & kFlagFourCC) != 0)
    {
        if (fourCC == FourCC("DXT1"))
            blockBytes = 8;
        else if (fourCC == FourCC("DXT2") || fourCC == FourCC("DXT3"))
            blockBytes = 16, alphaKind = 3;
        else if (fourCC == FourCC("DXT4") || fourCC == FourCC("DXT5"))
            blockBytes = 16, alphaKind = 5;
        else
            return nullptr;
        const uint64_t blocksW = (w + 3) / 4, blocksH = (h + 3) / 4;
        // Partial blocks count as whole ones: a 5 by 5 DXT1 image needs 2 * 2 * 8 = 32 bytes.
        // Checking here lets the loops below read without further tests.
        if (blocksW * blocksH * static_cast<uint64_t>(blockBytes) > available) return nullptr;
    }
    else
    {
        if ((formatFlags & (kFlagRGB | kFlagLuminance)) == 0) return nullptr;
        if (bitCount != 16 && bitCount != 24 && bitCount != 32) return nullptr;
        // Rows are taken as packed, with no padding between them.
        if (uint64_t{w} * h * (bitCount / 8) > available) return nullptr;
    }

    // Allocated only after every check has passed, so no refusal has to free it. The caller takes
    // over the buffer.
    auto* out = static_cast<uint32_t*>(MemoryManager::Alloc(static_cast<size_t>(w) * h * 4, __FILE__, __LINE__, false));
    if (blockBytes != 0)
    {
        const uint32_t blocksW = (w + 3) / 4;
        for (uint32_t by = 0; by < (h + 3) / 4; ++by)
            for (uint32_t bx = 0; bx < blocksW; ++bx)
            {
                const uint8_t* block = pixels + (static_cast<size_t>(by) * blocksW + bx) * blockBytes;
                uint32_t texels[16];
                // The colour half is the last 8 bytes of a block, which for DXT1 is the whole
                // block. It must run before the alpha steps, because it writes complete texels and
                // they replace only the top byte.
                ColourBlock(block + (blockBytes - 8), blockBytes == 8, texels);
                if (alphaKind == 3) ExplicitAlpha(block, texels);
                if (alphaKind == 5) InterpolatedAlpha(block, texels);
                // Clips blocks that reach over the right or bottom edge; at a width of 5 the
                // second block supplies one column.
                for (uint32_t y = 0; y < 4 && by * 4 + y < h; ++y)
                    for (uint32_t x = 0; x < 4 && bx * 4 + x < w; ++x)
                        out[static_cast<size_t>(by * 4 + y) * w + bx * 4 + x] = texels[y * 4 + x];
            }
    }
    else
    {
        const uint32_t step = bitCount / 8;
        const bool luminance = (formatFlags & kFlagLuminance) != 0;
        // Without the alpha flag the mask is taken as 0, for which Channel gives 255, so the image
        // comes out opaque.
        const uint32_t alphaMask = (formatFlags & kFlagAlphaPixels) != 0 ? masks[3] : 0;
        for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i)
        {
            uint32_t pixel = 0;
            for (uint32_t k = 0; k < step; ++k)
                pixel |= uint32_t{pixels[i * step + k]} << (8 * k);
            const uint32_t r = Channel(pixel, masks[0]);
            // Luminance images use the first mask alone and repeat its value in all three colours.
            const uint32_t g = luminance ? r : Channel(pixel, masks[1]);
            const uint32_t b = luminance ? r : Channel(pixel, masks[2]);
            out[i] = Channel(pixel, alphaMask) << 24 | r << 16 | g << 8 | b;
        }
    }
    *width = static_cast<int32_t>(w);
    *height = static_cast<int32_t>(h);
    return out;
}

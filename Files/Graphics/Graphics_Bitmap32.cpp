// 32-bit working bitmaps: conversion from device-independent bitmaps, background removal, edge
// softening, parts, stretching, opaque bounds and gradients.
#include "Files/Graphics/Graphics_Bitmap32.h"

#include "Files/Graphics/ImageLimits.h"
#include "Files/Graphics/TBitmap.h"
#include "Platform/Assert.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t kAlpha = 0xFF000000u;

// Engine colours hold red in the low byte and pixels hold it in bits 16 to 23, so red and blue
// change places: 0x0000FF becomes 0xFFFF0000. The top byte of the input is dropped.
inline uint32_t OpaqueFromEngine(uint32_t colour)
{
    return kAlpha | (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
}

// Pixels of a 24- or 32-bit bitmap, or null.
const uint8_t* RowsOf(const IBitmap* bitmap, int32_t* stride)
{
    // The const is cast away just to call GetRows; Convert only reads through the pointer it gets.
    auto* source = const_cast<IBitmap*>(bitmap);
    return source->GetRows(0, nullptr, stride);
}

// Shared body of the FromBitmap family. An unsuitable format, size or missing rows gives a new,
// invalid bitmap rather than null, so callers test IsValid and still own the object.
CBitmap32* Convert(const IBitmap* bitmap, bool keepAlpha, bool removeBackground, bool smoothEdges)
{
    ZV_ASSERT(bitmap != nullptr, "a conversion is given an image: its callers report a missing one");
    const int32_t format = bitmap->GetPixelFormat();
    if (keepAlpha ? format != BITMAP_FORMAT_32 : (format != BITMAP_FORMAT_24 && format != BITMAP_FORMAT_32))
        return new CBitmap32();
    const int32_t w = bitmap->GetWidth(), h = bitmap->GetHeight();
    // Checked here because FromColour would raise a zero side to 1 and the loops below would no
    // longer match the source. Past this check its allocation has an acceptable size.
    if (!Image_SizeAcceptable(w, h)) return new CBitmap32();
    int32_t stride = 0;
    const uint8_t* rows = RowsOf(bitmap, &stride);
    if (rows == nullptr) return new CBitmap32();
    CBitmap32* result = CBitmap32::FromColour(w, h, 0);
    const int32_t bytes = format == BITMAP_FORMAT_24 ? 3 : 4;
    for (int32_t y = 0; y < h; ++y)
    {
        // The offset is widened before multiplying, since stride times row can pass 32 bits in a
        // large image.
        const uint8_t* row = rows + int64_t(stride) * y;
        uint32_t* dest = result->Pixels() + int64_t(w) * y;
        for (int32_t x = 0; x < w; ++x)
        {
            // Source bytes run blue, green, red and, in 32-bit images, alpha: 10, 20, 30 in hex
            // become 0xFF302010 when alpha is not kept.
            const uint8_t* p = row + int64_t(x) * bytes;
            const uint32_t alpha = keepAlpha ? uint32_t(p[3]) << 24 : kAlpha;
            dest[x] = alpha | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
    }
    // Smoothing needs the transparent pixels that removal makes, so smoothEdges has no effect
    // without removeBackground.
    if (removeBackground)
    {
        result->RemoveBackground();
        if (smoothEdges) result->SmoothEdges();
    }
    return result;
}
} // namespace

CBitmap32::~CBitmap32()
{
    Free();
}

// Returns the object to the empty state it had when constructed, so Allocate and Assign can start
// from it.
void CBitmap32::Free()
{
    MemoryManager::Free(m_pPixels);
    m_pPixels = nullptr;
    m_Valid = false;
    m_Width = m_Height = m_ByteSize = 0;
}

// The old pixels go first, even when the new size is then refused: a false result leaves the
// bitmap empty, not unchanged.
bool CBitmap32::Allocate(int32_t width, int32_t height)
{
    Free();
    if (!Image_SizeAcceptable(width, height)) return false;
    // Cannot overflow: the size check admits at most 2^28 pixels, which is 2^30 bytes.
    m_ByteSize = width * height * 4;
    m_pPixels = static_cast<uint32_t*>(MemoryManager::Alloc(size_t(m_ByteSize), __FILE__, __LINE__, true));
    m_Width = width;
    m_Height = height;
    m_Valid = true;
    return true;
}

// The bitmap keeps ownership of the block. The pointer goes stale once Assign or a size-changing
// Stretch replaces the pixels; an empty bitmap gives null and 0 bytes.
uint32_t* CBitmap32::GetBits(int32_t* byteSize) const
{
    if (byteSize != nullptr) *byteSize = m_ByteSize;
    return m_pPixels;
}

void CBitmap32::Assign(const CBitmap32* other)
{
    // Without this, assigning a bitmap to itself would free the pixels it is about to copy.
    if (other == this) return;
    Free();
    if (other == nullptr || !other->m_Valid) return;
    if (Allocate(other->m_Width, other->m_Height)) std::memcpy(m_pPixels, other->m_pPixels, size_t(m_ByteSize));
}

CBitmap32* CBitmap32::FromCopy(const CBitmap32* other)
{
    auto* out = new CBitmap32();
    out->Assign(other);
    return out;
}

// The part must lie wholly inside the source; nothing is clipped. With a source 8 wide, x = 5 and
// width = 4 reach 9, so the result is invalid. The sums are 64-bit so that a huge width cannot
// wrap round and pass; Allocate refuses zero and negative sizes.
CBitmap32* CBitmap32::FromPart(const CBitmap32* source, int32_t x, int32_t y, int32_t width, int32_t height)
{
    auto* out = new CBitmap32();
    if (source == nullptr || !source->m_Valid || x < 0 || y < 0 || int64_t(x) + width > source->m_Width ||
        int64_t(y) + height > source->m_Height || !out->Allocate(width, height))
        return out;
    for (int32_t row = 0; row < height; ++row)
        std::memcpy(out->m_pPixels + int64_t(row) * width, source->m_pPixels + int64_t(y + row) * source->m_Width + x,
                    size_t(width) * 4);
    return out;
}

// Sides below 1 are raised to 1, but a size over the limits still gives an invalid bitmap. The
// colour is in engine order, and its top byte is ignored.
CBitmap32* CBitmap32::FromColour(int32_t width, int32_t height, uint32_t colour)
{
    auto* out = new CBitmap32();
    if (!out->Allocate(std::max(1, width), std::max(1, height))) return out;
    std::fill(out->m_pPixels, out->m_pPixels + int64_t(out->m_Width) * out->m_Height, OpaqueFromEngine(colour));
    return out;
}

CBitmap32* CBitmap32::FromPixels(const uint32_t* pixels, int32_t width, int32_t height)
{
    auto* out = new CBitmap32();
    if (pixels != nullptr && out->Allocate(width, height)) std::memcpy(out->m_pPixels, pixels, size_t(out->m_ByteSize));
    return out;
}

CBitmap32* CBitmap32::FromBitmap(const IBitmap* bitmap, bool removeBackground, bool smoothEdges)
{
    return Convert(bitmap, false, removeBackground, smoothEdges);
}

CBitmap32* CBitmap32::FromBitmap32(const IBitmap* bitmap, bool removeBackground, bool smoothEdges)
{
    return Convert(bitmap, true, removeBackground, smoothEdges);
}

CBitmap32* CBitmap32::FromTBitmap(const IBitmap* bitmap, bool removeBackground, bool smoothEdges)
{
    return Convert(bitmap, false, removeBackground, smoothEdges);
}

// With keepAlpha a 24-bit source gives an invalid bitmap, since that path takes 32-bit images
// alone.
CBitmap32* CBitmap32::FromTBitmapMode(const IBitmap* bitmap, bool removeBackground, bool smoothEdges, bool keepAlpha)
{
    return keepAlpha ? FromBitmap32(bitmap, removeBackground, smoothEdges)
                     : FromTBitmap(bitmap, removeBackground, smoothEdges);
}

// The key is the colour of the bottom-left pixel, as rows run from the top. Every pixel of that
// colour is cleared, enclosed areas inside the picture included; alpha plays no part in the
// comparison.
void CBitmap32::RemoveBackground()
{
    if (!m_Valid || m_Width <= 0 || m_Height <= 0) return;
    const uint32_t key = m_pPixels[int64_t(m_Height - 1) * m_Width] & 0xFFFFFF;
    const int64_t count = int64_t(m_Width) * m_Height;
    for (int64_t i = 0; i < count; ++i)
        if ((m_pPixels[i] & 0xFFFFFF) == key) m_pPixels[i] &= 0xFFFFFF;
    // Cleared pixels still hold the key colour, which blending between neighbouring pixels could
    // bring back as a fringe.
    BleedTransparent();
}

// Gives each fully transparent pixel the colour of its first neighbour with non-zero alpha, tried
// left, right, above, below. Working in place is sound because alpha stays 0: a filled pixel never
// serves as a source, so colour spreads just one pixel.
void CBitmap32::BleedTransparent()
{
    if (!m_Valid) return;
    auto opaque = [&](int32_t x, int32_t y)
    { return x >= 0 && y >= 0 && x < m_Width && y < m_Height && (At(x, y) >> 24) != 0; };
    for (int32_t y = 0; y < m_Height; ++y)
        for (int32_t x = 0; x < m_Width; ++x)
        {
            uint32_t& p = m_pPixels[int64_t(y) * m_Width + x];
            if ((p >> 24) != 0) continue;
            const int32_t nx[4] = {x - 1, x + 1, x, x};
            const int32_t ny[4] = {y, y, y - 1, y + 1};
            for (int i = 0; i < 4; ++i)
                if (opaque(nx[i], ny[i]))
                {
                    p = At(nx[i], ny[i]) & 0xFFFFFF;
                    break;
                }
        }
}

// Each transparent pixel takes 32 from the alpha of the pixels around it, diagonals included, so
// the loss adds up. A pixel of alpha 255 on a straight edge touches three transparent ones and
// ends at 159.
void CBitmap32::SmoothEdges()
{
    if (!m_Valid) return;
    for (int32_t y = 0; y < m_Height; ++y)
        for (int32_t x = 0; x < m_Width; ++x)
        {
            if ((At(x, y) >> 24) != 0) continue;
            for (int32_t j = std::max(0, y - 1); j <= std::min(m_Height - 1, y + 1); ++j)
                for (int32_t i = std::max(0, x - 1); i <= std::min(m_Width - 1, x + 1); ++i)
                {
                    uint32_t& q = m_pPixels[int64_t(j) * m_Width + i];
                    const uint32_t alpha = q >> 24;
                    // The guard keeps alpha from wrapping below zero. Starting from 255, seven
                    // steps reach 31 and an eighth is skipped, so such a pixel never turns
                    // transparent during the scan.
                    if (alpha >= 32) q = (alpha - 32) << 24 | (q & 0xFFFFFF);
                }
        }
}

// Uses the mean of the other bitmap's colour channels as an upper limit for alpha; its own alpha
// is ignored. A mask pixel 0xFF8000 has mean 127: alpha 255 drops to 127, alpha 100 stays. Pixels
// beyond the common area are untouched.
void CBitmap32::AlphaFromIntensity(const CBitmap32* other)
{
    if (!m_Valid || other == nullptr || !other->m_Valid) return;
    const int32_t w = std::min(m_Width, other->m_Width), h = std::min(m_Height, other->m_Height);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            const uint32_t o = other->At(x, y);
            const uint32_t grey = ((o >> 16 & 0xFF) + (o >> 8 & 0xFF) + (o & 0xFF)) / 3;
            uint32_t& p = m_pPixels[int64_t(y) * m_Width + x];
            p = std::min(p >> 24, grey) << 24 | (p & 0xFFFFFF);
        }
}

// Nearest-pixel scaling without blending. An unacceptable size leaves the image as it was.
void CBitmap32::Stretch(int32_t width, int32_t height)
{
    if (!m_Valid || (width == m_Width && height == m_Height) || !Image_SizeAcceptable(width, height)) return;
    uint32_t* old = m_pPixels;
    const int32_t oldW = m_Width, oldH = m_Height;
    // Allocate begins with Free, which would release the old pixels while they are still to be
    // read.
    m_pPixels = nullptr;
    Allocate(width, height);
    // Source positions round down: going from 4 to 6 columns reads 0, 0, 1, 2, 2, 3, so the last
    // index stays inside the old image.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            m_pPixels[int64_t(y) * width + x] =
                old[int64_t(int64_t(y) * oldH / height) * oldW + int64_t(x) * oldW / width];
    MemoryManager::Free(old);
}

BitmapRect* CBitmap32::GetBoundingBox() const
{
    auto* r = static_cast<BitmapRect*>(MemoryManager::Alloc(sizeof(BitmapRect), __FILE__, __LINE__, false));
    *r = {m_Width - 1, m_Height - 1, 0, 0};
    // The box starts inside out, so the first opaque pixel sets all four sides: in an 8 x 8 image,
    // a lone pixel at (3, 2) turns {7, 7, 0, 0} into {3, 2, 3, 2}.
    for (int32_t y = 0; y < m_Height && m_Valid; ++y)
        for (int32_t x = 0; x < m_Width; ++x)
            if ((At(x, y) >> 24) != 0)
            {
                r->left = std::min(r->left, x);
                r->right = std::max(r->right, x);
                r->top = std::min(r->top, y);
                r->bottom = std::max(r->bottom, y);
            }
    return r;
}

TBitmap* CBitmap32::ToTBitmap() const
{
    if (!m_Valid) return nullptr;
    auto* out = new TBitmap();
    out->SetPixelFormat(BITMAP_FORMAT_32);
    out->SetWidth(m_Width);
    out->SetHeight(m_Height);
    int32_t stride = 0;
    uint8_t* rows = out->GetRows(0, nullptr, &stride);
    // If no rows are given, the new bitmap is still returned, with no pixels written by this loop.
    for (int32_t y = 0; y < m_Height && rows != nullptr; ++y)
        for (int32_t x = 0; x < m_Width; ++x)
        {
            const uint32_t p = At(x, y);
            uint8_t* d = rows + int64_t(stride) * y + 4 * x;
            // Red goes first here, the reverse of the order Convert reads.
            d[0] = uint8_t(p >> 16);
            d[1] = uint8_t(p >> 8);
            d[2] = uint8_t(p);
            d[3] = uint8_t(p >> 24);
        }
    return out;
}

// Channels are treated alike, so the result keeps the byte order of the inputs, with a zero top
// byte. Halfway between 0 and 255 is 127.5, which rounds to 128; a t outside 0 to 1 is clamped per
// channel.
uint32_t CBitmap32_Blend(uint32_t a, uint32_t b, double t)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        const double v = double(a >> shift & 0xFF) * (1.0 - t) + double(b >> shift & 0xFF) * t;
        out |= uint32_t(std::clamp(std::lround(v), 0L, 255L)) << shift;
    }
    return out;
}

CBitmap32* CBitmap32::FromGradient(int32_t width, int32_t height, uint32_t c1, uint32_t c2, int32_t kind)
{
    // The same raising to 1 as in FromColour, so w and h match the bitmap that put writes to.
    const int32_t w = std::max(1, width), h = std::max(1, height);
    CBitmap32* out = FromColour(w, h, 0);
    if (!out->m_Valid) return out;
    // Half the shorter side, at least 0.5, so the divisions by g below are never by zero.
    const double g = std::min(w, h) / 2.0;
    auto put = [&](int32_t x, int32_t y, double t) { out->m_pPixels[int64_t(y) * w + x] = OpaqueFromEngine(CBitmap32_Blend(c1, c2, t)); };
    auto safeDiv = [](double a, double b) { return b != 0.0 ? a / b : 0.0; };
    switch (kind)
    {
    // t stays below 1: four columns get 0, 0.25, 0.5 and 0.75, so the last one is not quite c2.
    case 0:
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) put(x, y, double(x) / w);
        break;
    case 1:
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) put(x, y, double(y) / h);
        break;
    // t grows with the distance to the nearest edge, from c1 on the border inwards. The centre of
    // a 5 x 5 image gets 2 / 2.5 = 0.8.
    case 2:
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) put(x, y, safeDiv(std::min({x, w - 1 - x, y, h - 1 - y}), g));
        break;
    case 3:
    {
        // Ring i paints the pixels of its ellipse with i / g, and each ring lies inside the one before: a pixel
        // takes the colour of the last ring that holds it, found by halving, where painting ring after ring
        // visited every pixel once a ring and held the game for minutes at a few thousand pixels a side.
        auto inRing = [&](int32_t i, int32_t x, int32_t y)
        {
            const double rx = (w - 2.0 * i) / 2.0, ry = (h - 2.0 * i) / 2.0;
            if (rx <= 0 || ry <= 0 || x < i || x > w - 1 - i || y < i || y > h - 1 - i) return false;
            const double dx = (x - w / 2.0) / rx, dy = (y - h / 2.0) / ry;
            return dx * dx + dy * dy <= 1.0;
        };
        // At i = rings at least one radius is zero or less, so that ring holds no pixel and can
        // serve as the search's outer bound.
        const auto rings = int32_t(std::ceil(g));
        std::vector<uint32_t> colours(size_t(rings) + 1);
        for (int32_t i = 0; i <= rings; ++i)
            colours[size_t(i)] = OpaqueFromEngine(CBitmap32_Blend(c1, c2, i / g));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
            {
                // Corner pixels outside ring 0 keep index 0 and so take c1.
                int32_t last = 0;
                if (inRing(0, x, y))
                {
                    int32_t outside = rings;
                    // The pixel is in ring last and not in ring outside throughout. With 8 rings
                    // and a pixel whose innermost ring is 5, the tests are 4 (in), 6 (out), 5
                    // (in), and the loop ends with last at 5.
                    while (outside - last > 1)
                    {
                        const int32_t middle = last + (outside - last) / 2;
                        (inRing(middle, x, y) ? last : outside) = middle;
                    }
                }
                out->m_pPixels[int64_t(y) * w + x] = colours[size_t(last)];
            }
        break;
    }
    case 4:
        // c1 lies at both side edges and the blend rises towards the middle: four columns get 0,
        // 0.5, 0.5, 0.
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) put(x, y, safeDiv(std::min(x, w - 1 - x), w / 2.0));
        break;
    case 5:
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) put(x, y, safeDiv(std::min(y, h - 1 - y), h / 2.0));
        break;
    default: break;
    }
    return out;
}

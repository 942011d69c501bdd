// In-memory bitmaps: BMP streams (padded rows, palettes, damaged headers), the 32-bit working bitmap's
// operations, the colour helpers, and PNG files written into the save area and decoded back.
#include "Files/Graphics/Graphics_Bitmap32.h"
#include "Files/Graphics/PNG_Reader.h"
#include "Files/Graphics/TBitmap.h"
#include "Files/Graphics_API/Colour.h"
#include "Files/Graphics_API/Readback.h"
#include "Files/Runtime/Paths.h"
#include "Platform/MemoryManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The value is copied in the machine's own byte order, which matches BMP's little-endian fields
// only on a little-endian host. Nothing checks the range, so at + 4 must not pass the end of b.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    std::memcpy(b.data() + at, &v, 4);
}

// A BMP file's header and what lies between it and the bits (the palette, or the channel masks).
std::vector<uint8_t> BmpHeader(int32_t width, int32_t height, int32_t bits, uint32_t compression,
                               const std::vector<uint32_t>& between)
{
    // The file header takes 14 bytes and the info header 40, so the bits start at 54 plus 4 bytes
    // per extra word: 62 with a two-colour palette, 66 with three masks. The file-size field at
    // offset 2 stays 0 here; MakeBmp fills it in.
    const uint32_t bitsAt = 54 + uint32_t(between.size()) * 4;
    std::vector<uint8_t> b(bitsAt, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 10, bitsAt);
    Put32(b, 14, 40);
    Put32(b, 18, uint32_t(width));
    Put32(b, 22, uint32_t(height));
    b[26] = 1;
    // The bit count is a 16-bit field, but its low byte is enough for the depths up to 32 used
    // here, because the buffer starts zeroed.
    b[28] = uint8_t(bits);
    Put32(b, 30, compression);
    for (size_t i = 0; i < between.size(); ++i)
        Put32(b, 54 + 4 * i, between[i]);
    return b;
}

// A bottom-up BMP file of the given bits per pixel with 4-byte padded rows; pixel(x, y) gives the bytes
// of one pixel (one byte for 8 bits, blue-green-red for 24), y counted from the top.
std::vector<uint8_t> MakeBmp(int32_t width, int32_t height, int32_t bits, const std::vector<uint32_t>& palette,
                             uint32_t (*pixel)(int32_t x, int32_t y))
{
    // Rounds the row up to whole 32-bit words: 3 pixels at 24 bits are 72 bits, and (72 + 31) / 32
    // * 4 gives 12 bytes.
    const int32_t stride = (width * bits + 31) / 32 * 4;
    std::vector<uint8_t> b = BmpHeader(width, height, bits, 0, palette);
    const size_t bitsAt = b.size();
    b.resize(bitsAt + size_t(stride) * height, 0);
    Put32(b, 2, uint32_t(b.size()));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            // Row 0 is the top of the picture but goes last in the file, so y is mirrored: with
            // height 2, y = 0 lands in the second stored row.
            uint8_t* row = b.data() + bitsAt + size_t(stride) * (height - 1 - y);
            const uint32_t p = pixel(x, y);
            // Every depth other than 8 takes the three-byte branch, so only 8 and 24 fit the
            // stride worked out above.
            if (bits == 8) row[x] = uint8_t(p);
            else std::memcpy(row + 3 * x, &p, 3);
        }
    return b;
}

// Blue follows x, green follows y and red is fixed, so a shifted column or swapped row shows up as
// a wrong value. Pixel (2, 1) is blue 81, green 52, red 0x77. Blue stays inside its byte only up
// to x = 6.
uint32_t Gradient24(int32_t x, int32_t y)
{
    return uint32_t(x * 40 + 1) | uint32_t(y * 50 + 2) << 8 | 0x77u << 16;
}

// The vector must hold w * h pixels, row by row from the top. It is gone once the calling
// expression ends, so the bitmap has to keep pixels of its own. The caller deletes the result.
CBitmap32* Pixels(int32_t w, int32_t h, std::vector<uint32_t> argb)
{
    return CBitmap32::FromPixels(argb.data(), w, h);
}
} // namespace

TEST(TBitmapStream, A24BitFileWithPaddedRowsReadsTopDownWithoutShearing)
{
    // Width 3 at 24 bits: 9 bytes of pixels and 3 bytes of padding per file row.
    const std::vector<uint8_t> file = MakeBmp(3, 2, 24, {}, Gradient24);
    TBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadFromStream(file.data(), file.size()));
    EXPECT_EQ(bitmap.GetPixelFormat(), BITMAP_FORMAT_24);
    // In memory the rows are packed: 9 bytes here against 12 in the file, so the loader has to
    // drop the padding row by row rather than copy one block.
    EXPECT_EQ(bitmap.Stride(), 9);
    int32_t stride = 0;
    const uint8_t* rows = bitmap.GetRows(0, nullptr, &stride);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
        {
            // Only three bytes are copied in, so the fourth must start at 0 to equal Gradient24,
            // whose top byte is 0.
            uint32_t p = 0;
            std::memcpy(&p, rows + y * stride + 3 * x, 3);
            EXPECT_EQ(p, Gradient24(x, y)) << "pixel " << x << "," << y;
        }
}

// The palette follows the info header: right after a 40-byte one, after the masks and colour-space data of a
// 124-byte one.
TEST(TBitmapStream, An8BitFileTakesItsPaletteAndBecomesOpaque32Bit)
{
    for (const uint32_t infoSize : {40u, 124u})
    {
        SCOPED_TRACE(infoSize);
        // The longer header gets (124 - 40) / 4 = 21 filler words before the palette. Their odd
        // value would turn up in the pixels if the palette were read straight after the first 40
        // bytes.
        std::vector<uint32_t> between(size_t(infoSize - 40) / 4, 0xDEADBEEFu);
        between.insert(between.end(), {0x00112233, 0x00AABBCC});
        std::vector<uint8_t> file = MakeBmp(5, 1, 8, between, [](int32_t x, int32_t) { return uint32_t(x % 2); });
        // BmpHeader always writes 40 as the info header size, so the real one is put in
        // afterwards; the bits offset already counts the filler.
        Put32(file, 14, infoSize);
        TBitmap bitmap;
        ASSERT_TRUE(bitmap.LoadFromStream(file.data(), file.size()));
        EXPECT_EQ(bitmap.GetPixelFormat(), BITMAP_FORMAT_32);
        const auto* p = reinterpret_cast<const uint32_t*>(bitmap.GetRows(0, nullptr, nullptr));
        // The palette entries have 0 in their top byte, so the 0xFF alpha has to come from the
        // loader.
        EXPECT_EQ(p[0], 0xFF112233u);
        EXPECT_EQ(p[1], 0xFFAABBCCu);
        EXPECT_EQ(p[4], 0xFF112233u);
    }
}

TEST(TBitmapStream, A15BitFileStoresTwoBytesAPixel)
{
    // Width 100: 200 bytes of pixels a row, where 15 bits a pixel would wrongly give 188.
    auto file = [](size_t rowBytes) {
        std::vector<uint8_t> b = MakeBmp(1, 1, 24, {}, Gradient24);
        // The small 24-bit file serves only for its 54-byte header; its pixels give way to two
        // rows of the requested size, and the width, height and depth are then overwritten.
        b.resize(54 + rowBytes * 2);
        Put32(b, 18, 100);
        Put32(b, 22, 2);
        b[28] = 15;
        // Each byte holds its own file position modulo 256, so a value read back tells where it
        // came from.
        for (size_t i = 54; i < b.size(); ++i)
            b[i] = uint8_t(i);
        return b;
    };
    const std::vector<uint8_t> whole = file(200), short188 = file(188);
    TBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadFromStream(whole.data(), whole.size()));
    EXPECT_EQ(bitmap.Stride(), 200);
    const uint8_t* rows = bitmap.GetRows(0, nullptr, nullptr);
    // The second stored row starts at 254 and its last byte is at 453, which is 197 as a byte.
    EXPECT_EQ(rows[199], uint8_t(54 + 200 + 199)) << "the top row is the file's last";
    // Two rows need 400 bytes and this file has only 376 after its header, so it must be refused
    // rather than read past its end.
    EXPECT_FALSE(bitmap.LoadFromStream(short188.data(), short188.size()));
}

TEST(TBitmapStream, PalettesAndBitFieldsStayWithTheRowsTheyDescribe)
{
    // Header, then what the bits offset leaves before the bits, then one padded row a line, bottom-up.
    auto file = [](int32_t width, int32_t height, int32_t bits, uint32_t compression,
                   const std::vector<uint32_t>& between, const std::vector<std::vector<uint8_t>>& rowsBottomUp) {
        std::vector<uint8_t> b = BmpHeader(width, height, bits, compression, between);
        for (const std::vector<uint8_t>& row : rowsBottomUp)
            b.insert(b.end(), row.begin(), row.end());
        return b;
    };

    // One bit a pixel, width 9: two bytes a row in memory, the two-colour palette in front of them.
    const std::vector<uint8_t> mono =
        file(9, 2, 1, 0, {0x00102030, 0x00FFEEDD}, {{0x80, 0x00, 0, 0}, {0x00, 0x80, 0, 0}});
    TBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadFromStream(mono.data(), mono.size()));
    EXPECT_EQ(bitmap.GetPixelFormat(), BITMAP_FORMAT_1);
    int32_t stride = 0;
    const uint8_t* rows = bitmap.GetRows(0, nullptr, &stride);
    EXPECT_EQ(stride, 2);
    EXPECT_EQ(std::vector<uint8_t>(rows, rows + 4), (std::vector<uint8_t>{0x00, 0x80, 0x80, 0x00}))
        << "pixel 8 of the top row, pixel 0 of the bottom one";
    // The palette starts 52 bytes into the block and its two entries take 8, which puts the first
    // row at 60. Code that looks for the rows at a fixed distance would read palette bytes as
    // pixels.
    ASSERT_EQ(rows - bitmap.Block(), 60) << "the palette is kept between the header and the bits";
    uint32_t palette[2];
    std::memcpy(palette, bitmap.Block() + 52, 8);
    EXPECT_EQ(palette[0], 0x00102030u);
    EXPECT_EQ(palette[1], 0x00FFEEDDu);
    TBitmap copy;
    copy.Assign(&bitmap);
    // The copy must carry the palette along as well: without it the rows would sit elsewhere in
    // the block.
    EXPECT_EQ(copy.GetRows(0, nullptr, nullptr) - copy.Block(), 60);

    // Thirty-two bits with the usual channel masks: the rows are plain pixels.
    const std::vector<uint8_t> masked = file(2, 1, 32, 3, {0x00FF0000, 0x0000FF00, 0x000000FF},
                                             {{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}});
    ASSERT_TRUE(bitmap.LoadFromStream(masked.data(), masked.size()));
    EXPECT_EQ(bitmap.GetPixelFormat(), BITMAP_FORMAT_32);
    const auto* p = reinterpret_cast<const uint32_t*>(bitmap.GetRows(0, nullptr, nullptr));
    // The bytes 11 22 33 44 read as one little-endian word. The top byte, which none of the three
    // masks covers, is kept as it stands.
    EXPECT_EQ(p[0], 0x44332211u);
    EXPECT_EQ(p[1], 0x88776655u);

    // Other masks put the channels elsewhere in the pixel: read as plain pixels, red and blue would change
    // places (or worse), so such a file is refused, as is one whose masks are missing in front of its bits.
    const struct
    {
        const char* name;
        // Given in the order red, green, blue, directly after the header. With an empty list the
        // bits offset is 54 and leaves no room for masks.
        std::vector<uint32_t> masks;
    } refused[] = {
        {"red in the low byte", {0x000000FF, 0x0000FF00, 0x00FF0000}},
        {"channels in the top three bytes", {0xFF000000, 0x00FF0000, 0x0000FF00}},
        {"no masks before the bits", {}},
    };
    for (const auto& c : refused)
    {
        const std::vector<uint8_t> other = file(1, 1, 32, 3, c.masks, {{0x10, 0x20, 0x30, 0xFF}});
        EXPECT_FALSE(bitmap.LoadFromStream(other.data(), other.size())) << c.name;
        // The same object held a good picture before this loop, so a refused file must also drop
        // what was loaded earlier instead of leaving the old pixels in place.
        EXPECT_EQ(bitmap.Block(), nullptr) << c.name;
    }
}

TEST(TBitmapStream, DamagedHeadersLeaveTheBitmapEmpty)
{
    struct Case
    {
        const char* name;
        size_t at;
        uint32_t value;
        // Bytes taken off the end of the file. The last stored row is 9 bytes of pixels and 3 of
        // padding, so a cut of 5 reaches two pixel bytes, where a cut of 3 would have removed
        // padding alone.
        size_t cut;
    };
    const Case cases[] = {
        {"bits offset past the file", 10, 100000, 0},
        {"bits offset inside the header", 10, 20, 0},
        {"height larger than the pixels", 22, 400, 0},
        {"negative width", 18, 0xFFFFFFF0u, 0},
        {"compressed", 30, 1, 0},
        {"last row cut short", 0, 0, 5},
        {"not a BMP", 0, 0x4D4D, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> file = MakeBmp(3, 2, 24, {}, Gradient24);
        // A value of 0 means the header is left as it is, so this table cannot express a field
        // overwritten with zero. Otherwise four bytes are replaced: the bad signature also clears
        // the low half of the file size behind it.
        if (c.value != 0) Put32(file, c.at, c.value);
        file.resize(file.size() - c.cut);
        TBitmap bitmap;
        EXPECT_FALSE(bitmap.LoadFromStream(file.data(), file.size()));
        EXPECT_EQ(bitmap.Block(), nullptr);
    }
}

TEST(TBitmapShape, StrideFollowsFormatAndTheLoaderHasOneFrame)
{
    TBitmap bitmap;
    bitmap.SetWidth(10);
    bitmap.SetPixelFormat(BITMAP_FORMAT_24);
    EXPECT_EQ(bitmap.Stride(), 30);
    const uint32_t pixels[2] = {0xFF0000FFu, 0x80FFFFFFu};
    BitmapLoader* loader = BitmapLoader_FromPixels(pixels, 2, 1);
    ASSERT_NE(loader, nullptr);
    // The loader holds one picture, so any index but 0 is expected to give null, and callers have
    // to test for it.
    EXPECT_EQ(loader->CreateFrame(1), nullptr);
    TBitmap* frame = loader->CreateFrame(0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetWidth(), 2);
    EXPECT_EQ(std::memcmp(frame->GetRows(0, nullptr, nullptr), pixels, 8), 0);
    // A frame belongs to whoever asked for it and is deleted apart from its loader.
    delete frame;
    delete loader;
}

TEST(TBitmapShape, EveryFormatHasItsOwnStride)
{
    // Width 10; one- and four-bit rows keep their last partial byte.
    const int32_t expected[] = {2, 5, 10, 20, 20, 30, 40};
    // The table is indexed by format - 1, so the formats must run without gaps from 1 to 7. A
    // format added between them needs its own entry, or the loop reads past the table.
    for (int32_t format = BITMAP_FORMAT_1; format <= BITMAP_FORMAT_32; ++format)
        EXPECT_EQ(Bitmap_Stride(format, 10), expected[format - 1]) << "format " << format;
    EXPECT_EQ(Bitmap_Stride(BITMAP_FORMAT_24, 3), 9) << "rows are not padded to four bytes";
}

TEST(TBitmapShape, AssignCopiesTheBlockAndEveryChangeIsCounted)
{
    TBitmap source;
    // The count starts at -1, so the first change brings it to 0.
    EXPECT_EQ(source.ChangeCount(), -1);
    source.SetPixelFormat(BITMAP_FORMAT_24);
    source.SetWidth(2);
    source.SetHeight(2);
    uint8_t* row = nullptr;
    int32_t stride = 0;
    // Asking for a row is what allocates the block, with the format and size set so far; this is
    // why those are set first and why the call itself counts as a change.
    source.GetRows(1, &row, &stride);
    EXPECT_EQ(stride, 6);
    row[0] = 0x5A;
    EXPECT_EQ(source.ChangeCount(), 3) << "format, width, height and the new block";
    TBitmap copy;
    copy.Assign(&source);
    EXPECT_EQ(copy.GetWidth(), 2);
    EXPECT_EQ(copy.GetPixelFormat(), BITMAP_FORMAT_24);
    // Different addresses show a deep copy: writing to one bitmap must not reach the other.
    ASSERT_NE(copy.Block(), source.Block());
    copy.GetRows(1, &row, nullptr);
    EXPECT_EQ(row[0], 0x5A);
    copy.Assign(&copy);
    ASSERT_EQ(copy.GetWidth(), 2) << "assigned to itself, a bitmap keeps its size and pixels";
    copy.GetRows(1, &row, nullptr);
    EXPECT_EQ(row[0], 0x5A);

    // The format comes from the copied block's header, not from what the source says now; without a block
    // only the size is taken.
    source.SetPixelFormat(BITMAP_FORMAT_32);
    TBitmap fromHeader;
    fromHeader.Assign(&source);
    // The block was allocated at 24 bits and still holds such rows. Taking the newer 32-bit
    // setting would give a stride of 8 over rows that are 6 bytes long.
    EXPECT_EQ(fromHeader.GetPixelFormat(), BITMAP_FORMAT_24);
    EXPECT_EQ(fromHeader.Stride(), 6);
    TBitmap empty;
    empty.SetPixelFormat(BITMAP_FORMAT_16);
    empty.SetWidth(5);
    empty.SetHeight(3);
    TBitmap sized;
    sized.Assign(&empty);
    EXPECT_EQ(sized.GetWidth(), 5);
    EXPECT_EQ(sized.GetHeight(), 3);
    // The source's 16-bit setting is not carried over when there is no block to read it from.
    EXPECT_EQ(sized.GetPixelFormat(), BITMAP_FORMAT_32);
    EXPECT_EQ(sized.Block(), nullptr);
}

TEST(CBitmap32Ops, ConversionsKeepOrDropAlphaByFormat)
{
    TBitmap bitmap;
    bitmap.SetPixelFormat(BITMAP_FORMAT_32);
    bitmap.SetWidth(1);
    bitmap.SetHeight(1);
    uint8_t* bits = bitmap.GetRows(0, nullptr, nullptr);
    const uint8_t bgra[4] = {0x11, 0x22, 0x33, 0x44};
    std::memcpy(bits, bgra, 4);
    // The three flags are background removal, edge smoothing and keeping the source's alpha. Both
    // results come from the same pixel and differ in the last flag alone.
    CBitmap32* opaque = CBitmap32::FromTBitmapMode(&bitmap, false, false, false);
    CBitmap32* kept = CBitmap32::FromTBitmapMode(&bitmap, false, false, true);
    EXPECT_EQ(opaque->At(0, 0), 0xFF332211u) << "a 32-bit source's alpha is ignored";
    EXPECT_EQ(kept->At(0, 0), 0x44332211u);
    TBitmap* back = kept->ToTBitmap();
    ASSERT_NE(back, nullptr);
    const uint8_t* out = back->GetRows(0, nullptr, nullptr);
    // The order of red and blue is turned round on the way out: the source bytes were blue first,
    // 11 22 33 44, and the result starts with red.
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{0x33, 0x22, 0x11, 0x44}))
        << "written red, green, blue, alpha";
    delete back;
    bitmap.Clear();
    bitmap.SetPixelFormat(BITMAP_FORMAT_16);
    CBitmap32* refused = CBitmap32::FromTBitmap(&bitmap, false, false);
    // A format that cannot be converted still yields an object, marked invalid, so callers must
    // ask IsValid instead of testing for null, and must delete it all the same.
    EXPECT_FALSE(refused->IsValid());
    EXPECT_EQ(refused->ToTBitmap(), nullptr);
    for (CBitmap32* b : {opaque, kept, refused})
        delete b;
}

TEST(CBitmap32Ops, SmoothingTakesThirtyTwoPerTransparentNeighbourInOnePass)
{
    struct Case
    {
        const char* what;
        int32_t w, h;
        // The pass works in place from left to right. In the second row 32 - 32 gives 0, so the
        // next pixel now has a transparent neighbour and falls to 223. In the 2 x 2 case each
        // lower pixel loses 64, one share for the pixel above and one for the diagonal; places
        // outside the image do not count.
        std::vector<uint32_t> alphas, expected;
    } cases[] = {
        {"a faint neighbour keeps what is left", 3, 1, {0, 40, 255}, {0, 8, 255}},
        {"a pixel that drops to 0 softens the next one", 4, 1, {0, 32, 255, 255}, {0, 0, 223, 255}},
        {"two transparent neighbours take 64", 2, 2, {0, 0, 255, 255}, {0, 0, 191, 191}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint32_t> px;
        for (uint32_t a : c.alphas)
            px.push_back(a << 24 | 0x123456u);
        CBitmap32* b = Pixels(c.w, c.h, px);
        b->SmoothEdges();
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(b->Pixels()[i] >> 24, c.expected[i]) << c.what << ", pixel " << i;
        delete b;
    }
}

TEST(CBitmap32Ops, EveryGradientKindBlendsByItsOwnDistance)
{
    // Black to white on 6 × 6 (4 × 4 for the one-sided kinds): the blue byte is round(255 t).
    struct Case
    {
        int32_t kind, w, h, x, y;
        uint32_t blue;
    } cases[] = {
        {1, 4, 4, 0, 3, 191},  {1, 4, 4, 3, 1, 64},   // vertical: t = y / h
        {2, 6, 6, 0, 0, 0},    {2, 6, 6, 1, 2, 85},   {2, 6, 6, 3, 3, 170}, // rectangle: nearest edge / g
        {3, 6, 6, 0, 0, 0},    {3, 6, 6, 2, 2, 85},   {3, 6, 6, 1, 3, 85},  {3, 6, 6, 3, 3, 170}, // ellipse rings
        {4, 6, 6, 2, 0, 170},  {4, 6, 6, 5, 4, 0},    // two-sided horizontal
        {5, 6, 6, 0, 2, 170},  {5, 6, 6, 4, 5, 0},    // two-sided vertical
    };
    // For the two-sided kinds g is half the shorter side, 3 on a 6 x 6 image. At (3, 3) the right
    // edge is nearest, 6 - 1 - 3 = 2 pixels away, so t = 2 / 3 and the byte is 170; the centre
    // never reaches white.
    for (const Case& c : cases)
    {
        CBitmap32* g = CBitmap32::FromGradient(c.w, c.h, 0x000000, 0xFFFFFF, c.kind);
        EXPECT_EQ(g->At(c.x, c.y), 0xFF000000u | c.blue * 0x010101u)
            << "kind " << c.kind << " at (" << c.x << ", " << c.y << ")";
        delete g;
    }
    // Both colours are white, so black can only mean that nothing was painted, while the alpha is
    // still opaque.
    CBitmap32* unknown = CBitmap32::FromGradient(2, 2, 0xFFFFFF, 0xFFFFFF, 9);
    EXPECT_EQ(unknown->At(1, 1), 0xFF000000u) << "an unknown kind stays black";
    delete unknown;
}

// The ellipse is made of rings, each painting its ellipse over the one before; every pixel ends as the rings
// painted it, at even and odd sides, flat images and images of one pixel.
TEST(CBitmap32Ops, TheEllipseGradientIsItsRingsPaintedInTurn)
{
    const uint32_t c1 = 0x102030, c2 = 0xF0E0D0;
    auto argb = [&](double t)
    {
        // Engine colours keep red in the low byte and ARGB keeps it in the third, so the outer
        // channels change places: 0x102030 becomes 0xFF302010.
        const uint32_t engine = CBitmap32_Blend(c1, c2, t);
        return 0xFF000000u | (engine & 0xFF) << 16 | (engine & 0xFF00) | (engine >> 16 & 0xFF);
    };
    for (const auto& [w, h] : {std::pair{1, 1}, {2, 3}, {7, 4}, {16, 16}, {33, 10}, {5, 40}, {64, 63}})
    {
        // Corners that lie outside even the largest ellipse are never painted by a ring and keep
        // the first colour, so the buffer starts filled with it.
        std::vector<uint32_t> rings(size_t(w) * h, argb(0.0));
        const double g = std::min(w, h) / 2.0;
        // i is compared with a fraction when the shorter side is odd: a side of 5 gives g = 2.5
        // and so rings 0, 1 and 2, and a single pixel still gets ring 0. As i stays below g, the
        // radii below stay above 0 and the divisions are defined.
        for (int32_t i = 0; i < g; ++i)
        {
            const double rx = (w - 2.0 * i) / 2.0, ry = (h - 2.0 * i) / 2.0;
            for (int32_t y = i; y <= h - 1 - i; ++y)
                for (int32_t x = i; x <= w - 1 - i; ++x)
                {
                    const double dx = (x - w / 2.0) / rx, dy = (y - h / 2.0) / ry;
                    // The rings must run from the outside in, because a later one overwrites the
                    // earlier: a pixel ends with the highest i whose ellipse still contains it.
                    if (dx * dx + dy * dy <= 1.0) rings[size_t(y) * w + x] = argb(i / g);
                }
        }
        CBitmap32* made = CBitmap32::FromGradient(w, h, c1, c2, 3);
        // Mismatches are added up so that a broken ring gives one failure per size instead of one
        // per pixel.
        int32_t differing = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                differing += made->At(x, y) != rings[size_t(y) * w + x];
        EXPECT_EQ(differing, 0) << w << " x " << h;
        delete made;
    }
}

TEST(CBitmap32Ops, PartsColoursAndBoundsAtTheirEdges)
{
    CBitmap32* source = CBitmap32::FromColour(4, 3, 0x0000FF);
    CBitmap32* whole = CBitmap32::FromPart(source, 0, 0, 4, 3);
    CBitmap32* tooWide = CBitmap32::FromPart(source, 0, 0, 5, 3);
    EXPECT_TRUE(whole->IsValid());
    // A part that reaches one column past the source is refused whole, not clipped to fit.
    EXPECT_FALSE(tooWide->IsValid());
    EXPECT_EQ(source->At(0, 0), 0xFFFF0000u) << "engine red becomes ARGB red";
    CBitmap32* tiny = CBitmap32::FromColour(0, 0, 0);
    // An empty size is raised to one pixel each way.
    EXPECT_EQ(tiny->GetWidth(), 1);
    EXPECT_EQ(tiny->GetHeight(), 1);

    std::vector<uint32_t> px(10 * 10, 0);
    // Alpha 1 with black colour is the faintest pixel that is not fully transparent, and the box
    // must still find it.
    px[7 * 10 + 5] = 0x01000000u;
    CBitmap32* one = Pixels(10, 10, px);
    BitmapRect* box = one->GetBoundingBox();
    EXPECT_EQ(box->left, 5);
    EXPECT_EQ(box->top, 7);
    // The right and bottom edges are inclusive: one pixel gives right equal to left, so the width
    // is right - left + 1.
    EXPECT_EQ(box->right, 5);
    EXPECT_EQ(box->bottom, 7);
    // The box is released through the memory manager, not with delete as the bitmaps are.
    MemoryManager::Free(box);
    for (CBitmap32* b : {source, whole, tooWide, tiny, one})
        delete b;
}

TEST(CBitmap32Ops, RemovingTheBottomLeftColourBleedsNeighboursIntoTheHoles)
{
    const uint32_t magenta = 0xFFFF00FFu, green = 0xFF00FF00u;
    // The rows are green, magenta, green and magenta, green, magenta, so the bottom-left pixel
    // makes magenta the key colour, and each hole has green beside it.
    CBitmap32* b = Pixels(3, 2, {green, magenta, green, magenta, green, magenta});
    b->RemoveBackground();
    EXPECT_EQ(b->At(1, 0), 0x0000FF00u) << "transparent, with its left neighbour's colour";
    EXPECT_EQ(b->At(0, 1), 0x0000FF00u) << "transparent, takes the right neighbour (left is outside)";
    EXPECT_EQ(b->At(0, 0), green);
    delete b;
}

TEST(CBitmap32Ops, BleedingTakesTheFirstOpaqueNeighbourAndFilledHolesDoNotSpread)
{
    // A hole in the middle of 3 x 3 whose corners are opaque: the holes beside it are filled from the corners
    // earlier in the pass, and being still transparent, they give the middle nothing.
    const uint32_t corner = 0xFF0000AAu, red = 0xFFFF0000u, blue = 0xFF0000FFu, green = 0xFF00FF00u,
                   white = 0xFFFFFFFFu;
    struct Case
    {
        const char* what;
        uint32_t left, right, above, below, middle;
    } cases[] = {
        {"left comes first", red, blue, green, white, 0x00FF0000u},
        {"then right", 0, blue, green, white, 0x000000FFu},
        {"then above", 0, 0, green, white, 0x0000FF00u},
        {"then below", 0, 0, 0, white, 0x00FFFFFFu},
        {"filled holes are no source", 0, 0, 0, 0, 0u},
    };
    for (const Case& c : cases)
    {
        // The nine pixels go in row by row, which puts the four sides around a transparent middle.
        // A side of 0 is itself a hole, and the corner colour 0xAA reaching the middle would
        // betray a filled hole or a diagonal used as a source.
        CBitmap32* b = Pixels(3, 3, {corner, c.above, corner, c.left, 0, c.right, corner, c.below, corner});
        b->BleedTransparent();
        EXPECT_EQ(b->At(1, 1), c.middle) << c.what;
        delete b;
    }
}

TEST(CBitmap32Ops, ConversionsSoftenEdgesOnlyAfterRemovingTheBackground)
{
    // One 32-bit row kept with its alpha: the key colour at the bottom-left, two green pixels and a transparent
    // blue one.
    TBitmap bitmap;
    bitmap.SetPixelFormat(BITMAP_FORMAT_32);
    bitmap.SetWidth(4);
    bitmap.SetHeight(1);
    uint8_t* bits = bitmap.GetRows(0, nullptr, nullptr);
    // Each pixel is stored blue, green, red, alpha, so the last four bytes are a blue with alpha
    // 0. With one row, the first pixel is also the bottom-left one and gives the key colour.
    const uint8_t bgra[16] = {0xFF, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0xFF,
                              0x00, 0xFF, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00};
    std::memcpy(bits, bgra, sizeof bgra);
    struct Case
    {
        bool remove, smooth;
        // With removal, the key pixel and the blue one both end transparent with the green of
        // their neighbour. Smoothing then finds one transparent neighbour beside each green pixel:
        // 255 - 32 = 223, which is 0xDF.
        std::vector<uint32_t> expected;
    } cases[] = {
        {false, false, {0xFFFF00FFu, 0xFF00FF00u, 0xFF00FF00u, 0x000000FFu}},
        {false, true, {0xFFFF00FFu, 0xFF00FF00u, 0xFF00FF00u, 0x000000FFu}}, // softening alone does nothing
        {true, false, {0x0000FF00u, 0xFF00FF00u, 0xFF00FF00u, 0x0000FF00u}},
        {true, true, {0x0000FF00u, 0xDF00FF00u, 0xDF00FF00u, 0x0000FF00u}},
    };
    for (const Case& c : cases)
    {
        CBitmap32* b = CBitmap32::FromTBitmapMode(&bitmap, c.remove, c.smooth, true);
        ASSERT_TRUE(b->IsValid());
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(b->At(x, 0), c.expected[size_t(x)]) << "remove " << c.remove << ", smooth " << c.smooth
                                                           << ", pixel " << x;
        delete b;
    }
}

TEST(CBitmap32Ops, GradientsStretchAndAlphaFromIntensity)
{
    CBitmap32* g = CBitmap32::FromGradient(4, 1, 0x000000, 0xFFFFFF, 0);
    // t is x / width, so the last column stops at 3 / 4: 191.25 rounds to 191, and the second
    // colour itself is not reached.
    const uint32_t expected[4] = {0, 64, 128, 191};
    for (int32_t x = 0; x < 4; ++x)
        EXPECT_EQ(g->At(x, 0) & 0xFF, expected[x]) << "column " << x;
    g->Stretch(8, 2);
    // Column 7 of 8 maps to 7 * 4 / 8 = 3.5, taken as source column 3; column 2 maps to exactly 1.
    EXPECT_EQ(g->At(7, 1) & 0xFF, 191u) << "nearest pixel, rounding down";
    EXPECT_EQ(g->At(2, 0) & 0xFF, 64u);
    CBitmap32* grey = Pixels(2, 1, {0xFF303030u, 0xFFFFFFFFu});
    CBitmap32* target = Pixels(3, 1, {0xFF112233u, 0x20445566u, 0xFF778899u});
    // Each alpha becomes the smaller of itself and the grey level: 0x30 replaces 0xFF in the first
    // pixel, while 0xFF cannot raise the 0x20 of the second. The grey image is one column
    // narrower, so the third pixel is left alone.
    target->AlphaFromIntensity(grey);
    EXPECT_EQ(target->At(0, 0), 0x30112233u);
    EXPECT_EQ(target->At(1, 0), 0x20445566u) << "alpha only ever goes down";
    EXPECT_EQ(target->At(2, 0), 0xFF778899u) << "outside the overlap";
    for (CBitmap32* b : {g, grey, target})
        delete b;
}

TEST(ColourHelpers, MergeAndHsvAsTheBuiltInsGiveThem)
{
    // Half of 255 is 127.5 and rounds up to 0x80 in both channels.
    EXPECT_EQ(Colour_Merge(0x0000FF, 0xFF0000, 0.5), 0x800080u);
    const struct
    {
        // Hue runs over 0 to 255, so a third of the circle is 85, and the result has red in its
        // low byte. With saturation 0 the hue does not matter: 33, 0, 200 is plain grey 0xC8.
        uint32_t h, s, v, rgb;
    } cases[] = {{0, 255, 255, 0x0000FF}, {85, 255, 255, 0x00FF00}, {170, 255, 255, 0xFF0000},
                 {33, 0, 200, 0xC8C8C8},  {0, 0, 254, 0xFEFEFE},   {0, 0, 1, 0x010101}};
    for (const auto& c : cases)
        EXPECT_EQ(Colour_MakeHSV(c.h, c.s, c.v), c.rgb) << "hsv " << c.h << "," << c.s << "," << c.v;
    uint8_t hsv[3];
    Colour_GetHSV(0x00FF00, hsv);
    EXPECT_EQ(hsv[0], 85);
    // A channel of 254 stays 254: only what rounds past 254 becomes 255.
    Colour_GetHSV(0xFEFEFE, hsv);
    EXPECT_EQ(hsv[2], 254);
    Colour_GetHSV(0x0000FE, hsv);
    EXPECT_EQ(hsv[1], 255);
    EXPECT_EQ(hsv[2], 254);
    EXPECT_EQ(Colour_FloatToByte(2.0), 255u);
    EXPECT_EQ(Colour_FloatToByte(-1.0), 0u);
    // Unlike the merge above, this conversion drops the fraction: 127.5 becomes 127. Values
    // outside 0 to 1 are clamped first.
    EXPECT_EQ(Colour_FloatToByte(0.5), 127u);
}

class PngWrite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder = std::filesystem::temp_directory_path() / ("pngwrite-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        Run_SetSaveDirectory((folder.string() + "/").c_str());
    }
    void TearDown() override
    {
        // The save directory is not part of the fixture and would outlive it, so it is set away
        // from the folder before the folder is deleted.
        Run_SetSaveDirectory("");
        std::filesystem::remove_all(folder);
    }
    // A missing or unreadable file gives an empty vector, so a caller must check for that before
    // decoding. The size is corrected to what was really read.
    std::vector<uint8_t> Written(const std::filesystem::path& name) const
    {
        const std::filesystem::path path = folder / name;
        std::vector<uint8_t> bytes(std::filesystem::exists(path) ? std::filesystem::file_size(path) : 0);
        FILE* f = std::fopen(path.c_str(), "rb");
        if (f == nullptr) return {};
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
        std::fclose(f);
        return bytes;
    }
    std::filesystem::path folder;
};

// A strip wider than the PNG library's default limit of a million pixels (a long sprite strip) is still written.
TEST_F(PngWrite, AStripWiderThanAMillionPixelsIsWritten)
{
    const int32_t width = 1000001;
    std::vector<uint8_t> rgba(size_t(width) * 4, 0x7f);
    EXPECT_TRUE(write_png_file("wide.png", rgba.data(), width, 1));
    EXPECT_TRUE(std::filesystem::exists(folder / "wide.png"));
}

TEST_F(PngWrite, AWrittenFileDecodesBackUnchanged)
{
    std::vector<uint8_t> rgba;
    // The alpha runs from 0 to 253 and every channel has its own step, so swapped channels, colour
    // multiplied by alpha, or colour lost under alpha 0 would all show.
    for (int i = 0; i < 6 * 4; ++i)
        rgba.insert(rgba.end(), {uint8_t(i * 10), uint8_t(255 - i), uint8_t(i * 3), uint8_t(i * 11)});
    // The backslash counts as a folder separator, and the folder shots does not exist yet, so
    // writing has to create it.
    ASSERT_TRUE(write_png_file("shots\\frame.png", rgba.data(), 6, 4));
    const std::vector<uint8_t> bytes = Written(std::filesystem::path("shots") / "frame.png");
    ASSERT_FALSE(bytes.empty());
    int32_t w = 0, h = 0;
    const uint32_t* pixels = PNG_Decode(bytes.data(), int32_t(bytes.size()), &w, &h, false);
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(w, 6);
    ASSERT_EQ(h, 4);
    for (int i = 0; i < 24; ++i)
    {
        const uint8_t* p = &rgba[size_t(i) * 4];
        EXPECT_EQ(pixels[i], uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]) << i;
    }
    // The pixels belong to the decoder until this call, so it must come after the last comparison.
    PNG_Release();
}

// A strip of many frames (sprite_save_strip of 100 frames 400 pixels wide) is read back whole and cut into its
// frames, as sprite_add reads it.
TEST_F(PngWrite, AWideStripReadsBackAndCutsIntoItsFrames)
{
    const int32_t frames = 100, frameWidth = 400, width = frames * frameWidth, height = 2;
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
            // Red holds the frame number, green the column inside the frame modulo 256 and blue
            // the row, so any pixel tells where in the strip it came from.
            p[0] = uint8_t(x / frameWidth), p[1] = uint8_t(x % frameWidth), p[2] = uint8_t(y), p[3] = 255;
        }
    ASSERT_TRUE(write_png_file("strip.png", rgba.data(), width, height));
    const std::vector<uint8_t> bytes = Written("strip.png");
    int32_t w = 0, h = 0;
    const uint32_t* pixels = PNG_Decode(bytes.data(), int32_t(bytes.size()), &w, &h, false);
    ASSERT_NE(pixels, nullptr) << "a " << width << " x " << height << " strip";
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, height);
    std::unique_ptr<BitmapLoader> loader(BitmapLoader_FromPixels(pixels, w, h));
    // The decoder's pixels go as soon as the loader is built, so the loader must own a copy and
    // nothing below may use the pointer again.
    PNG_Release();
    ASSERT_NE(loader, nullptr);
    std::unique_ptr<TBitmap> image(loader->CreateFrame(0));
    ASSERT_NE(image, nullptr);
    std::unique_ptr<CBitmap32> whole(CBitmap32::FromTBitmapMode(image.get(), false, false, true));
    ASSERT_TRUE(whole->IsValid());
    std::unique_ptr<CBitmap32> last(CBitmap32::FromPart(whole.get(), (frames - 1) * frameWidth, 0, frameWidth, height));
    ASSERT_TRUE(last->IsValid());
    EXPECT_EQ(last->At(0, 0), 0xFF630000u) << "red names the frame";
    // Frame 99 is 0x63, and column 399 leaves 399 - 256 = 143, or 0x8F; row 1 gives the blue.
    EXPECT_EQ(last->At(frameWidth - 1, 1), 0xFF638F01u);
}

TEST_F(PngWrite, NamesOutsideTheSaveAreaAreRefused)
{
    uint8_t pixel[4] = {1, 2, 3, 4};
    // The second name goes down one folder and up two, so it ends beside the save folder just like
    // the first, provided backslashes are treated as separators before the check.
    for (const char* name : {"../escape.png", "a\\..\\..\\escape.png", "/tmp/absolute.png", ""})
        EXPECT_FALSE(write_png_file(name, pixel, 1, 1)) << name;
    // Both relative names would have landed at this one path, so a single look covers a write that
    // failed only after creating the file.
    EXPECT_FALSE(std::filesystem::exists(folder.parent_path() / "escape.png"));
}

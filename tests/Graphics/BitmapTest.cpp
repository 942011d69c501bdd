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

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    std::memcpy(b.data() + at, &v, 4);
}

// A bottom-up BMP file of the given bits per pixel with 4-byte padded rows; pixel(x, y) gives the bytes
// of one pixel (one byte for 8 bits, blue-green-red for 24), y counted from the top.
std::vector<uint8_t> MakeBmp(int32_t width, int32_t height, int32_t bits, const std::vector<uint32_t>& palette,
                             uint32_t (*pixel)(int32_t x, int32_t y))
{
    const int32_t stride = (width * bits + 31) / 32 * 4;
    const uint32_t bitsAt = 54 + uint32_t(palette.size()) * 4;
    std::vector<uint8_t> b(bitsAt + size_t(stride) * height, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, uint32_t(b.size()));
    Put32(b, 10, bitsAt);
    Put32(b, 14, 40);
    Put32(b, 18, uint32_t(width));
    Put32(b, 22, uint32_t(height));
    b[26] = 1;
    b[28] = uint8_t(bits);
    for (size_t i = 0; i < palette.size(); ++i)
        Put32(b, 54 + 4 * i, palette[i]);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            uint8_t* row = b.data() + bitsAt + size_t(stride) * (height - 1 - y);
            const uint32_t p = pixel(x, y);
            if (bits == 8) row[x] = uint8_t(p);
            else std::memcpy(row + 3 * x, &p, 3);
        }
    return b;
}

uint32_t Gradient24(int32_t x, int32_t y)
{
    return uint32_t(x * 40 + 1) | uint32_t(y * 50 + 2) << 8 | 0x77u << 16;
}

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
    EXPECT_EQ(bitmap.Stride(), 9);
    int32_t stride = 0;
    const uint8_t* rows = bitmap.GetRows(0, nullptr, &stride);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
        {
            uint32_t p = 0;
            std::memcpy(&p, rows + y * stride + 3 * x, 3);
            EXPECT_EQ(p, Gradient24(x, y)) << "pixel " << x << "," << y;
        }
}

TEST(TBitmapStream, An8BitFileTakesItsPaletteAndBecomesOpaque32Bit)
{
    const std::vector<uint8_t> file =
        MakeBmp(5, 1, 8, {0x00112233, 0x00AABBCC}, [](int32_t x, int32_t) { return uint32_t(x % 2); });
    TBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadFromStream(file.data(), file.size()));
    EXPECT_EQ(bitmap.GetPixelFormat(), BITMAP_FORMAT_32);
    const auto* p = reinterpret_cast<const uint32_t*>(bitmap.GetRows(0, nullptr, nullptr));
    EXPECT_EQ(p[0], 0xFF112233u);
    EXPECT_EQ(p[1], 0xFFAABBCCu);
    EXPECT_EQ(p[4], 0xFF112233u);
}

TEST(TBitmapStream, A15BitFileStoresTwoBytesAPixel)
{
    // Width 100: 200 bytes of pixels a row, where 15 bits a pixel would wrongly give 188.
    auto file = [](size_t rowBytes) {
        std::vector<uint8_t> b = MakeBmp(1, 1, 24, {}, Gradient24);
        b.resize(54 + rowBytes * 2);
        Put32(b, 18, 100);
        Put32(b, 22, 2);
        b[28] = 15;
        for (size_t i = 54; i < b.size(); ++i)
            b[i] = uint8_t(i);
        return b;
    };
    const std::vector<uint8_t> whole = file(200), short188 = file(188);
    TBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadFromStream(whole.data(), whole.size()));
    EXPECT_EQ(bitmap.Stride(), 200);
    const uint8_t* rows = bitmap.GetRows(0, nullptr, nullptr);
    EXPECT_EQ(rows[199], uint8_t(54 + 200 + 199)) << "the top row is the file's last";
    EXPECT_FALSE(bitmap.LoadFromStream(short188.data(), short188.size()));
}

TEST(TBitmapStream, DamagedHeadersLeaveTheBitmapEmpty)
{
    struct Case
    {
        const char* name;
        size_t at;
        uint32_t value;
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
    EXPECT_EQ(loader->CreateFrame(1), nullptr);
    TBitmap* frame = loader->CreateFrame(0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetWidth(), 2);
    EXPECT_EQ(std::memcmp(frame->GetRows(0, nullptr, nullptr), pixels, 8), 0);
    delete frame;
    delete loader;
}

TEST(CBitmap32Ops, PartsColoursAndBoundsAtTheirEdges)
{
    CBitmap32* source = CBitmap32::FromColour(4, 3, 0x0000FF);
    CBitmap32* whole = CBitmap32::FromPart(source, 0, 0, 4, 3);
    CBitmap32* tooWide = CBitmap32::FromPart(source, 0, 0, 5, 3);
    EXPECT_TRUE(whole->IsValid());
    EXPECT_FALSE(tooWide->IsValid());
    EXPECT_EQ(source->At(0, 0), 0xFFFF0000u) << "engine red becomes ARGB red";
    CBitmap32* tiny = CBitmap32::FromColour(0, 0, 0);
    EXPECT_EQ(tiny->GetWidth(), 1);
    EXPECT_EQ(tiny->GetHeight(), 1);

    std::vector<uint32_t> px(10 * 10, 0);
    px[7 * 10 + 5] = 0x01000000u;
    CBitmap32* one = Pixels(10, 10, px);
    BitmapRect* box = one->GetBoundingBox();
    EXPECT_EQ(box->left, 5);
    EXPECT_EQ(box->top, 7);
    EXPECT_EQ(box->right, 5);
    EXPECT_EQ(box->bottom, 7);
    MemoryManager::Free(box);
    for (CBitmap32* b : {source, whole, tooWide, tiny, one})
        delete b;
}

TEST(CBitmap32Ops, RemovingTheBottomLeftColourBleedsNeighboursIntoTheHoles)
{
    const uint32_t magenta = 0xFFFF00FFu, green = 0xFF00FF00u;
    CBitmap32* b = Pixels(3, 2, {green, magenta, green, magenta, green, magenta});
    b->RemoveBackground();
    EXPECT_EQ(b->At(1, 0), 0x0000FF00u) << "transparent, with its left neighbour's colour";
    EXPECT_EQ(b->At(0, 1), 0x0000FF00u) << "transparent, takes the right neighbour (left is outside)";
    EXPECT_EQ(b->At(0, 0), green);
    delete b;
}

TEST(CBitmap32Ops, GradientsStretchAndAlphaFromIntensity)
{
    CBitmap32* g = CBitmap32::FromGradient(4, 1, 0x000000, 0xFFFFFF, 0);
    const uint32_t expected[4] = {0, 64, 128, 191};
    for (int32_t x = 0; x < 4; ++x)
        EXPECT_EQ(g->At(x, 0) & 0xFF, expected[x]) << "column " << x;
    g->Stretch(8, 2);
    EXPECT_EQ(g->At(7, 1) & 0xFF, 191u) << "nearest pixel, rounding down";
    EXPECT_EQ(g->At(2, 0) & 0xFF, 64u);
    CBitmap32* grey = Pixels(2, 1, {0xFF303030u, 0xFFFFFFFFu});
    CBitmap32* target = Pixels(3, 1, {0xFF112233u, 0x20445566u, 0xFF778899u});
    target->AlphaFromIntensity(grey);
    EXPECT_EQ(target->At(0, 0), 0x30112233u);
    EXPECT_EQ(target->At(1, 0), 0x20445566u) << "alpha only ever goes down";
    EXPECT_EQ(target->At(2, 0), 0xFF778899u) << "outside the overlap";
    for (CBitmap32* b : {g, grey, target})
        delete b;
}

TEST(ColourHelpers, MergeAndHsvAsTheBuiltInsGiveThem)
{
    EXPECT_EQ(Colour_Merge(0x0000FF, 0xFF0000, 0.5), 0x800080u);
    const struct
    {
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
    EXPECT_EQ(Colour_FloatToByte(0.5), 127u);
}

class PngWrite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() / ("pngwrite-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        Run_SetSaveDirectory((folder.string() + "/").c_str());
    }
    void TearDown() override
    {
        Run_SetSaveDirectory("");
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
};

TEST_F(PngWrite, AWrittenFileDecodesBackUnchanged)
{
    std::vector<uint8_t> rgba;
    for (int i = 0; i < 6 * 4; ++i)
        rgba.insert(rgba.end(), {uint8_t(i * 10), uint8_t(255 - i), uint8_t(i * 3), uint8_t(i * 11)});
    ASSERT_TRUE(write_png_file("shots\\frame.png", rgba.data(), 6, 4));
    const std::filesystem::path written = folder / "shots" / "frame.png";
    ASSERT_TRUE(std::filesystem::exists(written));
    FILE* f = std::fopen(written.c_str(), "rb");
    std::vector<uint8_t> bytes(std::filesystem::file_size(written));
    ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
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
    PNG_Release();
}

TEST_F(PngWrite, NamesOutsideTheSaveAreaAreRefused)
{
    uint8_t pixel[4] = {1, 2, 3, 4};
    for (const char* name : {"../escape.png", "a\\..\\..\\escape.png", "/tmp/absolute.png", ""})
        EXPECT_FALSE(write_png_file(name, pixel, 1, 1)) << name;
    EXPECT_FALSE(std::filesystem::exists(folder.parent_path() / "escape.png"));
}

// Decoding PNG, JPEG and GIF images from memory, and refusing damaged ones without crashing.
#include "Files/Graphics/DDS_Reader.h"
#include "Files/Graphics/JPEG_Main.h"
#include "Files/Graphics/PNG_Reader.h"
#include "Platform/MemoryManager.h"
#include "tests/Graphics/ImageEncoders.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>
#include <string>

using namespace ImageFixtures;

namespace
{
// Engine pixel words are ARGB: alpha in the top byte, then red, green, blue.
constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return a << 24 | r << 16 | g << 8 | b;
}

std::vector<uint32_t> Words(const uint32_t* pixels, int32_t w, int32_t h)
{
    return std::vector<uint32_t>(pixels, pixels + size_t(w) * h);
}

int32_t Size(const std::vector<uint8_t>& v)
{
    return static_cast<int32_t>(v.size());
}

struct PngCase
{
    const char* name;
    PngSpec spec;
    std::vector<uint32_t> expected;
};

PngSpec Spec(int w, int h, int type, int depth, std::vector<uint8_t> rows)
{
    PngSpec s;
    s.width = w;
    s.height = h;
    s.colourType = type;
    s.bitDepth = depth;
    s.rows = std::move(rows);
    return s;
}

std::vector<PngCase> PngCases()
{
    std::vector<PngCase> cases;
    cases.push_back({"rgba8",
                     Spec(2, 1, PNG_COLOR_TYPE_RGBA, 8, {10, 20, 30, 40, 255, 0, 128, 255}),
                     {Argb(40, 10, 20, 30), Argb(255, 255, 0, 128)}});
    cases.push_back({"rgb8",
                     Spec(2, 1, PNG_COLOR_TYPE_RGB, 8, {10, 20, 30, 200, 100, 50}),
                     {Argb(255, 10, 20, 30), Argb(255, 200, 100, 50)}});
    cases.push_back({"grey8",
                     Spec(3, 1, PNG_COLOR_TYPE_GRAY, 8, {0, 77, 255}),
                     {Argb(255, 0, 0, 0), Argb(255, 77, 77, 77), Argb(255, 255, 255, 255)}});
    cases.push_back({"grey alpha8",
                     Spec(1, 2, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {90, 30, 200, 255}),
                     {Argb(30, 90, 90, 90), Argb(255, 200, 200, 200)}});
    cases.push_back({"grey1",
                     Spec(8, 1, PNG_COLOR_TYPE_GRAY, 1, {0xA0}),
                     {Argb(255, 255, 255, 255), Argb(255, 0, 0, 0), Argb(255, 255, 255, 255), Argb(255, 0, 0, 0),
                      Argb(255, 0, 0, 0), Argb(255, 0, 0, 0), Argb(255, 0, 0, 0), Argb(255, 0, 0, 0)}});
    cases.push_back(
        {"rgb16", Spec(1, 1, PNG_COLOR_TYPE_RGB, 16, {0xFF, 0xFF, 0x80, 0x00, 0x00, 0x00}), {Argb(255, 255, 128, 0)}});

    // 16-bit samples keep their high byte, the alpha channel's too.
    cases.push_back({"grey alpha16",
                     Spec(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, {0x80, 0x00, 0xFF, 0xFF, 0x12, 0x34, 0x40, 0x00}),
                     {Argb(255, 128, 128, 128), Argb(64, 0x12, 0x12, 0x12)}});
    cases.push_back({"rgba16",
                     Spec(1, 1, PNG_COLOR_TYPE_RGBA, 16, {0xFF, 0xFF, 0x80, 0x00, 0x00, 0x00, 0x40, 0x00}),
                     {Argb(64, 255, 128, 0)}});

    PngSpec palette = Spec(3, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2});
    palette.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    cases.push_back({"palette opaque", palette, {Argb(255, 255, 0, 0), Argb(255, 0, 255, 0), Argb(255, 0, 0, 255)}});
    palette.transparency = {0, 128};
    cases.push_back(
        {"palette with transparency", palette, {Argb(0, 255, 0, 0), Argb(128, 0, 255, 0), Argb(255, 0, 0, 255)}});

    PngSpec packed = Spec(4, 1, PNG_COLOR_TYPE_PALETTE, 2, {0x1B});
    packed.palette = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
    cases.push_back(
        {"palette 2-bit", packed, {Argb(255, 1, 2, 3), Argb(255, 4, 5, 6), Argb(255, 7, 8, 9), Argb(255, 10, 11, 12)}});

    PngSpec greyKey = Spec(2, 1, PNG_COLOR_TYPE_GRAY, 8, {50, 60});
    greyKey.greyTransparency = true;
    greyKey.transparentColour.gray = 60;
    cases.push_back({"grey with colour key", greyKey, {Argb(255, 50, 50, 50), Argb(0, 60, 60, 60)}});
    // The key is matched on the full 16-bit sample, before the sample is cut to 8 bits: 0x1234 is transparent,
    // 0x1235 beside it is not.
    PngSpec greyKey16 = Spec(2, 1, PNG_COLOR_TYPE_GRAY, 16, {0x12, 0x34, 0x12, 0x35});
    greyKey16.greyTransparency = true;
    greyKey16.transparentColour.gray = 0x1234;
    cases.push_back({"grey16 with colour key", greyKey16, {Argb(0, 0x12, 0x12, 0x12), Argb(255, 0x12, 0x12, 0x12)}});
    PngSpec rgbKey16 = Spec(2, 1, PNG_COLOR_TYPE_RGB, 16, {0, 1, 0, 2, 0, 3, 0xFF, 0xFF, 0, 0, 0, 0});
    rgbKey16.greyTransparency = true;
    rgbKey16.transparentColour.red = 1;
    rgbKey16.transparentColour.green = 2;
    rgbKey16.transparentColour.blue = 3;
    cases.push_back({"rgb16 with colour key", rgbKey16, {Argb(0, 0, 0, 0), Argb(255, 255, 0, 0)}});
    // A key on packed grey samples is matched before they are widened: 3 is the 4-bit level of 0x33.
    PngSpec greyKey4 = Spec(2, 1, PNG_COLOR_TYPE_GRAY, 4, {0x3F});
    greyKey4.greyTransparency = true;
    greyKey4.transparentColour.gray = 3;
    cases.push_back({"grey4 with colour key", greyKey4, {Argb(0, 0x33, 0x33, 0x33), Argb(255, 255, 255, 255)}});
    // An index past a short palette, and past its transparency entries, is opaque black, as in a GIF.
    PngSpec shortPalette = Spec(3, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 5});
    shortPalette.palette = {{255, 0, 0}, {0, 255, 0}};
    shortPalette.transparency = {0};
    cases.push_back(
        {"index past the palette", shortPalette, {Argb(0, 255, 0, 0), Argb(255, 0, 255, 0), Argb(255, 0, 0, 0)}});

    std::vector<uint8_t> rgba;
    std::vector<uint32_t> expected;
    for (int i = 0; i < 9 * 9; ++i)
    {
        const uint8_t r = uint8_t(i * 3), g = uint8_t(255 - i), b = uint8_t(i * 7), a = uint8_t(100 + i);
        rgba.insert(rgba.end(), {r, g, b, a});
        expected.push_back(Argb(a, r, g, b));
    }
    PngSpec interlaced = Spec(9, 9, PNG_COLOR_TYPE_RGBA, 8, rgba);
    interlaced.interlace = true;
    cases.push_back({"interlaced rgba", interlaced, expected});
    return cases;
}

class PngTest : public ::testing::Test
{
protected:
    void TearDown() override { PNG_Release(); }
};

TEST_F(PngTest, DecodesEveryColourTypeToEnginePixels)
{
    for (const PngCase& c : PngCases())
    {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file = EncodePng(c.spec);
        ASSERT_FALSE(file.empty());
        int32_t w = 0, h = 0;
        const uint32_t* pixels = PNG_Decode(file.data(), Size(file), &w, &h, false);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(w, c.spec.width);
        EXPECT_EQ(h, c.spec.height);
        EXPECT_EQ(Words(pixels, w, h), c.expected);

        int32_t hw = 0, hh = 0;
        EXPECT_TRUE(PNG_GetSize(file.data(), Size(file), &hw, &hh, false));
        EXPECT_EQ(hw, c.spec.width);
        EXPECT_EQ(hh, c.spec.height);
    }
}

TEST_F(PngTest, DataWithoutTheSignatureIsRefusedWithBothMessages)
{
    const std::string text = "GIF89a this is not a png at all";
    int32_t w = 0, h = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(PNG_Decode(text.data(), int32_t(text.size()), &w, &h, false), nullptr);
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(w, -1);
    EXPECT_EQ(h, -1);
    EXPECT_NE(console.find("Not a PNG"), std::string::npos) << console;
    EXPECT_NE(console.find("ReadPNG :: a PNG error occured"), std::string::npos) << console;

    EXPECT_FALSE(PNG_GetSize(text.data(), int32_t(text.size()), &w, &h, false));
    EXPECT_EQ(w, -1);
    EXPECT_EQ(h, -1);
}

TEST_F(PngTest, EveryTruncationFailsCleanly)
{
    std::vector<uint8_t> rgba(16 * 16 * 4);
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = uint8_t(i * 131 + (i >> 5));
    const std::vector<uint8_t> file = EncodePngRGBA(16, 16, rgba);
    testing::internal::CaptureStdout();
    // The last 12 bytes are the end chunk, which the reader does not need.
    for (size_t cut = 0; cut + 12 < file.size(); ++cut)
    {
        // A copy of exactly cut bytes, so that a read past it is caught by the sanitizer build.
        std::vector<uint8_t> prefix(file.begin(), file.begin() + cut);
        int32_t w = 0, h = 0;
        EXPECT_EQ(PNG_Decode(prefix.empty() ? nullptr : prefix.data(), int32_t(cut), &w, &h, false), nullptr)
            << "cut at " << cut;
        EXPECT_EQ(w, -1);
    }
    testing::internal::GetCapturedStdout();
}

TEST_F(PngTest, HeaderSizeIsReadFromTheHeaderAlone)
{
    const std::vector<uint8_t> file = EncodePngRGBA(5, 3, std::vector<uint8_t>(5 * 3 * 4, 9));
    // Signature, the header chunk (8 + 25 bytes) and the image-data chunk's length and type: the size is
    // known, the pixels are not there.
    std::vector<uint8_t> header(file.begin(), file.begin() + 33 + 8);
    int32_t w = 0, h = 0;
    EXPECT_TRUE(PNG_GetSize(header.data(), Size(header), &w, &h, false));
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    testing::internal::CaptureStdout();
    EXPECT_EQ(PNG_Decode(header.data(), Size(header), &w, &h, false), nullptr);
    testing::internal::GetCapturedStdout();
}

TEST_F(PngTest, CorruptDataAndHugeClaimsAreRefused)
{
    const std::vector<uint8_t> file = EncodePngRGBA(4, 4, std::vector<uint8_t>(64, 200));
    testing::internal::CaptureStdout();
    for (size_t i = 8; i < file.size(); ++i)
    {
        std::vector<uint8_t> bad = file;
        bad[i] ^= 0x5A;
        int32_t w = 0, h = 0;
        // A flipped byte breaks a chunk's checksum, length, type or data: never accepted silently
        // with the wrong size, never a crash.
        const uint32_t* pixels = PNG_Decode(bad.data(), Size(bad), &w, &h, false);
        if (pixels != nullptr)
        {
            EXPECT_EQ(w, 4);
            EXPECT_EQ(h, 4);
        }
    }

    // A header that claims 100000 x 100000 pixels (with a matching checksum) is refused before allocating.
    std::vector<uint8_t> huge = file;
    const uint8_t dims[8] = {0, 1, 0x86, 0xA0, 0, 1, 0x86, 0xA0};
    std::copy(dims, dims + 8, huge.begin() + 16);
    const uint32_t crc = uint32_t(crc32(crc32(0, nullptr, 0), huge.data() + 12, 17));
    huge[29] = uint8_t(crc >> 24);
    huge[30] = uint8_t(crc >> 16);
    huge[31] = uint8_t(crc >> 8);
    huge[32] = uint8_t(crc);
    int32_t w = 0, h = 0;
    EXPECT_EQ(PNG_Decode(huge.data(), Size(huge), &w, &h, false), nullptr);
    EXPECT_FALSE(PNG_GetSize(huge.data(), Size(huge), &w, &h, false));
    testing::internal::GetCapturedStdout();
}

TEST_F(PngTest, ASecondDecodeReplacesTheHeldImage)
{
    const std::vector<uint8_t> a = EncodePngRGBA(1, 1, {1, 2, 3, 4});
    const std::vector<uint8_t> b = EncodePngRGBA(2, 1, {5, 6, 7, 8, 9, 10, 11, 12});
    int32_t w = 0, h = 0;
    ASSERT_NE(PNG_Decode(a.data(), Size(a), &w, &h, false), nullptr);
    const uint32_t* second = PNG_Decode(b.data(), Size(b), &w, &h, false);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Words(second, w, h), (std::vector<uint32_t>{Argb(8, 5, 6, 7), Argb(12, 9, 10, 11)}));
}

// JPEG is lossy: compare channels with a small tolerance.
void ExpectNear(uint32_t actual, uint32_t expected, int tolerance)
{
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int a = int(actual >> shift & 0xFF), e = int(expected >> shift & 0xFF);
        EXPECT_NEAR(a, e, tolerance) << std::hex << "pixel " << actual << " expected " << expected;
    }
}

struct DecodedImage
{
    uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    ~DecodedImage() { MemoryManager::Free(pixels); }
};

TEST(JpegTest, DecodesGreyRgbAndCmyk)
{
    struct Case
    {
        const char* name;
        int components;
        J_COLOR_SPACE space;
        std::vector<uint8_t> sample;
        uint32_t expected;
        bool progressive;
    };
    const Case cases[] = {
        {"grey", 1, JCS_GRAYSCALE, {90}, Argb(255, 90, 90, 90), false},
        {"rgb", 3, JCS_RGB, {200, 40, 90}, Argb(255, 200, 40, 90), false},
        {"rgb progressive", 3, JCS_RGB, {20, 140, 250}, Argb(255, 20, 140, 250), true},
        {"cmyk gives its fourth channel as alpha", 4, JCS_CMYK, {10, 60, 110, 160}, Argb(160, 10, 60, 110), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> samples;
        for (int i = 0; i < 16 * 8; ++i)
            samples.insert(samples.end(), c.sample.begin(), c.sample.end());
        const std::vector<uint8_t> file = EncodeJpeg(16, 8, c.components, c.space, samples, c.progressive);
        DecodedImage image;
        image.pixels = JPEG_Decode(file.data(), Size(file), &image.width, &image.height);
        ASSERT_NE(image.pixels, nullptr);
        EXPECT_EQ(image.width, 16);
        EXPECT_EQ(image.height, 8);
        ExpectNear(image.pixels[0], c.expected, 3);
        ExpectNear(image.pixels[16 * 8 - 1], c.expected, 3);
    }
}

// Tables shared by several images come as a datastream of their own in front of the image (a vector sprite's
// bitmaps are joined so): they are read and kept for the image after them. Either half alone is no image.
TEST(JpegTest, TablesInADatastreamOfTheirOwnServeTheImageAfterThem)
{
    std::vector<uint8_t> samples;
    for (int i = 0; i < 16 * 8; ++i)
        samples.insert(samples.end(), {200, 40, 90});
    const JpegPair pair = EncodeJpegAbbreviated(16, 8, samples);
    std::vector<uint8_t> joined = pair.tables;
    joined.insert(joined.end(), pair.image.begin(), pair.image.end());
    DecodedImage image;
    image.pixels = JPEG_Decode(joined.data(), Size(joined), &image.width, &image.height);
    ASSERT_NE(image.pixels, nullptr);
    EXPECT_EQ(image.width, 16);
    EXPECT_EQ(image.height, 8);
    ExpectNear(image.pixels[0], Argb(255, 200, 40, 90), 3);
    ExpectNear(image.pixels[16 * 8 - 1], Argb(255, 200, 40, 90), 3);

    for (const std::vector<uint8_t>* half : {&pair.tables, &pair.image})
    {
        DecodedImage alone;
        EXPECT_EQ(JPEG_Decode(half->data(), Size(*half), &alone.width, &alone.height), nullptr)
            << (half == &pair.tables ? "tables alone" : "image without its tables");
    }
}

TEST(JpegTest, GarbageAndCorruptDataGiveNullAndTheProcessGoesOn)
{
    const std::string garbage = "\xFF\xD8\xFF this is not a jpeg";
    DecodedImage image;
    EXPECT_EQ(JPEG_Decode(garbage.data(), int32_t(garbage.size()), &image.width, &image.height), nullptr);

    std::vector<uint8_t> samples(32 * 32 * 3);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = uint8_t(i * 37);
    const std::vector<uint8_t> file = EncodeJpeg(32, 32, 3, JCS_RGB, samples);
    for (size_t i = 2; i < file.size(); i += 3)
    {
        std::vector<uint8_t> bad = file;
        bad[i] = uint8_t(bad[i] ^ 0xA5);
        DecodedImage damaged;
        damaged.pixels = JPEG_Decode(bad.data(), Size(bad), &damaged.width, &damaged.height);
        if (damaged.pixels != nullptr)
        {
            EXPECT_GT(damaged.width * damaged.height, 0);
        }
    }
}

TEST(JpegTest, TruncatedScanEndsAtASuppliedEndMarker)
{
    std::vector<uint8_t> samples(32 * 32 * 3, 0);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = uint8_t((i / 3) % 32 * 8);
    const std::vector<uint8_t> file = EncodeJpeg(32, 32, 3, JCS_RGB, samples);
    size_t scanStart = 0;
    for (size_t i = 0; i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xDA) scanStart = i;
    ASSERT_GT(scanStart, 0u);

    for (size_t cut = 1; cut < file.size(); ++cut)
    {
        std::vector<uint8_t> prefix(file.begin(), file.begin() + cut);
        DecodedImage image;
        image.pixels = JPEG_Decode(prefix.data(), int32_t(cut), &image.width, &image.height);
        if (cut <= scanStart)
        {
            EXPECT_EQ(image.pixels, nullptr) << "cut at " << cut;
        }
        else if (cut > scanStart + 20)
        {
            // Past the scan header the image is decoded as far as the data goes.
            ASSERT_NE(image.pixels, nullptr) << "cut at " << cut;
            EXPECT_EQ(image.width, 32);
            EXPECT_EQ(image.height, 32);
        }
    }
}

TEST(JpegTest, ImageTooLargeIsRefused)
{
    const std::vector<uint8_t> file = EncodeJpeg(8, 8, 1, JCS_GRAYSCALE, std::vector<uint8_t>(64, 1));
    std::vector<uint8_t> huge = file;
    // The frame header (FF C0, length, precision, height, width) claims 60000 x 60000.
    for (size_t i = 0; i + 8 < huge.size(); ++i)
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0)
        {
            huge[i + 5] = 0xEA;
            huge[i + 6] = 0x60;
            huge[i + 7] = 0xEA;
            huge[i + 8] = 0x60;
        }
    DecodedImage image;
    EXPECT_EQ(JPEG_Decode(huge.data(), Size(huge), &image.width, &image.height), nullptr);
}

// A grey progressive JPEG whose every scan is a first DC scan, over a Huffman table of one one-bit code for
// "no change", each scan followed by dataBytes of coded zeros: a few bytes can claim any size.
std::vector<uint8_t> ProgressiveDcJpeg(uint16_t width, uint16_t height, int scans, int dataBytes)
{
    std::vector<uint8_t> f = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
    f.insert(f.end(), 64, 1);
    // The progressive frame header: 8-bit samples, the size, one component sampled 1 x 1 with table 0.
    const uint8_t frame[] = {0xFF, 0xC2, 0x00, 0x0B, 0x08};
    f.insert(f.end(), std::begin(frame), std::end(frame));
    for (const uint16_t side : {height, width})
        f.insert(f.end(), {uint8_t(side >> 8), uint8_t(side)});
    f.insert(f.end(), {0x01, 0x01, 0x11, 0x00});
    const uint8_t table[] = {0xFF, 0xC4, 0x00, 0x14, 0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00};
    f.insert(f.end(), std::begin(table), std::end(table));
    for (int i = 0; i < scans; ++i)
    {
        const uint8_t scan[] = {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00};
        f.insert(f.end(), std::begin(scan), std::end(scan));
        f.insert(f.end(), size_t(dataBytes), 0);
    }
    f.push_back(0xFF);
    f.push_back(0xD9);
    return f;
}

// The work of a decode is bounded by what the file can hold: a 139-byte file that claims 12000 x 12000 pixels
// is refused before any is decoded, as is a file of more scans than any encoder writes, or of scans that go over
// more blocks than its bytes stand for (an encoder's file of 562 KB, a hundred scans over a flat 16384 x 16384
// image, held a decode for seven seconds); the same forms at an honest size decode.
TEST(JpegTest, AFileClaimingMoreWorkThanItsSizeCanHoldIsRefused)
{
    struct Case
    {
        const char* what;
        uint16_t width, height;
        int scans;
        int dataBytes; // after each scan
        bool decodes;
        const char* console;
    };
    const Case cases[] = {
        {"tiny file, huge image", 12000, 12000, 1, 21, false,
         "JPEG: 12000 x 12000 pixels claimed by 139 bytes of data: refused\n"},
        {"tiny file, image within the free size", 2048, 2048, 1, 21, true, ""},
        {"a hundred scans", 8, 8, 100, 21, true, ""},
        {"a hundred and one scans", 8, 8, 101, 21, false, "JPEG: the image has more than 100 scans and is refused\n"},
        // A byte for every 512 pixels, spread over sixty scans cut short: each goes over all 147,456 blocks.
        {"scans over every block past what the data stands for", 3072, 3072, 60, 310, false,
         "JPEG: 45 scans go over more blocks than 19308 bytes of data can stand for: refused\n"},
        {"as many scans with data enough for them", 3072, 3072, 60, 1200, true, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> file = ProgressiveDcJpeg(c.width, c.height, c.scans, c.dataBytes);
        testing::internal::CaptureStdout();
        DecodedImage image;
        image.pixels = JPEG_Decode(file.data(), Size(file), &image.width, &image.height);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.console);
        EXPECT_EQ(image.pixels != nullptr, c.decodes);
        if (c.decodes)
        {
            EXPECT_EQ(image.width, c.width);
        }
    }
}

std::vector<GifColorType> Palette4()
{
    return {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 8, 7}};
}

GifImage Image(int w, int h, std::vector<uint8_t> indices)
{
    GifImage image;
    image.width = w;
    image.height = h;
    image.indices = std::move(indices);
    return image;
}

TEST(GifTest, TransparencyComesFromTheControlBlockOnlyWhenItsBitIsSet)
{
    struct Case
    {
        const char* name;
        int controlFlags;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {"no control block",
         -1,
         {Argb(255, 255, 0, 0), Argb(255, 0, 255, 0), Argb(255, 0, 0, 255), Argb(255, 9, 8, 7)}},
        {"transparency bit set",
         0x01,
         {Argb(255, 255, 0, 0), Argb(0, 0, 255, 0), Argb(255, 0, 0, 255), Argb(255, 9, 8, 7)}},
        {"transparency bit clear",
         0x04,
         {Argb(255, 255, 0, 0), Argb(255, 0, 255, 0), Argb(255, 0, 0, 255), Argb(255, 9, 8, 7)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GifSpec spec;
        spec.screenWidth = 2;
        spec.screenHeight = 2;
        spec.globalMap = Palette4();
        GifImage image = Image(2, 2, {0, 1, 2, 3});
        image.controlFlags = c.controlFlags;
        image.transparentIndex = 1;
        spec.images.push_back(image);
        const std::vector<uint8_t> file = EncodeGif(spec);
        DecodedImage decoded;
        decoded.pixels = GIF_Decode(file.data(), Size(file), &decoded.width, &decoded.height);
        ASSERT_NE(decoded.pixels, nullptr);
        EXPECT_EQ(decoded.width, 2);
        EXPECT_EQ(decoded.height, 2);
        EXPECT_EQ(Words(decoded.pixels, 2, 2), c.expected);
    }
}

TEST(GifTest, OnlyTheFirstImageIsUsedAndItsOwnMapWins)
{
    GifSpec spec;
    spec.screenWidth = 2;
    spec.screenHeight = 1;
    spec.globalMap = Palette4();
    GifImage first = Image(2, 1, {0, 1});
    first.localMap = {{1, 1, 1}, {2, 2, 2}};
    spec.images.push_back(first);
    spec.images.push_back(Image(2, 1, {2, 3}));
    const std::vector<uint8_t> file = EncodeGif(spec);
    DecodedImage decoded;
    decoded.pixels = GIF_Decode(file.data(), Size(file), &decoded.width, &decoded.height);
    ASSERT_NE(decoded.pixels, nullptr);
    EXPECT_EQ(Words(decoded.pixels, 2, 1), (std::vector<uint32_t>{Argb(255, 1, 1, 1), Argb(255, 2, 2, 2)}));
}

TEST(GifTest, ASmallerFirstImageIsPlacedOnTheScreenAndInterlacedRowsAreOrdered)
{
    GifSpec spec;
    spec.screenWidth = 3;
    spec.screenHeight = 11;
    spec.globalMap.resize(16);
    for (int i = 0; i < 16; ++i)
        spec.globalMap[i] = {uint8_t(i * 10), uint8_t(i), uint8_t(255 - i)};
    GifImage image = Image(1, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    image.left = 1;
    image.top = 1;
    image.interlace = true;
    spec.images.push_back(image);
    const std::vector<uint8_t> file = EncodeGif(spec);
    DecodedImage decoded;
    decoded.pixels = GIF_Decode(file.data(), Size(file), &decoded.width, &decoded.height);
    ASSERT_NE(decoded.pixels, nullptr);
    ASSERT_EQ(decoded.width, 3);
    ASSERT_EQ(decoded.height, 11);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 3; ++x)
        {
            const uint32_t expected = (x == 1 && y >= 1) ? Argb(255, (y - 1) * 10, y - 1, 255 - (y - 1)) : 0u;
            EXPECT_EQ(decoded.pixels[y * 3 + x], expected) << x << "," << y;
        }
}

// Only the rows that land on the screen are decoded: a first image far taller than its screen is read no
// further, and one right of the screen not at all, so the data of the rows that miss it (here cut away) is never
// needed.
TEST(GifTest, AFirstImageTallerThanTheScreenIsReadOnlyAsFarAsTheScreenReaches)
{
    GifSpec spec;
    spec.screenWidth = 2;
    spec.screenHeight = 2;
    spec.globalMap = Palette4();
    // Noise, so that the image's data runs over many blocks: the first rows lie in the first of them.
    std::vector<uint8_t> indices(2 * 4000);
    uint32_t noise = 1;
    for (uint8_t& index : indices)
    {
        noise = noise * 1103515245u + 12345u;
        index = uint8_t(noise >> 16 & 3);
    }
    GifImage image = Image(2, 4000, indices);
    image.top = 1;
    spec.images.push_back(image);
    const std::vector<uint8_t> file = EncodeGif(spec);
    const std::vector<uint8_t> cut(file.begin(), file.begin() + long(file.size()) / 2);
    for (const std::vector<uint8_t>* data : {&file, &cut})
    {
        SCOPED_TRACE(data == &file ? "whole file" : "rows below the screen cut away");
        DecodedImage decoded;
        decoded.pixels = GIF_Decode(data->data(), Size(*data), &decoded.width, &decoded.height);
        ASSERT_NE(decoded.pixels, nullptr);
        ASSERT_EQ(decoded.width, 2);
        ASSERT_EQ(decoded.height, 2);
        const std::vector<GifColorType> palette = Palette4();
        const auto colour = [&](uint8_t index)
        {
            const GifColorType& c = palette[index];
            return Argb(255, c.Red, c.Green, c.Blue);
        };
        EXPECT_EQ(Words(decoded.pixels, 2, 2), (std::vector<uint32_t>{0, 0, colour(indices[0]), colour(indices[1])}));
    }

    // As tall as the screen, but right of it.
    spec.screenHeight = 4000;
    spec.images[0].left = 2;
    spec.images[0].top = 0;
    const std::vector<uint8_t> beside = EncodeGif(spec);
    const std::vector<uint8_t> besideCut(beside.begin(), beside.begin() + long(beside.size()) / 2);
    DecodedImage blank;
    blank.pixels = GIF_Decode(besideCut.data(), Size(besideCut), &blank.width, &blank.height);
    ASSERT_NE(blank.pixels, nullptr) << "an image right of the screen";
    ASSERT_EQ(blank.height, 4000);
    EXPECT_EQ(Words(blank.pixels, 2, 4000), std::vector<uint32_t>(2 * 4000, 0u));
}

// The logical screen is allocated and copied whole however little data the file holds: past a size every game
// image may have, a screen larger than the file's data could cover is refused before anything is allocated, and so
// is one more than twice the part of it that the first image covers, however many bytes pad the file out (a 77 KB
// file of a one-pixel image held a sprite_add for six seconds and three gigabytes).
TEST(GifTest, AScreenLargerThanTheDataCouldCoverIsRefused)
{
    struct Case
    {
        const char* what;
        int screenWidth, screenHeight, imageWidth, imageHeight;
        int commentBytes; // a comment in front of the image
        bool decodes;
        bool byData; // refused for the file's size, else for what the first image covers
    };
    const Case cases[] = {
        {"a one-pixel image on a screen of 16384 x 16384", 16384, 16384, 1, 1, 0, false, true},
        {"the same with a comment that brings the file to the size the screen asks for", 16384, 16384, 1, 1, 70000,
         false, false},
        {"a one-pixel image on a screen within the free size", 2048, 2048, 1, 1, 0, true, false},
        {"an image covering a screen past the free size", 4096, 1100, 4096, 1100, 0, true, false},
        {"an image covering half of such a screen", 4096, 1100, 2048, 1100, 0, true, false},
        {"an image a column short of half of it", 4096, 1100, 2047, 1100, 0, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GifSpec spec;
        spec.screenWidth = c.screenWidth;
        spec.screenHeight = c.screenHeight;
        spec.globalMap = Palette4();
        spec.images.push_back(
            Image(c.imageWidth, c.imageHeight, std::vector<uint8_t>(size_t(c.imageWidth) * c.imageHeight, 2)));
        std::vector<uint8_t> file = EncodeGif(spec);
        if (c.commentBytes > 0)
        {
            // After the header, the screen descriptor and the four colours: an extension, blocks, a terminator.
            std::vector<uint8_t> comment = {0x21, 0xFE};
            for (int left = c.commentBytes; left > 0; left -= 255)
            {
                comment.push_back(uint8_t(std::min(left, 255)));
                comment.insert(comment.end(), size_t(std::min(left, 255)), 'x');
            }
            comment.push_back(0);
            file.insert(file.begin() + 13 + 4 * 3, comment.begin(), comment.end());
        }
        testing::internal::CaptureStdout();
        DecodedImage decoded;
        decoded.pixels = GIF_Decode(file.data(), Size(file), &decoded.width, &decoded.height);
        const std::string console = testing::internal::GetCapturedStdout();
        const std::string screen = std::to_string(c.screenWidth) + " x " + std::to_string(c.screenHeight);
        if (!c.decodes)
        {
            EXPECT_EQ(decoded.pixels, nullptr);
            EXPECT_EQ(console, c.byData ? "GIF: " + screen + " pixels claimed by " + std::to_string(file.size()) +
                                              " bytes of data: refused\n"
                                        : "GIF: a first image of " + std::to_string(c.imageWidth) + " x " +
                                              std::to_string(c.imageHeight) + " pixels covers " +
                                              std::to_string(int64_t(c.imageWidth) * c.imageHeight) +
                                              " of a screen of " + screen + ": refused\n");
            continue;
        }
        ASSERT_NE(decoded.pixels, nullptr);
        EXPECT_EQ(decoded.width, c.screenWidth);
        EXPECT_EQ(decoded.pixels[0], Argb(255, 0, 0, 255));
        EXPECT_EQ(console, "");
    }
}

// Every row of the first image that lands on the screen is decoded whole, however little of it shows: past a size
// every game image may have, a first image far wider than its screen is refused before anything is decoded (a
// 364 KB file of a 65535-pixel-wide image on a screen one pixel wide held the decode for seconds).
TEST(GifTest, AFirstImageFarWiderThanItsScreenIsRefused)
{
    struct Case
    {
        const char* what;
        int screenWidth, screenHeight, imageWidth, imageHeight;
        bool interlace, decodes;
    };
    const Case cases[] = {
        {"an image 2049 pixels wide on a screen one pixel wide", 1, 2048, 2049, 2048, false, false},
        {"an image 1000 pixels wide on a screen one pixel wide, within the free size", 1, 1000, 1000, 1000, false,
         true},
        {"an image a column wider than a screen past the free size", 2100, 2000, 2101, 2000, false, true},
        // The rows of the first three passes come before the screen's odd rows, however far below it they lie.
        {"an interlaced image 4096 rows tall on a screen 8 rows tall", 2048, 8, 2048, 4096, true, false},
        {"the same image not interlaced", 2048, 8, 2048, 4096, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GifSpec spec;
        spec.screenWidth = c.screenWidth;
        spec.screenHeight = c.screenHeight;
        spec.globalMap = Palette4();
        spec.images.push_back(
            Image(c.imageWidth, c.imageHeight, std::vector<uint8_t>(size_t(c.imageWidth) * c.imageHeight, 2)));
        spec.images[0].interlace = c.interlace;
        const std::vector<uint8_t> file = EncodeGif(spec);
        testing::internal::CaptureStdout();
        DecodedImage decoded;
        decoded.pixels = GIF_Decode(file.data(), Size(file), &decoded.width, &decoded.height);
        const std::string console = testing::internal::GetCapturedStdout();
        if (!c.decodes)
        {
            EXPECT_EQ(decoded.pixels, nullptr);
            EXPECT_EQ(console, "GIF: a first image of " + std::to_string(c.imageWidth) + " x " +
                                   std::to_string(c.imageHeight) + " pixels on a screen of " +
                                   std::to_string(c.screenWidth) + " x " + std::to_string(c.screenHeight) +
                                   ": refused\n");
            continue;
        }
        ASSERT_NE(decoded.pixels, nullptr);
        EXPECT_EQ(decoded.width, c.screenWidth);
        EXPECT_EQ(decoded.height, c.screenHeight);
        EXPECT_EQ(decoded.pixels[size_t(c.screenWidth) * c.screenHeight - 1], Argb(255, 0, 0, 255));
        EXPECT_EQ(console, "");
    }
}

TEST(GifTest, MissingMapsTruncationAndHugeScreensGiveNull)
{
    GifSpec noMap;
    noMap.screenWidth = 2;
    noMap.screenHeight = 1;
    noMap.images.push_back(Image(2, 1, {0, 1}));
    const std::vector<uint8_t> noMapFile = EncodeGif(noMap);
    DecodedImage a;
    EXPECT_EQ(GIF_Decode(noMapFile.data(), Size(noMapFile), &a.width, &a.height), nullptr);

    GifSpec spec;
    spec.screenWidth = 8;
    spec.screenHeight = 8;
    spec.globalMap = Palette4();
    std::vector<uint8_t> indices(64);
    for (int i = 0; i < 64; ++i)
        indices[i] = uint8_t(i * 7 % 4);
    spec.images.push_back(Image(8, 8, indices));
    const std::vector<uint8_t> file = EncodeGif(spec);
    // The trailer byte and the end of the image's last data block are not needed to decode it.
    for (size_t cut = 0; cut + 2 < file.size(); ++cut)
    {
        std::vector<uint8_t> prefix(file.begin(), file.begin() + cut);
        DecodedImage b;
        b.pixels = GIF_Decode(prefix.empty() ? nullptr : prefix.data(), int32_t(cut), &b.width, &b.height);
        EXPECT_EQ(b.pixels, nullptr) << "cut at " << cut;
    }

    std::vector<uint8_t> huge = file;
    huge[6] = 0xFF; // logical screen 65535 x 65535
    huge[7] = 0xFF;
    huge[8] = 0xFF;
    huge[9] = 0xFF;
    DecodedImage c;
    EXPECT_EQ(GIF_Decode(huge.data(), Size(huge), &c.width, &c.height), nullptr);
}

constexpr DdsFormat kDdsA8R8G8B8 = {0x41, nullptr, 32, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}};
constexpr DdsFormat kDdsR8G8B8 = {0x40, nullptr, 24, {0xFF0000, 0x00FF00, 0x0000FF, 0}};
constexpr DdsFormat kDdsA4R4G4B4 = {0x41, nullptr, 16, {0x0F00, 0x00F0, 0x000F, 0xF000}};
constexpr DdsFormat kDdsDxt1 = {0x4, "DXT1", 0, {}};
constexpr DdsFormat kDdsDxt3 = {0x4, "DXT3", 0, {}};
constexpr DdsFormat kDdsDxt5 = {0x4, "DXT5", 0, {}};

// A colour block: two 5-6-5 end points and sixteen 2-bit indices, texel 0 in the lowest bits.
std::vector<uint8_t> ColourBlock(uint16_t c0, uint16_t c1, uint32_t indices)
{
    return {uint8_t(c0),           uint8_t(c0 >> 8),       uint8_t(c1),           uint8_t(c1 >> 8), uint8_t(indices),
            uint8_t(indices >> 8), uint8_t(indices >> 16), uint8_t(indices >> 24)};
}

std::vector<uint8_t> Joined(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(DdsTest, DecodesUncompressedAndBlockCompressedLevelZero)
{
    constexpr uint16_t kRed = 0xF800, kBlue = 0x001F, kWhite = 0xFFFF;
    // DXT5 alphas: end points 255 and 0; texels 0, 1, 4, 5 of the block take indices 0, 1, 2 and 7.
    const uint64_t alphaBits = 0 | 1u << 3 | 2u << 12 | 7u << 15;
    std::vector<uint8_t> dxt5 = {255, 0};
    for (int i = 0; i < 6; ++i)
        dxt5.push_back(uint8_t(alphaBits >> (8 * i)));
    struct Case
    {
        const char* name;
        uint32_t width, height;
        DdsFormat format;
        std::vector<uint8_t> payload;
        std::vector<uint32_t> expected; // rows from the top
    };
    const Case cases[] = {
        {"32-bit with alpha", 2, 1, kDdsA8R8G8B8, {0x30, 0x20, 0x10, 0x80, 0xFF, 0, 0, 0}, {0x80102030u, 0x000000FFu}},
        {"24-bit, opaque", 1, 1, kDdsR8G8B8, {0x30, 0x20, 0x10}, {0xFF102030u}},
        {"16-bit fields widened", 1, 1, kDdsA4R4G4B4, {0x30, 0x8F}, {0x88FF3300u}},
        {"DXT1 four colours",
         4,
         1,
         kDdsDxt1,
         ColourBlock(kRed, kBlue, 0xE4),
         {0xFFFF0000u, 0xFF0000FFu, 0xFFAA0055u, 0xFF5500AAu}},
        {"DXT1 three colours and transparent",
         4,
         1,
         kDdsDxt1,
         ColourBlock(kBlue, kRed, 0xE4),
         {0xFF0000FFu, 0xFFFF0000u, 0xFF7F007Fu, 0x00000000u}},
        {"DXT3 explicit alpha",
         2,
         1,
         kDdsDxt3,
         Joined({0x53, 0, 0, 0, 0, 0, 0, 0}, ColourBlock(kWhite, kWhite, 0)),
         {0x33FFFFFFu, 0x55FFFFFFu}},
        {"DXT5 interpolated alpha, a block cut by the image's edge",
         2,
         2,
         kDdsDxt5,
         Joined(dxt5, ColourBlock(kWhite, kWhite, 0)),
         {0xFFFFFFFFu, 0x00FFFFFFu, 0xDAFFFFFFu, 0x24FFFFFFu}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file = EncodeDds(c.width, c.height, c.format, c.payload);
        DecodedImage image;
        image.pixels = DDS_Decode(file.data(), Size(file), &image.width, &image.height);
        ASSERT_NE(image.pixels, nullptr);
        EXPECT_EQ(image.width, int32_t(c.width));
        EXPECT_EQ(image.height, int32_t(c.height));
        EXPECT_EQ(std::vector<uint32_t>(image.pixels, image.pixels + c.expected.size()), c.expected);

        // Every file cut short of its pixels is refused.
        for (size_t cut = 0; cut < file.size(); ++cut)
        {
            DecodedImage partial;
            partial.pixels = DDS_Decode(file.data(), int32_t(cut), &partial.width, &partial.height);
            EXPECT_EQ(partial.pixels, nullptr) << "cut at " << cut;
        }
    }
}

TEST(DdsTest, HeadersItCannotReadGiveNull)
{
    const std::vector<uint8_t> block = ColourBlock(0xFFFF, 0, 0);
    std::vector<uint8_t> badSize = EncodeDds(4, 4, kDdsDxt1, block);
    badSize[4] = 100;
    struct Case
    {
        const char* name;
        std::vector<uint8_t> file;
    };
    const Case cases[] = {
        {"header size not 124", badSize},
        {"an unknown four-character code", EncodeDds(4, 4, {0x4, "DX10", 0, {}}, std::vector<uint8_t>(64, 0))},
        {"neither a code nor RGB", EncodeDds(1, 1, {0, nullptr, 32, {0xFF, 0, 0, 0}}, {1, 2, 3, 4})},
        {"8-bit pixels", EncodeDds(4, 1, {0x40, nullptr, 8, {0xE0, 0x1C, 0x03, 0}}, {1, 2, 3, 4})},
        {"zero width", EncodeDds(0, 4, kDdsDxt1, block)},
        {"a side beyond any texture", EncodeDds(0x10000, 4, kDdsDxt1, block)},
        {"a size that overflows", EncodeDds(0xFFFFFFFFu, 0xFFFFFFFFu, kDdsA8R8G8B8, block)},
    };
    for (const Case& c : cases)
    {
        DecodedImage image;
        EXPECT_EQ(DDS_Decode(c.file.data(), Size(c.file), &image.width, &image.height), nullptr) << c.name;
        EXPECT_EQ(image.width, 0) << c.name;
    }
}
} // namespace

// Text drawn on the device and read back: alignment of lines, the alpha byte at its limits, the unrotated
// path for tiny angles, corner colours merged along the line, and scaled transformed text. The built-in font
// is given solid glyphs on a white texture so that every glyph is an exact rectangle.
#include "Files/Base/Textures.h"
#include "Files/Graphics_API/BuiltinImages.h"
#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_Main.h"
#include "Files/Font/Graphics_Text.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "Host/D3D9/GLDevice.h"
#include "tests/Graphics/ImageEncoders.h"
#include "tests/Graphics_API/DeviceRunnerFixture.h"
#include "tests/Graphics_API/RefusingDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
constexpr uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;

class TextDraw : public DeviceRunnerFixture
{
protected:
    void SetUp() override
    {
        DeviceRunnerFixture::SetUp();
        if (IsSkipped()) return;
        Font_Init();
        Text_Shutdown();
        ASSERT_TRUE(Graphics_BeginFrame());
        Graphics_SetTextureInterpolation(false);
        Graphics_SetViewport(0, 0, kWidth, kHeight);
        Graphics_SetViewProjection(0, 0, float(kWidth), float(kHeight), 0);
        FlushVertexBatch();
        g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
        Draw_SetColour(0xFFFFFF);
        Draw_SetAlpha(1.0);
        // Every glyph 5 x 4 pixels of solid white, advancing by 5; the space 3.
        const std::vector<uint32_t> white(256 * 128, 0xFFFFFFFFu);
        m_Slot = Texture_CreateFromPixels(256, 128, white.data(), int32_t(white.size() * 4));
        m_Font = Text_GetDefaultFont();
        m_Font->m_Pad = 0.0f;
        m_Font->GetTexturePageEntry()->texture = int16_t(m_Slot);
        for (int32_t i = 0; i < m_Font->GetGlyphCount(); ++i)
        {
            FontGlyph* g = m_Font->GetGlyph(i);
            g->x = 8;
            g->y = 8;
            g->width = g->advance = g->character == ' ' ? 3 : 5;
            g->height = 4;
        }
    }
    void TearDown() override
    {
        Text_Shutdown();
        Texture_Free(m_Slot);
        DeviceRunnerFixture::TearDown();
    }
    // The lit columns of a row, as [first, last]; {-1, -1} when none.
    std::pair<int32_t, int32_t> Span(const std::vector<uint32_t>& p, int32_t y)
    {
        int32_t first = -1, last = -1;
        for (int32_t x = 0; x < kWidth; ++x)
            if ((Pixel(p, x, y) & 0xFFFFFF) != 0)
            {
                if (first < 0) first = x;
                last = x;
            }
        return {first, last};
    }
    // The lit rows of a column.
    std::pair<int32_t, int32_t> Rows(const std::vector<uint32_t>& p, int32_t x)
    {
        int32_t first = -1, last = -1;
        for (int32_t y = 0; y < kHeight; ++y)
            if ((Pixel(p, x, y) & 0xFFFFFF) != 0)
            {
                if (first < 0) first = y;
                last = y;
            }
        return {first, last};
    }

    int32_t m_Slot = -1;
    CFontVT* m_Font = nullptr;
};
} // namespace

TEST_F(TextDraw, AlignmentPlacesEachLine)
{
    struct Case
    {
        const char* name;
        int32_t halign, valign;
        const char* text;
        int32_t separation;
        float x, y;
        int32_t probeY;
        std::pair<int32_t, int32_t> columns;
        int32_t probeX;
        std::pair<int32_t, int32_t> rows;
    } cases[] = {
        {"left", 0, 0, "a", -1, 20, 10, 11, {20, 24}, 20, {10, 13}},
        {"centre: a width of 5 starts 2 pixels left", 1, 0, "a", -1, 20, 10, 11, {18, 22}, 18, {10, 13}},
        {"right", 2, 0, "ab", -1, 40, 10, 11, {30, 39}, 30, {10, 13}},
        {"middle: 3 lines of 15 move up by 22", 0, 1, "a#a#a", 15, 20, 60, 40, {20, 24}, 20, {38, 71}},
        {"bottom: 3 lines of 15 move up by 45", 0, 2, "a#a#a", 15, 20, 60, 16, {20, 24}, 20, {15, 48}},
        {"an empty line still takes its separation", 0, 0, "a##a", 10, 20, 10, 31, {20, 24}, 20, {10, 33}},
    };
    for (const Case& c : cases)
    {
        FlushVertexBatch();
        g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
        Text_SetHAlign(c.halign);
        Text_SetVAlign(c.valign);
        Text_Draw(c.x, c.y, c.text, c.separation, -1);
        const std::vector<uint32_t> p = Pixels();
        EXPECT_EQ(Span(p, c.probeY), c.columns) << c.name;
        EXPECT_EQ(Rows(p, c.probeX), c.rows) << c.name;
    }
    Text_ResetState();
}

// A font whose texture the device refuses to hold (larger than its largest texture), made at once or at its first
// use, draws no glyph, where each drew as a white rectangle.
TEST_F(TextDraw, AFontOnATextureTheDeviceRefusesDrawsNothing)
{
    for (const bool onDemand : {false, true})
    {
        SCOPED_TRACE(onDemand ? "on demand" : "created at once");
        Fixture::CRefusingDevice device(onDemand);
        m_Font->GetTexturePageEntry()->texture = int16_t(device.Slot());
        Text_Draw(20, 10, "ab", -1, -1);
        FlushVertexBatch();
        device.Restore();
        EXPECT_EQ(Span(Pixels(), 11), std::make_pair(-1, -1));
        m_Font->GetTexturePageEntry()->texture = int16_t(m_Slot);
    }
}

TEST_F(TextDraw, AlphaIsClampedAndTinyAnglesStayUnrotated)
{
    const uint16_t ab[] = {'a', 'b', 0};
    m_Font->DrawLine(10, 10, ab, 0xFFFFFF, 1.5f);
    m_Font->DrawLine(10, 30, ab, 0xFFFFFF, -0.2f);
    m_Font->DrawLineTransformed(10, 50, ab, 1, 1, 0.0005f, 0xFFFFFF, 1);
    m_Font->DrawLineTransformed(10, 70, ab, 1, 1, 0.0f, 0xFFFFFF, 1);
    m_Font->DrawLineTransformed(60, 100, ab, 1, 1, 90.0f, 0xFFFFFF, 1);
    const std::vector<uint32_t> p = Pixels();
    EXPECT_EQ(Pixel(p, 12, 11), kWhite) << "alpha 1.5 gives 255";
    EXPECT_EQ(Pixel(p, 12, 31), kBlack) << "alpha -0.2 gives 0";
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            ASSERT_EQ(Pixel(p, x, 50 + y), Pixel(p, x, 70 + y)) << "angle 0.0005 draws as angle 0 at " << x;
    // Turned a quarter counter-clockwise the line runs upwards from (60, 100).
    EXPECT_EQ(Rows(p, 61), std::make_pair(90, 99));
}

TEST_F(TextDraw, CornerColoursMergeAlongTheLine)
{
    const uint16_t aa[] = {'a', 'a', 0};
    // Red on the left, blue on the right, top and bottom alike.
    m_Font->DrawLineColour(10, 10, aa, 0x0000FF, 0xFF0000, 0xFF0000, 0x0000FF, 1);
    const std::vector<uint32_t> p = Pixels();
    auto red = [](uint32_t argb) { return int32_t(argb >> 16 & 0xFF); };
    auto blue = [](uint32_t argb) { return int32_t(argb & 0xFF); };
    const uint32_t left = Pixel(p, 10, 11), middle = Pixel(p, 14, 11), right = Pixel(p, 19, 11);
    EXPECT_GT(red(left), 200) << std::hex << left;
    EXPECT_LT(blue(left), 60) << std::hex << left;
    EXPECT_GT(blue(right), 200) << std::hex << right;
    EXPECT_LT(red(right), 60) << std::hex << right;
    EXPECT_GT(red(middle), 60) << std::hex << middle;
    EXPECT_GT(blue(middle), 60) << std::hex << middle;
}

TEST_F(TextDraw, TransformedTextScalesItsGlyphsAndLineSteps)
{
    Text_DrawTransformed(10, 10, "a#a", 10, -1, 2, 3, 0);
    const std::vector<uint32_t> p = Pixels();
    EXPECT_EQ(Span(p, 11), std::make_pair(10, 19)) << "twice as wide";
    EXPECT_EQ(Rows(p, 10), std::make_pair(10, 51)) << "three times as tall, lines 30 apart";
    EXPECT_EQ(Pixel(p, 10, 25), kBlack) << "between the lines";
}

namespace
{
using DefaultFontDevice = DeviceRunnerFixture;

// The built-in font's glyph sheet is a texture of the device: a device made again (a game change, a
// display reset) must draw the same glyphs from a sheet of its own, not from the slot of one that is gone.
TEST_F(DefaultFontDevice, TheBuiltInFontDrawsTheSameOnADeviceMadeAgain)
{
    DeviceTexture_SetBuiltinImages();
    Text_Shutdown();
    const auto draw = [this] {
        EXPECT_TRUE(Graphics_BeginFrame());
        Graphics_SetTextureInterpolation(false);
        Graphics_SetViewport(0, 0, kWidth, kHeight);
        Graphics_SetViewProjection(0, 0, float(kWidth), float(kHeight), 0);
        FlushVertexBatch();
        g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
        Draw_SetColour(0xFFFFFF);
        Draw_SetAlpha(1.0);
        Text_Draw(10, 10, "Wx#7", -1, -1);
        std::vector<uint32_t> pixels = Pixels();
        Graphics_EndFrame(false);
        return pixels;
    };
    const std::vector<uint32_t> first = draw();
    ASSERT_GT(std::count_if(first.begin(), first.end(), [](uint32_t c) { return (c & 0xFFFFFF) != 0; }), 20)
        << "the glyphs are drawn";

    Graphics_Shutdown();
    ASSERT_TRUE(Graphics_Init(g_hMainWindow, kWidth, kHeight, 0) && g_pD3DDevice != nullptr);
    // A texture made first on the new device takes the lowest free slot, where the old sheet's slot was.
    const std::vector<uint32_t> red(16 * 16, 0xFFFF0000u);
    const int32_t other = Texture_CreateFromPixels(16, 16, red.data(), int32_t(red.size() * 4));
    EXPECT_EQ(draw(), first);
    Texture_Free(other);
    Text_Shutdown();
}
} // namespace

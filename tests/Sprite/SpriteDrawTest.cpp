// Sprite drawing read back from the device: each draw form (origin, scale, rotation, colour, alpha, last
// frame), the three culling rules, and the console line of a frame that cannot be drawn.
#include "Files/Graphics/Graphics_Bitmap32.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Sprite/Sprite_Main.h"
#include "tests/Graphics_API/DeviceRunnerFixture.h"
#include "tests/fixtures/SpriteFixtures.h"

#include <limits>
#include <vector>

namespace
{
constexpr uint32_t kBlack = 0xFF000000u, kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u;

class SpriteDraw : public DeviceRunnerFixture
{
protected:
    void SetUp() override
    {
        DeviceRunnerFixture::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(Graphics_BeginFrame());
        Graphics_SetTextureInterpolation(false);
        Graphics_SetViewport(0, 0, kWidth, kHeight);
        Graphics_SetViewProjection(0, 0, float(kWidth), float(kHeight), 0);
        FlushVertexBatch();
        g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
        Draw_SetAlpha(1.0);
    }
    void TearDown() override
    {
        Sprite_FreeAll();
        DeviceRunnerFixture::TearDown();
    }

    // A sprite of solid frames (ARGB colours), each w × h, made at run time.
    static CSprite* Solid(int32_t w, int32_t h, std::vector<uint32_t> colours, int32_t ox = 0, int32_t oy = 0)
    {
        std::vector<uint32_t> strip;
        for (int32_t y = 0; y < h; ++y)
            for (uint32_t c : colours)
                strip.insert(strip.end(), size_t(w), c);
        CSprite* s = Sprite_Data(Sprite_AddEmpty());
        s->LoadFromImage(strip.data(), w * int32_t(colours.size()), h, int32_t(colours.size()), false, false, false,
                         ox, oy, 1);
        return s;
    }

    int32_t Triangles()
    {
        FlushVertexBatch();
        return Batch_GetTriangles();
    }
};
} // namespace

TEST_F(SpriteDraw, EachFormPutsItsPixelsWhereExpected)
{
    CSprite* white = Solid(4, 2, {0xFFFFFFFFu}, 2, 1);
    CSprite* frames = Solid(2, 2, {kRed, kGreen});
    white->DrawSimple(0, 10, 10);
    white->Draw(0, 40, 10, 2, 2, 0, 0xFFFFFF, 1);
    white->Draw(0, 70, 20, 1, 1, 90, 0x0000FF, 1);
    white->Draw(0, 100, 10, 1, 1, 0, 0xFF0000, 1);
    white->Draw(0, 130, 10, 1, 1, 0, 0xFFFFFF, 0.5f);
    frames->DrawStretched(-1, 10, 40, 8, 4, 0xFFFFFF, 1);
    frames->DrawSimple(-1, 30, 40);
    const std::vector<uint32_t> p = Pixels();
    struct Case
    {
        const char* name;
        int32_t x, y;
        uint32_t expected;
    } cases[] = {
        {"origin (2, 1) moves the top-left to (8, 9)", 8, 9, 0xFFFFFFFFu},
        {"left of the origin-shifted quad", 7, 9, kBlack},
        {"below the 2-row frame", 8, 11, kBlack},
        {"doubled: 8 wide from x 36", 43, 11, 0xFFFFFFFFu},
        {"doubled: nothing past it", 44, 11, kBlack},
        {"turned 90° counter-clockwise: the frame stands upright", 69, 21, 0xFFFF0000u},
        {"turned: the unturned place is empty", 72, 19, kBlack},
        {"blended with engine blue", 101, 10, 0xFF0000FFu},
        {"half alpha over black", 131, 10, 0xFF7F7F7Fu},
        {"frame -1 is the last frame, stretched", 17, 43, kGreen},
        {"frame -1 unstretched", 30, 40, kGreen},
    };
    for (const Case& c : cases)
    {
        const uint32_t got = Pixel(p, c.x, c.y);
        if (c.expected == 0xFF7F7F7Fu)
            EXPECT_NEAR(int(got & 0xFF), 0x7F, 2) << c.name;
        else
            EXPECT_EQ(got, c.expected) << c.name << std::hex << " got " << got;
    }
}

TEST_F(SpriteDraw, CullingRulesByForm)
{
    CSprite* s = Solid(6, 8, {kRed}); // culling radius 10 with origin (0, 0)
    ASSERT_EQ(s->m_CullRadius, 10);
    const int32_t surface = Surface_Create(32, 32, -1);
    const int32_t application = Surface_Create(kWidth, kHeight, -1);
    ASSERT_GE(surface, 0);
    ASSERT_GE(application, 0);
    const int32_t savedApplication = g_ApplicationSurface;
    g_ApplicationSurface = application;
    enum Form
    {
        Simple,
        Ext,
        General
    };
    enum Target
    {
        Screen,
        ApplicationSurface,
        OtherSurface
    };
    struct Case
    {
        const char* name;
        Form form;
        float x, xscale;
        Target target;
        bool cullingOff, drawn;
    } cases[] = {
        {"A: simple, radius short of the view", Simple, -30, 1, Screen, false, false},
        {"A: simple, radius reaches the view", Simple, -10, 1, Screen, false, true},
        {"A: simple into a surface is never culled", Simple, -30, 1, OtherSurface, false, true},
        {"A: simple into the application surface culls as the screen", Simple, -30, 1, ApplicationSurface, false,
         false},
        {"A: simple into the application surface, in reach", Simple, -10, 1, ApplicationSurface, false, true},
        {"B: ext at -30 culled", Ext, -30, 1, Screen, false, false},
        {"B: ext at -10 drawn", Ext, -10, 1, Screen, false, true},
        {"B: ext scaled 3 at -25 drawn (radius 30)", Ext, -25, 3, Screen, false, true},
        {"B: ext still culls inside a surface", Ext, -30, 1, OtherSurface, false, false},
        {"B: ext culls inside the application surface", Ext, -30, 1, ApplicationSurface, false, false},
        {"B: culling switched off", Ext, -30, 1, Screen, true, true},
        {"C: general scaled 3 at -25 drawn", General, -25, 3, Screen, false, true},
        {"C: general at -30 culled", General, -30, 1, Screen, false, false},
        {"C: general into a surface is never culled", General, -30, 1, OtherSurface, false, true},
        {"C: general into the application surface culls as the screen", General, -30, 1, ApplicationSurface, false,
         false},
        {"C: culling switched off in the application surface", General, -30, 1, ApplicationSurface, true, true},
    };
    for (const Case& c : cases)
    {
        if (c.target != Screen)
        {
            ASSERT_TRUE(Surface_SetTarget(0, c.target == OtherSurface ? surface : application));
        }
        g_SpriteCullingOff = c.cullingOff;
        const int32_t before = Triangles();
        if (c.form == Simple) s->DrawSimple(0, c.x, 20);
        if (c.form == Ext) s->Draw(0, c.x, 20, c.xscale, 1, 0, 0xFFFFFF, 1);
        if (c.form == General)
            s->DrawGeneral(0, 0, 0, 6, 8, c.x, 20, c.xscale, 1, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1);
        EXPECT_EQ(Triangles() > before, c.drawn) << c.name;
        g_SpriteCullingOff = false;
        if (c.target != Screen)
        {
            ASSERT_TRUE(Surface_ResetTarget());
        }
    }
    g_ApplicationSurface = savedApplication;
    Surface_Free(application, false);
    Surface_Free(surface, false);
}

// A general draw puts the part's top-left, not the origin, on its position, and may turn it there: a part that
// still reaches the view is drawn, whatever the origin, where a wide sprite held by its middle went missing
// while its right half was in view.
TEST_F(SpriteDraw, AGeneralDrawIsCulledOnlyWhenItsPartCannotReachTheView)
{
    CSprite* s = Solid(100, 10, {kRed}, 50, 5); // culling radius 51, half the sprite's width
    ASSERT_EQ(s->m_CullRadius, 51);
    struct Case
    {
        const char* name;
        float left, width, x, y, xscale, yscale, angle;
        int32_t px, py; // a pixel the part covers, or -1
    } cases[] = {
        {"40 of the 100 columns in view", 0, 100, -60, 50, 1, 1, 0, 10, 52},
        {"scaled three times along, its last 50 columns in view", 0, 100, -250, 50, 3, 1, 0, 40, 52},
        {"turned down into the view from above it", 0, 100, 40, -70, 1, 1, -90, 35, 20},
        {"stretched down twelve times, then turned to lie along the screen", 0, 100, -100, 50, 1, 12, 90, 10, 20},
        {"a part starting 50 columns before the frame", -50, 150, -140, 50, 1, 1, 0, 5, 52},
        {"wholly left of the view", 0, 100, -101, 50, 1, 1, 0, -1, -1},
    };
    for (const Case& c : cases)
    {
        FlushVertexBatch();
        g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
        const int32_t before = Triangles();
        s->DrawGeneral(0, c.left, 0, c.width, 10, c.x, c.y, c.xscale, c.yscale, c.angle, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                       0xFFFFFF, 1);
        if (c.px < 0)
        {
            EXPECT_EQ(Triangles(), before) << c.name;
            continue;
        }
        EXPECT_EQ(Pixel(Pixels(), c.px, c.py), kRed) << c.name;
    }
}

TEST_F(SpriteDraw, AFrameWithoutTextureIsReportedAndDrawingGoesOn)
{
    int32_t index = -1;
    Fixture_NewSprite(4, 4, 1, 0, 0, &index);
    CSprite* good = Solid(2, 2, {kRed});
    testing::internal::CaptureStdout();
    Sprite_Data(index)->DrawSimple(0, 5, 5);
    good->DrawSimple(0, 20, 20);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Error attempting to draw sprite __newsprite" + std::to_string(index) + "\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(Pixel(Pixels(), 20, 20), kRed);
}

// A tiled sprite puts its origin where a sprite drawn once puts it: the tiles' phase and, along a direction
// that is not tiled, the place of the row.
TEST_F(SpriteDraw, TilingPlacesTheOriginAsDrawingOnceDoes)
{
    const std::vector<uint32_t> image = {kRed, kRed, kGreen, kGreen, kRed, kRed, kGreen, kGreen};
    CSprite* s = Sprite_Data(Sprite_AddEmpty());
    ASSERT_TRUE(s->LoadFromImage(image.data(), 4, 2, 1, false, false, false, 1, 1, 1));
    s->DrawSimple(0, 10, 30);
    s->DrawTiled(0, 10, 10, 1, 1, true, false, 0, 0, float(kWidth), float(kHeight), 0xFFFFFF, 1);
    const std::vector<uint32_t> p = Pixels();
    for (int32_t x = 0; x < 24; ++x)
    {
        const uint32_t expected = (x + 3) % 4 < 2 ? kRed : kGreen; // columns from x = 9
        EXPECT_EQ(Pixel(p, x, 9), expected) << "tiled row, x " << x;
        EXPECT_EQ(Pixel(p, x, 10), expected) << "tiled row, x " << x;
        EXPECT_EQ(Pixel(p, x, 11), kBlack) << "below the tiled row, x " << x;
        if (x >= 9 && x < 13)
        {
            EXPECT_EQ(Pixel(p, x, 29), expected) << "drawn once, x " << x;
        }
    }
}

TEST_F(SpriteDraw, TilingWithScalesThatCannotTileEndsQuickly)
{
    CSprite* s = Solid(4, 4, {kRed});
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN(), kInf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float scale;
        bool anything;
    } cases[] = {{1e-4f, true}, {-1e-4f, true}, {1e-30f, false}, {0.0f, false}, {kNaN, false}, {kInf, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scale);
        const int32_t before = Triangles();
        testing::internal::CaptureStdout();
        // Both ways a tiny scale would ask for more quads than the view has pixels, many times over.
        s->DrawTiled(0, 0, 0, c.scale, c.scale, true, true, 0, 0, float(kWidth), float(kHeight), 0xFFFFFF, 1);
        s->DrawTiled(0, 0, 0, c.scale, 1, true, false, 0, 0, float(kWidth), float(kHeight), 0xFFFFFF, 1);
        testing::internal::GetCapturedStdout();
        const int32_t drawn = Triangles() - before;
        if (!c.anything)
        {
            EXPECT_EQ(drawn, 0);
        }
        EXPECT_LE(drawn, 8 << 20);
    }
    const int32_t before = Triangles();
    s->DrawTiled(0, 0, 0, 0.25f, 0.25f, true, true, 0, 0, float(kWidth), float(kHeight), 0xFFFFFF, 1);
    EXPECT_GE(Triangles() - before, 2 * kWidth * kHeight) << "tiles of one pixel still cover the view";
}

// A frame whose texture slot is past the 16 bits of a container's page entry (32,768 and up, 65,536 and up)
// draws its own texture, where past 32,767 it drew nothing and past 65,535 another slot's texture.
TEST_F(SpriteDraw, FramesOfSlotsPastSixteenBitsDrawTheirOwnTexture)
{
    // Slots taken up to just below a count, so that the next sprite's frame takes that slot.
    std::vector<int32_t> fillers;
    auto fillTo = [&](int32_t count)
    {
        for (int32_t slot = -1; slot + 1 < count && (slot = Texture_AddDeviceTexture(nullptr, 4, 4)) >= 0;)
            fillers.push_back(slot);
    };
    // Green in the slot that the low 16 bits of the widest frame's slot name.
    CSprite* shadow = Solid(2, 2, {kGreen});
    fillTo(40000);
    CSprite* wide = Solid(2, 2, {kRed});
    fillTo(65536 + shadow->m_pTextures[0]);
    CSprite* wider = Solid(2, 2, {0xFF0000FFu});
    for (int32_t slot : fillers)
        Texture_Free(slot);
    ASSERT_GE(wide->m_pTextures[0], 32768);
    ASSERT_EQ(wider->m_pTextures[0], 65536 + shadow->m_pTextures[0]);
    wide->DrawSimple(0, 10, 10);
    wider->DrawSimple(0, 20, 10);
    const std::vector<uint32_t> p = Pixels();
    EXPECT_EQ(Pixel(p, 10, 10), kRed) << std::hex << Pixel(p, 10, 10);
    EXPECT_EQ(Pixel(p, 20, 10), 0xFF0000FFu) << std::hex << Pixel(p, 20, 10);
}

// A frame wider than the device's largest texture (8192 here) keeps only the part that fits, as a texture slot made
// from it does: the columns past it draw nothing, where the texture's last column was spread over them (or, with
// texture repeat on, its first columns).
TEST_F(SpriteDraw, AFrameWiderThanTheLargestTextureDrawsThePartThatFits)
{
    constexpr int32_t kWide = 8200, kFits = 8192;
    std::vector<uint32_t> image(size_t(kWide) * 2);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < kWide; ++x)
            image[size_t(y * kWide + x)] = x < kFits - 4 ? kRed : (x < kFits ? 0xFF0000FFu : kGreen);
    CSprite* s = Sprite_Data(Sprite_AddEmpty());
    ASSERT_TRUE(s->LoadFromImage(image.data(), kWide, 2, 1, false, false, false, 0, 0, 1));
    ASSERT_EQ(Texture_GetSlot(s->m_pTextures[0])->usedWidth, kFits) << "the device holds 8192 columns";
    for (bool repeat : {false, true})
    {
        Graphics_SetTextureRepeat(repeat);
        FlushVertexBatch();
        g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
        // The frame's column 8180 lands on the screen's column 10.
        s->DrawSimple(0, 10 - 8180, 10);
        s->Draw(0, 10 - 8180, 20, 1, 1, 0, 0xFFFFFF, 1);
        const std::vector<uint32_t> p = Pixels();
        for (int32_t row : {10, 20})
        {
            EXPECT_EQ(Pixel(p, 17, row), kRed) << "repeat " << repeat << ", row " << row;
            EXPECT_EQ(Pixel(p, 21, row), 0xFF0000FFu) << "repeat " << repeat << ", row " << row;
            for (int32_t x = 22; x < 30; ++x)
                EXPECT_EQ(Pixel(p, x, row), kBlack) << "repeat " << repeat << ", row " << row << ", column " << x;
        }
    }
    Graphics_SetTextureRepeat(false);
}

// A part whose left or top is not a number lies nowhere in the frame: it draws nothing, where its texture
// coordinates, not numbers either, would sample whatever the page holds, another image's pixels among them.
TEST_F(SpriteDraw, APartPlacedAtNoNumberDrawsNothing)
{
    // The frame's entry is the page's right half (green); its left half is another image (red).
    CBitmap32* page = CBitmap32::FromColour(4, 2, 0);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 4; ++x)
            page->Pixels()[y * 4 + x] = x < 2 ? kRed : kGreen;
    const int32_t slot = Texture_CreateFromBitmap(page);
    delete page;
    ASSERT_GE(slot, 0);
    CSprite* s = Solid(2, 2, {0xFFFFFFFFu});
    TexturePageEntry* e = s->m_ppFrames[0];
    e->x = 2;
    e->texture = int16_t(slot);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        float left, top;
    } cases[] = {{"left not a number", nan, 0}, {"top not a number", 0, nan}, {"both", nan, nan}};
    for (const Case& c : cases)
    {
        FlushVertexBatch();
        g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
        s->DrawPart(0, c.left, c.top, 2, 2, 10, 10, 4, 4, 0xFFFFFF, 1);
        s->DrawGeneral(0, c.left, c.top, 2, 2, 30, 10, 4, 4, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1);
        const std::vector<uint32_t> p = Pixels();
        for (int32_t x : {11, 14, 17, 31, 34, 37})
            EXPECT_EQ(Pixel(p, x, 13), kBlack) << c.name << ", column " << x << std::hex << " got " << Pixel(p, x, 13);
    }
    // The same part placed at numbers draws the frame's own pixels only.
    FlushVertexBatch();
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    s->DrawPart(0, 0, 0, 2, 2, 10, 10, 4, 4, 0xFFFFFF, 1);
    EXPECT_EQ(Pixel(Pixels(), 13, 13), kGreen);
    Sprite_FreeAll();
    Texture_Free(slot);
}

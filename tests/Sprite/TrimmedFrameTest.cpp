// A frame whose texture-page entry keeps only the part that is not clear (its source rectangle placed at an
// offset inside the whole frame) draws exactly the pixels of the whole frame in every draw form, and keeps
// the whole frame's size, box, mask and saved picture.
#include "Files/Base/Textures.h"
#include "Files/Graphics/Graphics_Bitmap32.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Sprite/Sprite_Main.h"
#include "tests/Graphics_API/DeviceRunnerFixture.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace trimmed_frame
{
constexpr uint32_t kBlack = 0xFF000000u;
constexpr int32_t kW = 21, kH = 17;             // the whole frame
constexpr int32_t kPartX = 5, kPartY = 3;       // the part that is not clear, a clear pixel round it kept
constexpr int32_t kPartW = 11, kPartH = 10;

// The whole frame: clear but for a pattern inside the part's inner pixels, with several colours and alphas
// so that a turned or flipped draw shows where each pixel went.
std::vector<uint32_t> WholeFrame()
{
    std::vector<uint32_t> p(size_t(kW * kH), 0);
    for (int32_t y = kPartY + 1; y < kPartY + kPartH - 1; ++y)
        for (int32_t x = kPartX + 1; x < kPartX + kPartW - 1; ++x)
        {
            const uint32_t r = uint32_t(40 + 20 * (x - kPartX)), g = uint32_t(30 + 25 * (y - kPartY));
            const uint32_t a = (x + y) % 3 == 0 ? 0x80u : 0xFFu;
            p[size_t(y * kW + x)] = a << 24 | r << 16 | g << 8 | 0x40u;
        }
    return p;
}

class Fixture : public DeviceRunnerFixture
{
protected:
    void SetUp() override
    {
        DeviceRunnerFixture::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(Graphics_BeginFrame());
        Graphics_SetViewport(0, 0, kWidth, kHeight);
        Graphics_SetViewProjection(0, 0, float(kWidth), float(kHeight), 0);
        Draw_SetAlpha(1.0);
        const std::vector<uint32_t> whole = WholeFrame();
        m_Whole = Sprite_Data(Sprite_AddEmpty());
        m_Trimmed = Sprite_Data(Sprite_AddEmpty());
        ASSERT_TRUE(m_Whole->LoadFromImage(whole.data(), kW, kH, 1, false, false, false, 7, 12, 1));
        ASSERT_TRUE(m_Trimmed->LoadFromImage(whole.data(), kW, kH, 1, false, false, false, 7, 12, 1));
        // The trimmed entry's page holds the part with a pixel of gap round it, as the container's pages do:
        // there the whole frame's own pixels beyond the part, which are clear.
        const int32_t pageW = kPartW + 2, pageH = kPartH + 2;
        CBitmap32* page = CBitmap32::FromColour(pageW, pageH, 0);
        std::fill(page->Pixels(), page->Pixels() + pageW * pageH, 0u);
        for (int32_t y = 0; y < kPartH; ++y)
            for (int32_t x = 0; x < kPartW; ++x)
                page->Pixels()[(y + 1) * pageW + x + 1] = whole[size_t((y + kPartY) * kW + x + kPartX)];
        m_Page = Texture_CreateFromBitmap(page);
        delete page;
        ASSERT_GE(m_Page, 0);
        TexturePageEntry* e = m_Trimmed->m_ppFrames[0];
        e->x = 1;
        e->y = 1;
        e->sourceW = e->drawnW = kPartW;
        e->sourceH = e->drawnH = kPartH;
        e->offsetX = kPartX;
        e->offsetY = kPartY;
        e->texture = int16_t(m_Page);
    }
    void TearDown() override
    {
        Sprite_FreeAll();
        if (m_Page >= 0) Texture_Free(m_Page);
        DeviceRunnerFixture::TearDown();
    }

    std::vector<uint32_t> Drawn(CSprite* sprite, const std::function<void(CSprite*)>& draw)
    {
        FlushVertexBatch();
        g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
        draw(sprite);
        return Pixels();
    }

    // Every form draws the same pixels from both sprites; a failure names the form and the first pixels.
    void ExpectSame(const char* name, const std::function<void(CSprite*)>& draw)
    {
        const std::vector<uint32_t> whole = Drawn(m_Whole, draw), trimmed = Drawn(m_Trimmed, draw);
        int32_t lit = 0, differing = 0;
        std::string first;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
            {
                const uint32_t a = Pixel(whole, x, y), b = Pixel(trimmed, x, y);
                lit += a != kBlack;
                if (a == b) continue;
                if (++differing <= 3)
                {
                    char line[96];
                    std::snprintf(line, sizeof line, " (%d, %d) whole %08X trimmed %08X", x, y, a, b);
                    first += line;
                }
            }
        EXPECT_GT(lit, 0) << name << ": the form drew nothing, so it proves nothing";
        EXPECT_EQ(differing, 0) << name << ":" << first;
    }

    CSprite* m_Whole = nullptr;
    CSprite* m_Trimmed = nullptr;
    int32_t m_Page = -1;
};

void EveryForm(const std::function<void(const char*, const std::function<void(CSprite*)>&)>& check)
{
    check("draw_sprite", [](CSprite* s) { s->DrawSimple(0, 40.0f, 50.0f); });
    check("draw_sprite_ext scaled", [](CSprite* s) { s->Draw(0, 60, 60, 3, 2, 0, 0xFFFFFF, 1); });
    check("draw_sprite_ext mirrored", [](CSprite* s) { s->Draw(0, 60, 60, -2, 1, 0, 0xFFFFFF, 1); });
    check("draw_sprite_ext flipped", [](CSprite* s) { s->Draw(0, 60, 60, 1, -3, 0, 0xFFFFFF, 1); });
    check("draw_sprite_ext turned", [](CSprite* s) { s->Draw(0, 80, 60, 2, 3, 30, 0xFFFFFF, 1); });
    check("draw_sprite_ext turned and mirrored", [](CSprite* s) { s->Draw(0, 80, 60, -3, 2, 120, 0x80FF80, 0.7f); });
    check("draw_sprite_ext at a fraction", [](CSprite* s) { s->Draw(0, 60.4f, 59.7f, 2.5f, 1.5f, 0, 0xFFFFFF, 1); });
    check("draw_sprite_stretched", [](CSprite* s) { s->DrawStretched(0, 10, 10, 70, 40, 0xFFFFFF, 1); });
    // Four points that make a parallelogram: any other shape is drawn as two triangles, each mapped on its own.
    check("draw_sprite_pos", [](CSprite* s) { s->DrawPos(0, 10, 10, 90, 30, 110, 90, 30, 70, 0xFFFFFF, 1); });
    check("draw_sprite_part across the cut", [](CSprite* s) { s->DrawPart(0, 2, 1, 12, 9, 30, 30, 3, 2, 0xFFFFFF, 1); });
    check("draw_sprite_part inside", [](CSprite* s) { s->DrawPart(0, 7, 5, 6, 5, 30, 30, 4, 4, 0xFFFFFF, 1); });
    check("draw_sprite_part at a fraction",
          [](CSprite* s) { s->DrawPart(0, 1, 2, 14, 11, 30.25f, 20.25f, 2.5f, 1.5f, 0xFFFFFF, 1); });
    check("draw_sprite_part mirrored",
          [](CSprite* s) { s->DrawPart(0, 2, 1, 12, 9, 90, 80, -3, -2, 0xFFFFFF, 1); });
    check("draw_sprite_general", [](CSprite* s)
          { s->DrawGeneral(0, 2, 1, 14, 12, 40, 40, 3, 3, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1); });
    // One colour at every corner: a gradient spans the drawn part, which a trimmed frame makes smaller.
    check("draw_sprite_general turned", [](CSprite* s)
          { s->DrawGeneral(0, 2, 1, 14, 12, 80, 60, 3, 2, 90, 0x80FF80, 0x80FF80, 0x80FF80, 0x80FF80, 1); });
    check("draw_sprite_general turned a little, uneven scales", [](CSprite* s)
          { s->DrawGeneral(0, 1, 2, 16, 13, 70, 50, 2, 3, 25, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1); });
    check("draw_sprite_general mirrored and turned", [](CSprite* s)
          { s->DrawGeneral(0, 2, 1, 14, 12, 80, 60, -2, 3, 200, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1); });
    check("draw_sprite_tiled", [](CSprite* s) { s->DrawTiled(0, 13, 9, 1, 1, true, true, 0, 0, 160, 120, 0xFFFFFF, 1); });
    check("draw_sprite_tiled scaled across",
          [](CSprite* s) { s->DrawTiled(0, 13, 30.25f, 2, 1.5f, true, false, 0, 0, 160, 120, 0xFFFFFF, 1); });
}
} // namespace trimmed_frame

using TrimmedFrame = trimmed_frame::Fixture;
using trimmed_frame::kH;
using trimmed_frame::kPartX;
using trimmed_frame::kW;

TEST_F(TrimmedFrame, EveryDrawFormDrawsTheWholeFramesPixels)
{
    for (bool smooth : {false, true})
    {
        Graphics_SetTextureInterpolation(smooth);
        trimmed_frame::EveryForm([&](const char* name, const std::function<void(CSprite*)>& draw)
                  { ExpectSame((std::string(name) + (smooth ? ", filtered" : "")).c_str(), draw); });
    }
}

TEST_F(TrimmedFrame, SizeBoxMaskAndSavedPictureAreTheWholeFrames)
{
    for (CSprite* s : {m_Whole, m_Trimmed})
    {
        ASSERT_TRUE(s->ReadBackFrames());
        s->m_Transparent = 1; // the box comes from the pixels
        s->ComputeBoundingBox();
        s->SetPrecise(true);
    }
    EXPECT_EQ(m_Trimmed->m_Width, kW);
    EXPECT_EQ(m_Trimmed->m_Height, kH);
    EXPECT_EQ(m_Trimmed->m_BBoxLeft, m_Whole->m_BBoxLeft);
    EXPECT_EQ(m_Trimmed->m_BBoxTop, m_Whole->m_BBoxTop);
    EXPECT_EQ(m_Trimmed->m_BBoxRight, m_Whole->m_BBoxRight);
    EXPECT_EQ(m_Trimmed->m_BBoxBottom, m_Whole->m_BBoxBottom);
    EXPECT_EQ(m_Whole->m_BBoxLeft, kPartX + 1);
    ASSERT_EQ(m_Trimmed->m_BitmapCount, 1);
    ASSERT_EQ(m_Trimmed->m_ppBitmaps[0]->GetWidth(), kW);
    ASSERT_EQ(m_Trimmed->m_ppBitmaps[0]->GetHeight(), kH);
    const std::vector<uint32_t> whole = trimmed_frame::WholeFrame();
    for (int32_t i = 0; i < kW * kH; ++i)
        ASSERT_EQ(m_Trimmed->m_ppBitmaps[0]->Pixels()[i], whole[size_t(i)]) << "pixel " << i;
    ASSERT_EQ(m_Trimmed->m_MaskCount, m_Whole->m_MaskCount);
    for (int32_t m = 0; m < m_Whole->m_MaskCount; ++m)
    {
        ASSERT_EQ(m_Trimmed->m_pMasks[m].size, m_Whole->m_pMasks[m].size);
        for (int32_t i = 0; i < m_Whole->m_pMasks[m].size; ++i)
            ASSERT_EQ(m_Trimmed->m_pMasks[m].bytes[i], m_Whole->m_pMasks[m].bytes[i]) << "mask byte " << i;
    }
}

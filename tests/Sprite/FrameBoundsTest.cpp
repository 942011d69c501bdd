// The bounds of a frame's pixels as fonts made from sprites read them: the same image gives the same bounds
// whether its frame is a trimmed texture-page entry of the container or pixels of the sprite's own, and a
// blank frame gives none.
#include "Files/Base/Textures.h"
#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_Main.h"
#include "Files/Graphics/Graphics_Bitmap32.h"
#include "Files/Sprite/Sprite_Main.h"
#include "tests/fixtures/SpriteFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The helpers build frames from pixel arrays and read their bounds back by value, so the tests
// compare plain rectangles and own no memory from GetFrameBounds.
class FrameBounds : public ::testing::Test
{
protected:
    // The tests free no sprite themselves; this runs after each test body, when its locals are
    // already gone.
    void TearDown() override { Sprite_FreeAll(); }

    // A sprite whose frames are own bitmaps only, as a font may meet one before its entries are built.
    static CSprite* WithBitmaps(int32_t w, int32_t h, const std::vector<std::vector<uint32_t>>& frames)
    {
        CSprite* s = Fixture_NewSprite(w, h, int32_t(frames.size()));
        // One pointer per frame. m_BitmapCount doubles as the write index below, so it has to
        // start at 0 on the new sprite and ends at frames.size().
        s->m_ppBitmaps = static_cast<CBitmap32**>(
            MemoryManager::Alloc(sizeof(CBitmap32*) * frames.size(), __FILE__, __LINE__, true));
        for (const std::vector<uint32_t>& f : frames)
            s->m_ppBitmaps[s->m_BitmapCount++] = CBitmap32::FromPixels(f.data(), w, h);
        return s;
    }

    // Fills a rectangle whose four edges are all inclusive, unlike the bounds under test: columns
    // 2..9 here come back as left 2, right 10. The background is white with alpha 0, so a measure
    // that looked at colour instead of alpha would report the whole frame.
    static std::vector<uint32_t> Block(int32_t w, int32_t h, int32_t l, int32_t t, int32_t r, int32_t b)
    {
        std::vector<uint32_t> p(size_t(w * h), 0x00FFFFFFu);
        for (int32_t y = t; y <= b; ++y)
            for (int32_t x = l; x <= r; ++x)
                p[size_t(y * w + x)] = 0xFF102030u;
        return p;
    }

    // GetFrameBounds hands over an allocated rectangle that the caller frees, so the values are
    // copied out first. It is dereferenced unchecked, which means even a frame outside the sprite
    // must yield a rectangle.
    static BitmapRect Bounds(const CSprite* s, int32_t frame)
    {
        BitmapRect* r = s->GetFrameBounds(frame);
        const BitmapRect copy = *r;
        MemoryManager::Free(r);
        return copy;
    }
};
} // namespace

TEST_F(FrameBounds, AnEntryAndAnOwnBitmapOfOneImageGiveTheSameEdges)
{
    // Opaque in columns 2..9 and rows 3..5 of a 16 × 10 frame: 8 wide, 3 high.
    CSprite* own = WithBitmaps(16, 10, {Block(16, 10, 2, 3, 9, 5)});
    CSprite* paged = Fixture_NewSprite(16, 10, 1);
    // An 8 × 3 piece placed at (2, 3) in a 16 × 10 frame, so right is 2 + 8 = 10 and bottom 3 + 3
    // = 6. It is static because the sprite keeps its address until TearDown, after the test body
    // has ended.
    static TexturePageEntry entry{0, 0, 8, 3, 2, 3, 8, 3, 16, 10, 0};
    paged->m_ppFrames = static_cast<TexturePageEntry**>(MemoryManager::Alloc(sizeof(void*), __FILE__, __LINE__, true));
    paged->m_ppFrames[0] = &entry;

    const std::vector<uint32_t> block = Block(16, 10, 2, 3, 9, 5);
    CSprite* loaded = Sprite_Data(Sprite_AddEmpty());
    ASSERT_TRUE(loaded->LoadFromImage(block.data(), 16, 10, 1, true, true, false, 0, 0, 1));
    ASSERT_NE(loaded->m_ppFrames, nullptr) << "a sprite made at run time draws from entries of its own";

    const BitmapRect fromEntry = Bounds(paged, 0), fromBitmap = Bounds(own, 0), fromLoaded = Bounds(loaded, 0);
    EXPECT_EQ(fromEntry.left, 2);
    EXPECT_EQ(fromEntry.top, 3);
    EXPECT_EQ(fromEntry.right, 10) << "right and bottom lie one past the last opaque pixel";
    EXPECT_EQ(fromEntry.bottom, 6);
    EXPECT_EQ(fromBitmap.left, fromEntry.left);
    EXPECT_EQ(fromBitmap.top, fromEntry.top);
    EXPECT_EQ(fromBitmap.right, fromEntry.right) << "8 opaque columns measure 8 from either kind of frame";
    EXPECT_EQ(fromBitmap.bottom, fromEntry.bottom);
    EXPECT_EQ(fromLoaded.left, 2) << "the pixels' bounds, not the whole frame its own entry spans";
    EXPECT_EQ(fromLoaded.top, 3);
    EXPECT_EQ(fromLoaded.right, 10);
    EXPECT_EQ(fromLoaded.bottom, 6);
}

TEST_F(FrameBounds, TinyAndBlankFramesAndFramesOutsideTheSprite)
{
    struct Case
    {
        const char* name;
        int32_t w, h;
        std::vector<uint32_t> pixels;
        bool blank;
        // Not read for blank rows, which leave the loop body before the edges are compared.
        BitmapRect expected;
    } cases[] = {
        {"one opaque pixel of 1 × 1", 1, 1, {0xFF000000u}, false, {0, 0, 1, 1}},
        {"one opaque pixel in a corner", 4, 4, Block(4, 4, 3, 3, 3, 3), false, {3, 3, 4, 4}},
        {"the whole frame", 4, 3, Block(4, 3, 0, 0, 3, 2), false, {0, 0, 4, 3}},
        {"a blank 1 × 1", 1, 1, {0x00FFFFFFu}, true, {}},
        {"a blank 1 × 5", 1, 5, std::vector<uint32_t>(5, 0), true, {}},
        {"a blank 6 × 4", 6, 4, std::vector<uint32_t>(24, 0), true, {}},
    };
    for (const Case& c : cases)
    {
        CSprite* s = WithBitmaps(c.w, c.h, {c.pixels});
        const BitmapRect r = Bounds(s, 0);
        if (c.blank)
        {
            // Blank is told by crossed edges, not by zeros; the all-zero rectangle is the answer
            // for frames outside the sprite, tested below.
            EXPECT_GT(r.left, r.right) << c.name << ": a frame with nothing opaque has no width";
            continue;
        }
        EXPECT_EQ(r.left, c.expected.left) << c.name;
        EXPECT_EQ(r.top, c.expected.top) << c.name;
        EXPECT_EQ(r.right, c.expected.right) << c.name;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.name;
    }
    CSprite* two = WithBitmaps(4, 4, {Block(4, 4, 1, 1, 2, 2), Block(4, 4, 1, 1, 2, 2)});
    // Both frames are opaque at 1..2, so wrapping -1, 2 or 5 onto frame 1, 0 or 1 would give 1, 1,
    // 3, 3 instead of zeros.
    for (int32_t frame : {-1, 2, 5})
    {
        const BitmapRect r = Bounds(two, frame);
        EXPECT_TRUE(r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0)
            << "frame " << frame << " does not wrap";
    }
}

TEST_F(FrameBounds, AProportionalFontFromASpriteMadeAtRunTimeTakesEachGlyphsOwnWidth)
{
    // "i" is opaque in columns 6..7 of 16, "m" in columns 1..14.
    const int32_t index = Sprite_AddEmpty();
    // Two 16 × 4 frames side by side: a row is 32 pixels long and the second frame starts at x =
    // 16.
    std::vector<uint32_t> strip(size_t(32 * 4), 0);
    for (int32_t y = 0; y < 4; ++y)
    {
        for (int32_t x = 6; x <= 7; ++x)
            strip[size_t(y * 32 + x)] = 0xFF000000u;
        for (int32_t x = 1; x <= 14; ++x)
            strip[size_t(y * 32 + 16 + x)] = 0xFF000000u;
    }
    ASSERT_TRUE(Sprite_Data(index)->LoadFromImage(strip.data(), 32, 4, 2, false, true, false, 0, 0, 1));
    Font_Init();
    CFontVT* font = Font_Data(Font_AddSpriteExt(index, "im", true, 1));
    ASSERT_NE(font, nullptr);
    // Advance is the separation of 1 passed above plus the opaque width: columns 6..7 give 1 + 2 =
    // 3, columns 1..14 give 1 + 14 = 15. The offset is the negated left edge, which cancels the
    // empty columns before the glyph.
    EXPECT_EQ(font->FindGlyph('i')->advance, 1 + 2);
    EXPECT_EQ(font->FindGlyph('i')->offset, -6);
    EXPECT_EQ(font->FindGlyph('m')->advance, 1 + 14);
    EXPECT_EQ(font->FindGlyph('m')->offset, -1);
    // Comes before TearDown frees the sprite this font was made from.
    Font_Init();
}

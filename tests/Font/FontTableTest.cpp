// The font table as the FONT chunk fills it and as run-time fonts change it: empty slots, look-ups, glyph
// metrics and the missing-character box, slots appended after a delete, sprite fonts by frame, and damaged
// chunks that fail the load instead of reading past it.
#include "Files/Base/Textures.h"
#include "Files/Base/Utf8.h"
#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_Main.h"
#include "Files/Font/Graphics_Text.h"
#include "Files/Graphics/Graphics_Bitmap32.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Platform/MemoryManager.h"
#include "tests/fixtures/ContainerBytes.h"
#include "tests/fixtures/ContainerFixtures.h"
#include "tests/fixtures/SpriteFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
Pack::Glyph G(uint16_t c, int16_t x, int16_t w, int16_t h, int16_t advance, int16_t offset = 0)
{
    Pack::Glyph g;
    g.character = c;
    g.x = x;
    g.width = w;
    g.height = h;
    g.advance = advance;
    g.offset = offset;
    return g;
}

Pack::Font MakeFont(const std::string& name, std::vector<Pack::Glyph> glyphs)
{
    Pack::Font f;
    f.name = name;
    f.displayName = "DejaVu Sans";
    f.size = 14;
    f.bold = 1;
    f.firstWord = 32 | 1u << 16 | 3u << 24;
    f.last = 9647;
    f.page = 0;
    f.scaleX = 2.0f;
    f.scaleY = 0.5f;
    f.glyphs = std::move(glyphs);
    return f;
}

std::vector<uint8_t> FontContainer(const std::vector<std::optional<Pack::Font>>& fonts)
{
    Pack::CContainerWriter w;
    w.Add(Fixture::MinimalHeader());
    w.Add(Pack::Options{});
    w.AddRaw("DAFL", {});
    w.AddFonts(fonts);
    w.AddTexturePages({Pack::TexturePage{8, 4, 64, 32, 0, 0, 64, 32, 64, 32, 0}});
    w.AddRaw("CODE", {});
    w.AddRaw("VARI", {});
    w.AddRaw("FUNC", {});
    w.AddStrings({});
    return w.Finish();
}

using Fixture::GetU32;
using Fixture::PutU32;

// Offset and size of the FONT chunk's body.
std::pair<size_t, uint32_t> FontChunk(const std::vector<uint8_t>& b)
{
    for (size_t at = 8; at + 8 <= b.size(); at += 8 + GetU32(b, at + 4))
        if (std::memcmp(b.data() + at, "FONT", 4) == 0) return {at + 8, GetU32(b, at + 4)};
    return {0, 0};
}

const std::vector<Pack::Glyph> kGlyphs = {G(' ', 0, 0, 0, 4), G('A', 2, 7, 11, 8, 1), G('B', 10, 6, 13, 7)};
} // namespace

TEST(FontTable, TheChunkFillsSlotsWithEmptyOnesBetween)
{
    Fixture::CLoadedContainer loaded(FontContainer(
        {MakeFont("fnt_small", kGlyphs), std::nullopt, MakeFont("fnt_twin", kGlyphs), MakeFont("fnt_twin", kGlyphs)}));
    ASSERT_TRUE(loaded.fullPass) << loaded.log;

    EXPECT_EQ(Font_Count(), 4);
    EXPECT_FALSE(Font_Exists(1));
    EXPECT_EQ(Font_Data(1), nullptr);
    EXPECT_STREQ(Font_GetName(1), "<undefined>");
    EXPECT_STREQ(Font_GetName(4), "<undefined>");
    EXPECT_STREQ(Font_GetName(-1), "<undefined>");
    EXPECT_EQ(Font_Find("fnt_twin"), 2) << "the lower of two equal names";
    EXPECT_EQ(Font_Find("FNT_SMALL"), -1) << "names are case-sensitive";
    EXPECT_EQ(Font_Find(nullptr), -1);

    CFontVT* font = Font_Data(0);
    ASSERT_NE(font, nullptr);
    EXPECT_STREQ(font->GetName(), "DejaVu Sans");
    EXPECT_EQ(font->GetSize(), 14);
    EXPECT_TRUE(font->GetBold());
    EXPECT_FALSE(font->GetItalic());
    EXPECT_EQ(font->GetFirst(), 32);
    EXPECT_EQ(font->GetLast(), 9647);
    EXPECT_EQ(font->m_Charset, 1u);
    EXPECT_EQ(font->m_AntiAlias, 2u) << "the stored level is one more than the level";
    EXPECT_EQ(font->m_ScaleX, 2.0f);
    EXPECT_EQ(font->GetHeight(nullptr), 13) << "the tallest glyph";
    EXPECT_EQ(font->GetTexturePageEntry(), TexturePages_Get(0));
    EXPECT_EQ(font->GetTexture(), TPAGE_HANDLE_BASE + 0);
    EXPECT_EQ(font->m_SheetWidth, 64);

    const FontGlyph* a = font->FindGlyph('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->x, 2);
    EXPECT_EQ(a->width, 7);
    EXPECT_EQ(a->offset, 1);
    const uint16_t text[] = {'A', 'B', ' ', 'A', 0};
    EXPECT_EQ(font->TextWidth(text), 8 + 7 + 4 + 8) << "unscaled";
    // Without U+00E9 and without the box of 9647 the character draws nothing and advances by 0.
    EXPECT_EQ(font->FindGlyph(0xE9), nullptr);
    EXPECT_EQ(font->GlyphAdvance(0xE9), 0);
}

TEST(FontTable, MissingCharactersShowTheBoxGlyph)
{
    std::vector<Pack::Glyph> glyphs = kGlyphs;
    glyphs.push_back(G(9647, 20, 5, 12, 6));
    Fixture::CLoadedContainer loaded(FontContainer({MakeFont("fnt_box", glyphs)}));
    ASSERT_TRUE(loaded.fullPass) << loaded.log;
    CFontVT* font = Font_Data(0);
    const FontGlyph* box = font->FindGlyph(9647);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(font->FindGlyph(0xE9), box);
    EXPECT_EQ(font->FindGlyph(0xFFFF), box) << "the highest code compares as unsigned";
    const uint16_t text[] = {'A', 0xE9, 'A', 0};
    EXPECT_EQ(font->TextWidth(text), 8 + 6 + 8) << "a missing glyph does not stop the line";
}

TEST(FontTable, RunTimeFontsAppendAndDeletedSlotsStayEmpty)
{
    Fixture::CLoadedContainer loaded(
        FontContainer({MakeFont("fnt_a", kGlyphs), MakeFont("fnt_b", kGlyphs), MakeFont("fnt_c", kGlyphs),
                       MakeFont("fnt_d", kGlyphs)}));
    ASSERT_TRUE(loaded.fullPass) << loaded.log;
    int32_t sprite = -1;
    Fixture_NewSprite(8, 10, 3, 0, 0, &sprite);

    EXPECT_FALSE(Font_Delete(9));
    EXPECT_TRUE(Font_Delete(3));
    EXPECT_FALSE(Font_Delete(3)) << "an empty slot";
    EXPECT_FALSE(Font_Exists(3));
    EXPECT_EQ(Font_Count(), 4) << "the slot stays";
    EXPECT_EQ(Font_Find("fnt_d"), -1);

    EXPECT_EQ(Font_AddSpriteExt(sprite, "abc", false, 0), 4) << "adding appends, never reuses slot 3";
    EXPECT_FALSE(Font_Exists(3));
    EXPECT_STREQ(Font_GetName(4), "__newfont4");
    // Six more: the arrays grow by 5 whenever they are full, and every slot keeps its font and name.
    for (int32_t i = 5; i <= 10; ++i)
        EXPECT_EQ(Font_AddSpriteExt(sprite, "xyz", true, 1), i);
    EXPECT_EQ(Font_Count(), 11);
    EXPECT_STREQ(Font_GetName(10), "__newfont10");
    EXPECT_STREQ(Font_GetName(0), "fnt_a");
    EXPECT_EQ(Font_Find("__newfont7"), 7);

    // Replacing keeps the slot's name; out of range is refused; an empty slot takes the new font.
    EXPECT_TRUE(Font_ReplaceSpriteExt(0, sprite, "q", false, 0));
    EXPECT_STREQ(Font_GetName(0), "fnt_a");
    EXPECT_TRUE(Font_Data(0)->IsSpriteFont());
    EXPECT_FALSE(Font_ReplaceSpriteExt(11, sprite, "q", false, 0));
    EXPECT_FALSE(Font_ReplaceSprite(-1, sprite, 65, false, 0));
    EXPECT_TRUE(Font_ReplaceSprite(3, sprite, 65, false, 0));
    EXPECT_TRUE(Font_Exists(3));
    Sprite_FreeAll();
}

TEST(FontTable, SpriteFontsMapFramesToCharacters)
{
    Fixture::CLoadedContainer loaded(FontContainer({MakeFont("fnt_a", kGlyphs)}));
    ASSERT_TRUE(loaded.fullPass) << loaded.log;
    int32_t letters = -1, few = -1;
    Fixture_NewSprite(9, 12, 26, 0, 0, &letters);
    Fixture_NewSprite(5, 7, 10, 0, 0, &few);

    // Through the chunk's byte-code table: 65 to 90 are "A" to "Z".
    CFontVT* az = Font_Data(Font_AddSprite(letters, 65, false, 2));
    ASSERT_NE(az, nullptr);
    for (int32_t i = 0; i < 26; ++i)
    {
        const FontGlyph* g = az->FindGlyph(uint16_t('A' + i));
        ASSERT_NE(g, nullptr) << char('A' + i);
        EXPECT_EQ(g->width, i) << "the frame index";
        EXPECT_EQ(g->advance, 9 + 2) << "separation plus the sprite's width";
    }
    EXPECT_EQ(az->GetHeight(nullptr), 12);
    // No space in the map: one is added with the widest advance.
    ASSERT_NE(az->FindGlyph(' '), nullptr);
    EXPECT_EQ(az->GlyphAdvance(' '), 11);
    EXPECT_EQ(az->GetFirst(), ' ');

    // Codes 250 to 255 go through the table ("?" in this chunk); 256 and up stand for themselves.
    CFontVT* high = Font_Data(Font_AddSprite(few, 250, false, 0));
    for (uint16_t c : {uint16_t(256), uint16_t(259)})
        EXPECT_NE(high->FindGlyph(c), nullptr) << c;
    EXPECT_NE(high->FindGlyph('?'), nullptr);
    EXPECT_EQ(high->FindGlyph(250), nullptr);

    // Replacing uses the codes themselves.
    ASSERT_TRUE(Font_ReplaceSprite(0, few, 250, false, 0));
    EXPECT_NE(Font_Data(0)->FindGlyph(250), nullptr);
    EXPECT_EQ(Font_Data(0)->FindGlyph('?'), nullptr);

    // A map longer than the frames keeps only as many characters as there are frames.
    CFontVT* cut = Font_Data(Font_AddSpriteExt(few, "0123456789abc", false, 0));
    EXPECT_NE(cut->FindGlyph('9'), nullptr);
    EXPECT_EQ(cut->FindGlyph('a'), nullptr);

    // A character beyond 16 bits, or a byte that starts none, takes one frame, as drawn text reads it: the
    // characters after it keep their own frames.
    CFontVT* wide = Font_Data(Font_AddSpriteExt(letters, "\xF0\x9F\x98\x80xy\xE9z", false, 0));
    struct
    {
        const char* text;
        int32_t frame;
    } frames[] = {{"\xF0\x9F\x98\x80", 0}, {"x", 1}, {"y", 2}, {"z", 4}};
    for (const auto& f : frames)
    {
        TStringList lines;
        Text_SplitLines(wide, f.text, -1, &lines);
        ASSERT_EQ(lines.lineCount, 1) << f.frame;
        const FontGlyph* g = wide->FindGlyph(lines.Line(0)[0]);
        ASSERT_NE(g, nullptr) << f.frame;
        EXPECT_EQ(wide->SpriteFrame(g), f.frame);
    }

    // A skeleton sprite counts the largest integer of frames: its map stops at every 16-bit code.
    int32_t skeleton = -1;
    Fixture_NewSprite(4, 4, 2147483647, 0, 0, &skeleton);
    CFontVT* bones = Font_Data(Font_AddSprite(skeleton, 0, false, 0));
    EXPECT_EQ(bones->GetGlyphCount(), 65536) << "one frame for each code";
    CFontVT* boneMap = Font_Data(Font_AddSpriteExt(skeleton, "ab", false, 0));
    EXPECT_EQ(boneMap->GetGlyphCount(), 3);

    // A sprite that does not exist gives an empty font that draws nothing.
    CFontVT* none = Font_Data(Font_AddSpriteExt(99, "abc", false, 0));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetGlyphCount(), 0);
    const uint16_t abc[] = {'a', 'b', 'c', 0};
    none->DrawLine(0, 0, abc, 0xFFFFFF, 1);
    Sprite_FreeAll();
}

// A character that a sprite font's map gives more than one frame draws with its first: through the byte-code
// table every byte past 127 is "?", and "?" itself stays frame 31 of a font that starts at the space.
TEST(FontTable, ACharacterMappedTwiceDrawsItsFirstFrame)
{
    Fixture::CLoadedContainer loaded(FontContainer({MakeFont("fnt_a", kGlyphs)}));
    ASSERT_TRUE(loaded.fullPass) << loaded.log;
    int32_t index = -1;
    Fixture_NewSprite(9, 12, 224, 0, 0, &index);
    CFontVT* bytes = Font_Data(Font_AddSprite(index, 32, false, 0));
    ASSERT_NE(bytes, nullptr);
    ASSERT_EQ(bytes->GetGlyphCount(), 224);
    // "a" below 256 is looked up once and kept; the euro sign, above, is searched at each look-up.
    CFontVT* twice = Font_Data(Font_AddSpriteExt(index, "a\xE2\x82\xACxa\xE2\x82\xAC", false, 0));
    ASSERT_NE(twice, nullptr);
    struct
    {
        CFontVT* font;
        uint16_t character;
        int32_t frame;
    } cases[] = {{bytes, '?', '?' - 32}, {bytes, 'A', 'A' - 32}, {twice, 'a', 0}, {twice, 0x20AC, 1}, {twice, 'x', 2}};
    for (const auto& c : cases)
        for (int32_t look = 0; look < 2; ++look)
        {
            const FontGlyph* g = c.font->FindGlyph(c.character);
            ASSERT_NE(g, nullptr) << c.character;
            EXPECT_EQ(c.font->SpriteFrame(g), c.frame) << c.character << " look " << look;
        }
    Sprite_FreeAll();
}

// A sprite font of more frames than a signed 16-bit number counts draws each character with its own frame,
// those past 32767 included.
TEST(FontTable, ASpriteFontPastThe16BitFramesDrawsEachCharactersOwnFrame)
{
    Font_Init();
    constexpr int32_t kFrames = 40000;
    int32_t index = -1;
    Fixture_NewSprite(4, 4, kFrames, 0, 0, &index);
    // Frame i draws the character i + 1.
    std::string map;
    for (int32_t i = 0; i < kFrames; ++i)
    {
        char bytes[4] = {};
        char* cursor = bytes;
        Utf8_EncodeChar(&cursor, uint16_t(i + 1));
        map.append(bytes, size_t(cursor - bytes));
    }
    CFontVT* font = Font_Data(Font_AddSpriteExt(index, map.c_str(), false, 0));
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->GetGlyphCount(), kFrames);
    for (const uint16_t c : {1, 2, 32767, 32768, 32769, 39999, kFrames})
    {
        const FontGlyph* g = font->FindGlyph(c);
        ASSERT_NE(g, nullptr) << c;
        EXPECT_EQ(font->SpriteFrame(g), c - 1) << c;
    }
    Font_Init();
    Sprite_FreeAll();
}

TEST(FontTable, ABlankFrameOfAProportionalSpriteFontIsAsWideAsTheSprite)
{
    Font_Init();
    // Frames made at run time: "A" is opaque in columns 2 to 9 of 16, the space frame is blank.
    int32_t index = -1;
    CSprite* sprite = Fixture_NewSprite(16, 10, 2, 0, 0, &index);
    std::vector<uint32_t> letter(16 * 10, 0), blank(16 * 10, 0);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 2; x < 10; ++x)
            letter[size_t(y * 16 + x)] = 0xFF000000u;
    sprite->m_BitmapCount = 2;
    sprite->m_ppBitmaps =
        static_cast<CBitmap32**>(MemoryManager::Alloc(sizeof(CBitmap32*) * 2, __FILE__, __LINE__, true));
    sprite->m_ppBitmaps[0] = CBitmap32::FromPixels(letter.data(), 16, 10);
    sprite->m_ppBitmaps[1] = CBitmap32::FromPixels(blank.data(), 16, 10);

    CFontVT* font = Font_Data(Font_AddSpriteExt(index, "A ", true, 2));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->FindGlyph('A')->offset, -2) << "the letter's own bounds";
    const FontGlyph* space = font->FindGlyph(' ');
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->advance, 2 + 16) << "separation plus the whole frame, never a step back";
    EXPECT_EQ(space->offset, 0);
    const uint16_t text[] = {'A', ' ', 'A', 0};
    EXPECT_GT(font->TextWidth(text), 2 * font->GlyphAdvance('A'));
    Font_Init();
    Sprite_FreeAll();
}

TEST(FontTable, DamagedChunksFailTheLoad)
{
    const std::vector<uint8_t> good = FontContainer({MakeFont("fnt_a", kGlyphs)});
    const auto [body, size] = FontChunk(good);
    ASSERT_NE(body, 0u);
    const uint32_t record = GetU32(good, body + 4);
    struct Case
    {
        const char* name;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"a count beyond the chunk", body, 100000},
        {"a count that leaves no room for the byte-code table", body, (size - 512) / 4},
        {"a record offset outside the container", body + 4, 0x7FFFFFF0u},
        {"a glyph count beyond the record", record + 40, 0x10000000u},
        {"a negative glyph count", record + 40, 0xFFFFFFFFu},
        {"a glyph offset outside the container", record + 44, uint32_t(good.size() - 4)},
        {"a texture-page entry outside the container", record + 28, uint32_t(good.size() - 2)},
        {"a face name outside the container", record + 4, uint32_t(good.size() + 16)},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bad = good;
        PutU32(bad, c.at, c.value);
        Fixture::CLoadedContainer loaded(bad);
        EXPECT_FALSE(loaded.fullPass) << c.name;
        EXPECT_NE(loaded.log.find("Corrupt game data"), std::string::npos) << c.name << ": " << loaded.log;
        EXPECT_EQ(Font_Count(), 0) << c.name;
    }
}

// Many fonts of a list pointed at the first font's record: a few megabytes of chunk describing 50,000 fonts, each
// as large as the record.
TEST(FontTable, SharedRecordsThatAskForFarMoreThanTheContainerHoldsFailTheLoad)
{
    Pack::Font faceNamed = MakeFont("fnt_face", kGlyphs);
    faceNamed.displayName = std::string(1 << 20, 'n');
    Pack::Font bare = MakeFont("a", {});
    bare.displayName = "";
    struct Case
    {
        const char* what;
        Pack::Font font;
        size_t shares = 50000;
    };
    const Case cases[] = {
        {"100,000 glyphs (40 GB of glyph tables)",
         MakeFont("fnt_glyphs", std::vector<Pack::Glyph>(100000, G('A', 2, 7, 11, 8, 1)))},
        {"a name of a megabyte (50 GB of names)", MakeFont(std::string(1 << 20, 'n'), kGlyphs)},
        {"a face name of a megabyte (50 GB of names)", faceNamed},
        // Each font the table makes is more than a kilobyte whatever its record holds: a 100 KB container of them
        // made 35 MB of fonts, one of 100 MB would make 12 GB.
        {"a bare record (the fonts themselves)", bare, 25000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::optional<Pack::Font>> fonts(c.shares);
        fonts[0] = c.font;
        std::vector<uint8_t> bytes = FontContainer(fonts);
        const size_t body = FontChunk(bytes).first;
        ASSERT_NE(body, 0u);
        for (size_t i = 1; i < fonts.size(); ++i)
            PutU32(bytes, body + 4 + 4 * i, GetU32(bytes, body + 4));
        const std::string error = Fixture::CappedLoadError(bytes);
        EXPECT_NE(error.find("describe far more than the container holds"), std::string::npos) << error;
    }
}

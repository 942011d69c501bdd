// TrueType fonts added at run time from a DejaVu face: metrics against FreeType's own, the missing box, files that
// cannot be used, the glyph cache when a frame draws more characters than it has cells or a glyph dwarfs it,
// extreme transforms beside the other kinds, and bitmap faces' glyphs.
#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_Main.h"
#include "Files/Font/Graphics_Text.h"
#include "Files/Graphics_API/BuiltinImages.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Files/Sprite/Sprite_Main.h"
#include "tests/Graphics/ImageEncoders.h"
#include "tests/Graphics_API/DeviceRunnerFixture.h"
#include "tests/fixtures/SaveArea.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace
{
const char* const kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string FaceBytes()
{
    std::ifstream in(kFace, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// FreeType's own numbers for one character at a size, rounded up from 26.6 as glyph records are.
struct Expected
{
    int32_t width, height, advance, offset, lineHeight;
};

Expected FreeTypeMetrics(uint32_t character, int32_t size)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    Expected e{};
    if (FT_Init_FreeType(&library) != 0) return e;
    if (FT_New_Face(library, kFace, 0, &face) == 0 && FT_Set_Char_Size(face, 0, size * 64, 0, 0) == 0 &&
        FT_Load_Char(face, character, FT_LOAD_DEFAULT) == 0)
    {
        auto up = [](FT_Pos v) { return int32_t((v + 63) >> 6); };
        const FT_Glyph_Metrics& m = face->glyph->metrics;
        e = {up(m.width), up(m.height - m.horiBearingY + face->size->metrics.ascender), up(face->glyph->advance.x),
             up(m.horiBearingX), up(face->size->metrics.height)};
    }
    if (face != nullptr) FT_Done_Face(face);
    FT_Done_FreeType(library);
    return e;
}

class TrueType : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string bytes = FaceBytes();
        if (bytes.empty()) GTEST_SKIP() << "the DejaVu face is not installed";
        Fixture::CSaveArea::Write(m_Area.save + "DejaVuSans.ttf", bytes);
        Font_Init();
    }
    void TearDown() override { Font_Init(); }

    Fixture::CSaveArea m_Area;
};
} // namespace

TEST_F(TrueType, GlyphMetricsAreFreeTypesRoundedUp)
{
    const int32_t index = Font_Add("DejaVuSans.ttf", 16, false, false, 32, 127);
    CFontVT* font = Font_Data(index);
    ASSERT_NE(font, nullptr);
    EXPECT_STREQ(font->GetName(), "DejaVuSans.ttf");
    EXPECT_EQ(font->GetLast(), 127);
    EXPECT_GT(font->GetGlyphCount(), 1000) << "every character of the map, whatever first and last say";
    for (uint16_t c : {uint16_t('A'), uint16_t('g'), uint16_t('W'), uint16_t('.'), uint16_t(0xE9), uint16_t(0x25AF)})
    {
        const Expected e = FreeTypeMetrics(c, 16);
        const FontGlyph* g = font->FindGlyph(c);
        ASSERT_NE(g, nullptr) << c;
        EXPECT_EQ(g->character, c);
        EXPECT_EQ(g->width, e.width) << c;
        EXPECT_EQ(g->height, e.height) << c;
        EXPECT_EQ(g->advance, e.advance) << c;
        EXPECT_EQ(g->offset, e.offset) << c;
    }
    EXPECT_EQ(font->GetHeight(nullptr), FreeTypeMetrics('A', 16).lineHeight);
    const FontGlyph* space = font->FindGlyph(' ');
    EXPECT_EQ(space->advance, FreeTypeMetrics(' ', 16).advance);
    // A character outside the face shows the box of 9647.
    EXPECT_EQ(font->FindGlyph(0xE000), font->FindGlyph(0x25AF));
}

TEST_F(TrueType, FilesThatCannotBeUsedLeaveAFontThatDrawsNothing)
{
    Fixture::CSaveArea::Write(m_Area.save + "broken.ttf", "not a font at all");
    // Planted in the save area: a pipe that would block a reader, and a link to a real face outside it.
    ASSERT_EQ(mkfifo((m_Area.save + "pipe.ttf").c_str(), 0600), 0);
    ASSERT_EQ(symlink(kFace, (m_Area.save + "link.ttf").c_str()), 0);
    struct Case
    {
        const char* file;
        int32_t size;
        const char* message;
    } cases[] = {
        {"missing.ttf", 12, "FreeType :: unable to find font file missing.ttf"},
        {"broken.ttf", 12, "Unable to open font file broken.ttf"},
        {"DejaVuSans.ttf", 0, "Unable to set font pixel size"},
        {"DejaVuSans.ttf", -5, "Unable to set font pixel size"},
        {"DejaVuSans.ttf", 100000, "Unable to set font pixel size"},
        {"pipe.ttf", 12, "FreeType :: unable to find font file pipe.ttf"},
        {"link.ttf", 12, "FreeType :: unable to find font file link.ttf"},
    };
    for (const Case& c : cases)
    {
        testing::internal::CaptureStdout();
        const int32_t index = Font_Add(c.file, c.size, false, false, 32, 127);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(Font_Exists(index)) << c.file << ": the slot holds the font even so";
        EXPECT_NE(log.find(c.message), std::string::npos) << c.file << ": " << log;
        CFontVT* font = Font_Data(index);
        EXPECT_EQ(font->FindGlyph('A'), nullptr) << c.file;
        const uint16_t text[] = {'A', 'B', 0};
        EXPECT_EQ(font->TextWidth(text), 0) << c.file;
        font->DrawLine(0, 0, text, 0xFFFFFF, 1);
    }
}

namespace
{
class TrueTypeDraw : public DeviceRunnerFixture
{
protected:
    void SetUp() override
    {
        const std::string bytes = FaceBytes();
        if (bytes.empty()) GTEST_SKIP() << "the DejaVu face is not installed";
        Fixture::CSaveArea::Write(m_Area.save + "DejaVuSans.ttf", bytes);
        DeviceRunnerFixture::SetUp();
        if (IsSkipped()) return;
        Font_Init();
        ASSERT_TRUE(Graphics_BeginFrame());
        Graphics_SetViewport(0, 0, kWidth, kHeight);
        Graphics_SetViewProjection(0, 0, float(kWidth), float(kHeight), 0);
        Draw_SetAlpha(1.0);
    }
    void TearDown() override
    {
        Font_Init();
        DeviceRunnerFixture::TearDown();
    }
    void Clear()
    {
        FlushVertexBatch();
        g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    }
    std::vector<uint32_t> Region(const std::vector<uint32_t>& p, int32_t x0, int32_t y0, int32_t w, int32_t h)
    {
        std::vector<uint32_t> r;
        for (int32_t y = y0; y < y0 + h; ++y)
            for (int32_t x = x0; x < x0 + w; ++x)
                r.push_back(Pixel(p, x, y));
        return r;
    }

    Fixture::CSaveArea m_Area;
};
} // namespace

TEST_F(TrueTypeDraw, MoreCharactersInAFrameThanCellsKeepsEarlierText)
{
    CFontVT* font = Font_Data(Font_Add("DejaVuSans.ttf", 14, false, false, 32, 127));
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(font->IsTrueType());
    EXPECT_EQ(font->GetTexture(), font->GetCache().textureSlot) << "the cache texture is the font's own";
    EXPECT_GE(font->FindGlyph('Q')->x, 0) << "looking a glyph up puts it in the cache";
    const int32_t cells = font->GetCache().cellCount;
    ASSERT_GT(cells, 20);
    const uint16_t word[] = {'H', 'g', '@', 0};

    Clear();
    font->DrawLine(10, 10, word, 0xFFFFFF, 1);
    const std::vector<uint32_t> alone = Region(Pixels(), 10, 10, 40, 20);
    int32_t lit = 0;
    for (uint32_t p : alone)
        lit += (p & 0xFFFFFF) != 0;
    ASSERT_GT(lit, 20) << "the text shows";

    // Every cell is taken again in the same frame, the first ones while the word's vertices still wait.
    Clear();
    font->DrawLine(10, 10, word, 0xFFFFFF, 1);
    Batch_ResetDrawCalls();
    std::vector<uint16_t> many;
    for (int32_t i = 1; i < font->GetGlyphCount() && int32_t(many.size()) < cells + 10; ++i)
    {
        const uint16_t c = font->GetGlyph(i)->character;
        if (c != 'H' && c != 'g' && c != '@' && c != ' ') many.push_back(c);
    }
    ASSERT_EQ(int32_t(many.size()), cells + 10);
    many.push_back(0);
    font->DrawLine(10, 60, many.data(), 0xFFFFFF, 1);
    EXPECT_TRUE(Region(Pixels(), 10, 10, 40, 20) == alone) << "the word keeps its own glyphs";
    EXPECT_GE(Batch_GetDrawCalls(), 2) << "the batch was flushed before a cell of this frame was reused";
}

TEST_F(TrueTypeDraw, TextQueuedBeforeItsFontIsReplacedOrDeletedStillShows)
{
    const uint16_t word[] = {'H', 'g', '@', 0};
    int32_t lit[2] = {0, 0};
    for (bool replace : {true, false})
    {
        const int32_t index = Font_Add("DejaVuSans.ttf", 14, false, false, 32, 127);
        Clear();
        // The cache texture goes with the old font while the word's vertices still wait in the batch.
        Font_Data(index)->DrawLine(10, 10, word, 0xFFFFFF, 1);
        if (replace)
            ASSERT_TRUE(Font_Replace(index, "DejaVuSans.ttf", 20, false, false, 32, 127));
        else
            ASSERT_TRUE(Font_Delete(index));
        for (uint32_t p : Region(Pixels(), 10, 10, 40, 20))
            lit[replace] += (p & 0xFFFFFF) != 0;
    }
    EXPECT_GT(lit[1], 20) << "replaced";
    EXPECT_GT(lit[0], 20) << "deleted";
}

TEST_F(TrueTypeDraw, TheEndOfARunFreesTheTextureTableBeforeTheRunTimeFonts)
{
    // Shut-down empties the texture table first; the fonts then let go of cache slots that are no longer there.
    const uint16_t word[] = {'H', 'g', 0};
    Font_Data(Font_Add("DejaVuSans.ttf", 14, false, false, 32, 127))->DrawLine(10, 10, word, 0xFFFFFF, 1);
    Font_Data(Font_AddSpriteExt(-1, "ab", false, 0))->DrawLine(10, 40, word, 0xFFFFFF, 1);
    Graphics_EndFrame(false);
    Texture_Shutdown();
    Font_Shutdown();
    EXPECT_EQ(Font_Count(), 0);

    // The next game of the process starts from empty tables.
    const int32_t index = Font_Add("DejaVuSans.ttf", 14, false, false, 32, 127);
    EXPECT_EQ(index, 0);
    ASSERT_NE(Font_Data(index), nullptr);
    EXPECT_TRUE(Font_Data(index)->IsTrueType());
    EXPECT_GE(Font_Data(index)->FindGlyph('H')->x, 0);
}

// Positions, scales, angles and alphas that are no number, endless or far past any screen, with separations and
// widths at the ends of their range, in every alignment: text in the built-in, a TrueType and a sprite font is laid
// out and drawn without a conversion beyond its type, and text drawn after it still shows in each font.
TEST_F(TrueTypeDraw, ExtremeTransformsLeaveEveryKindOfFontDrawing)
{
    const std::vector<uint8_t> white(size_t(40) * 12 * 4, 255);
    const std::vector<uint8_t> png = ImageFixtures::EncodePngRGBA(40, 12, white);
    Fixture::CSaveArea::Write(m_Area.save + "strip.png", std::string(png.begin(), png.end()));
    const int32_t sprite = Sprite_Add("strip.png", 4, false, false, false, true, 1, 2);
    ASSERT_GE(sprite, 0);
    const int32_t fonts[] = {-1, Font_Add("DejaVuSans.ttf", 14, false, false, 32, 127),
                             Font_AddSpriteExt(sprite, "HgA@", true, -3)};
    ASSERT_TRUE(Font_Data(fonts[1])->IsTrueType());
    // The built-in font draws from the compiled-in glyph sheet, as start-up makes it available.
    DeviceTexture_SetBuiltinImages();
    Text_Shutdown();
    const float inf = std::numeric_limits<float>::infinity();
    const float extremes[] = {std::nanf(""), inf, -inf, 1e30f, -1e30f, 3e9f, 0.0f};
    Draw_SetColour(0xFFFFFF);
    for (int32_t font : fonts)
    {
        Text_SetFont(font);
        for (int32_t align = 0; align < 3; ++align)
        {
            Text_SetHAlign(align);
            Text_SetVAlign(align);
            for (float e : extremes)
            {
                Draw_SetAlpha(e);
                Text_Draw(e, e, "Hg#A @", INT32_MAX, INT32_MAX);
                Draw_SetAlpha(1);
                Text_DrawTransformed(10, 10, "Hg#A @", -1, -1, e, e, e);
                Text_DrawTransformed(e, 10, "Hg#A @", INT32_MIN, 30, 1, e, 30);
                Text_DrawColour(e, e, "Hg#A@", INT32_MIN, 5, 0xFF, 0xFF00, 0xFF0000, 0, e);
                Text_DrawTransformedColour(10, e, "Hg#A@", INT32_MAX, -1, e, -e, e, 0xFF, 0xFF00, 0xFF0000, 0, 1);
                EXPECT_GE(Text_Width("Hg#A @", -1, -1), 0);
            }
        }
        Text_SetHAlign(0);
        Text_SetVAlign(0);
        Clear();
        Text_Draw(10, 10, "Hg", -1, -1);
        Text_DrawTransformedColour(10, 60, "Hg", -1, -1, 1, 1, 0.0f, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1);
        const std::vector<uint32_t> p = Pixels();
        for (int32_t y0 : {10, 60})
        {
            int32_t lit = 0;
            for (uint32_t c : Region(p, 10, y0, 40, 20))
                lit += (c & 0xFFFFFF) != 0;
            EXPECT_GT(lit, 10) << "font " << font << " at " << y0;
        }
    }
    Text_Shutdown();
    Sprite_Delete(sprite);
}

namespace
{
// A bitmap face of one character, "A", 8 pixels wide and 12 high, every pixel at full coverage in the given
// number of bits.
std::string GreyBitmapFace(int32_t bits)
{
    std::string face = "STARTFONT 2.1\nFONT -test-grey-medium-r-normal--16-160-72-72-c-80-iso10646-1\nSIZE 16 72 72 " +
                       std::to_string(bits) +
                       "\nFONTBOUNDINGBOX 8 16 0 -4\nSTARTPROPERTIES 5\nPIXEL_SIZE 16\nFONT_ASCENT 12\nFONT_DESCENT 4\n"
                       "CHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\nENDPROPERTIES\nCHARS 1\nSTARTCHAR A\n"
                       "ENCODING 65\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 12 0 0\nBITMAP\n";
    for (int32_t row = 0; row < 12; ++row)
        face += std::string(size_t(8 * bits / 4), 'F') + "\n";
    return face + "ENDCHAR\nENDFONT\n";
}
} // namespace

TEST_F(TrueTypeDraw, GreyBitmapGlyphsAtFullCoverageAreOpaque)
{
    for (int32_t bits : {2, 4, 8})
    {
        const std::string file = "grey" + std::to_string(bits) + ".bdf";
        Fixture::CSaveArea::Write(m_Area.save + file, GreyBitmapFace(bits));
        CFontVT* font = Font_Data(Font_Add(file.c_str(), 16, false, false, 32, 127));
        ASSERT_TRUE(font->IsTrueType()) << bits;
        const uint16_t a[] = {'A', 0};
        Clear();
        font->DrawLine(10, 10, a, 0xFFFFFF, 1);
        const std::vector<uint32_t> p = Pixels();
        EXPECT_EQ(Pixel(p, 14, 16) & 0xFFFFFF, 0xFFFFFFu) << bits << " bits: " << std::hex << Pixel(p, 14, 16);
    }
}

namespace
{
// A one-bit bitmap face with lines 4 pixels high (3 above the base line, 1 below) and glyphs 4 wide: 'T' hangs
// 13 pixels below the line, '^' floats wholly above it (2 rows from 8 pixels above the base line), the
// characters from U+4E00 on are solid 4 x 4 blocks filling their line.
std::string HangingBitmapFace(int32_t blocks)
{
    std::string face = "STARTFONT 2.1\nFONT -test-hang-medium-r-normal--16-160-72-72-c-40-iso10646-1\nSIZE 16 72 72\n"
                       "FONTBOUNDINGBOX 4 16 0 -13\nSTARTPROPERTIES 5\nPIXEL_SIZE 16\nFONT_ASCENT 3\nFONT_DESCENT 1\n"
                       "CHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\nENDPROPERTIES\nCHARS " +
                       std::to_string(blocks + 2) + "\n";
    auto glyph = [&](int32_t code, int32_t rows, int32_t below)
    {
        face += "STARTCHAR c" + std::to_string(code) + "\nENCODING " + std::to_string(code) +
                "\nSWIDTH 250 0\nDWIDTH 4 0\nBBX 4 " + std::to_string(rows) + " 0 " + std::to_string(-below) +
                "\nBITMAP\n";
        for (int32_t row = 0; row < rows; ++row)
            face += "F0\n";
        face += "ENDCHAR\n";
    };
    glyph('T', 16, 13);
    glyph('^', 2, -8);
    for (int32_t i = 0; i < blocks; ++i)
        glyph(0x4E00 + i, 4, 1);
    return face + "ENDFONT\n";
}
} // namespace

TEST_F(TrueTypeDraw, AGlyphReachingPastItsCellShowsNothingOfTheCellBelow)
{
    Fixture::CSaveArea::Write(m_Area.save + "hang.bdf", HangingBitmapFace(200));
    CFontVT* font = Font_Data(Font_Add("hang.bdf", 16, false, false, 32, 127));
    ASSERT_TRUE(font->IsTrueType());
    const GlyphCache& cache = font->GetCache();
    ASSERT_EQ(cache.cellHeight, 4);
    // Cells are filled from the last one back: a row of blocks first puts the cell below 'T' under a block.
    const int32_t perRow = cache.textureWidth / (cache.cellWidth + cache.gapX);
    for (int32_t i = 0; i < perRow; ++i)
        ASSERT_NE(font->FindGlyph(uint16_t(0x4E00 + i)), nullptr);
    const FontGlyph* t = font->FindGlyph('T');
    ASSERT_GT(t->height, cache.cellHeight + cache.gapY) << "the glyph reaches past the gap below its cell";
    bool blockBelow = false;
    for (int32_t i = 0; i < perRow; ++i)
    {
        const FontGlyph* b = font->FindGlyph(uint16_t(0x4E00 + i));
        blockBelow |= b->x == t->x && b->y == t->y + cache.cellHeight + cache.gapY;
    }
    ASSERT_TRUE(blockBelow);

    const uint16_t text[] = {'T', 0};
    for (bool colours : {false, true})
    {
        Clear();
        if (colours)
            font->DrawLineColour(10, 10, text, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1);
        else
            font->DrawLine(10, 10, text, 0xFFFFFF, 1);
        const std::vector<uint32_t> p = Pixels();
        EXPECT_NE(Pixel(p, 11, 11) & 0xFFFFFF, 0u) << "the glyph's own rows show";
        for (int32_t y = 10 + cache.cellHeight; y < 10 + t->height; ++y)
            EXPECT_EQ(Pixel(p, 11, y) & 0xFFFFFF, 0u) << "row " << y - 10 << (colours ? " in colours" : "");
    }
}

TEST_F(TrueTypeDraw, AGlyphWhollyAboveItsCellShowsNothingOfTheCellAbove)
{
    Fixture::CSaveArea::Write(m_Area.save + "hang.bdf", HangingBitmapFace(400));
    CFontVT* font = Font_Data(Font_Add("hang.bdf", 16, false, false, 32, 127));
    ASSERT_TRUE(font->IsTrueType());
    const GlyphCache& cache = font->GetCache();
    const FontGlyph* caret = font->FindGlyph('^');
    ASSERT_NE(caret, nullptr);
    ASSERT_LT(caret->height, -cache.gapY) << "its image ends above the line, past the gap above its cell";
    // Cells are filled from the last one back: the blocks that follow take the cells before it, the row above.
    bool blockAbove = false;
    for (int32_t i = 0; i < 400 && !blockAbove; ++i)
    {
        const FontGlyph* b = font->FindGlyph(uint16_t(0x4E00 + i));
        blockAbove = b->x == caret->x && b->y == caret->y - cache.cellHeight - cache.gapY;
    }
    ASSERT_TRUE(blockAbove);

    const uint16_t text[] = {'^', 0};
    for (bool colours : {false, true})
    {
        Clear();
        if (colours)
            font->DrawLineColour(10, 20, text, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1);
        else
            font->DrawLine(10, 20, text, 0xFFFFFF, 1);
        const std::vector<uint32_t> p = Pixels();
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 30; ++x)
                ASSERT_EQ(Pixel(p, x, y) & 0xFFFFFF, 0u) << x << ", " << y << (colours ? " in colours" : "");
    }
}

namespace
{
// The DejaVu face with its tables claiming 16 units to the em and lines and advances of one unit: its outlines,
// drawn at the claimed scale, are 128 times the lines and cells the size makes.
std::string DwarfedMetricsFace()
{
    std::string face = FaceBytes();
    auto u16 = [&](size_t at) { return uint32_t(uint8_t(face[at])) << 8 | uint8_t(face[at + 1]); };
    auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
    auto put16 = [&](size_t at, uint32_t v)
    {
        face[at] = char(v >> 8);
        face[at + 1] = char(v);
    };
    for (uint32_t i = 0, tables = u16(4); i < tables; ++i)
    {
        const size_t entry = 12 + 16 * size_t(i);
        const std::string tag = face.substr(entry, 4);
        const size_t at = u32(entry + 8);
        if (tag == "head") put16(at + 18, 16);
        // Ascender 1, descender 0, line gap 0 and the widest advance 1, in the horizontal header and the OS/2 table.
        const size_t metrics = tag == "hhea" ? at + 4 : tag == "OS/2" ? at + 68 : 0;
        for (uint32_t k = 0; metrics != 0 && k < 4; ++k)
            put16(metrics + 2 * k, k == 0 || k == 3 ? 1 : 0);
    }
    return face;
}
} // namespace

// A glyph's image is rendered whole before the part inside its cell is copied: one of a face whose outlines dwarf
// the metrics its tables declare is left out, its cell clear, where each was rendered at its full size (at size 40
// an "A" 3,500 pixels square, at 370 one of a gigabyte and seconds, every time its cell was taken again) to show
// the few pixels its cell holds.
TEST_F(TrueTypeDraw, AGlyphFarLargerThanTheCacheIsNotRendered)
{
    Fixture::CSaveArea::Write(m_Area.save + "dwarfed.ttf", DwarfedMetricsFace());
    CFontVT* font = Font_Data(Font_Add("dwarfed.ttf", 40, false, false, 32, 127));
    ASSERT_TRUE(font->IsTrueType());
    const GlyphCache& cache = font->GetCache();
    const FontGlyph* a = font->FindGlyph('A');
    ASSERT_NE(a, nullptr);
    ASSERT_GT(a->width, cache.textureWidth) << "the outline is wider than the whole cache texture";
    ASSERT_GE(a->x, 0) << "the glyph has its cell";
    EXPECT_EQ(cache.face->glyph->bitmap.buffer, nullptr) << "no image of " << cache.face->glyph->bitmap.width << " x "
                                                         << cache.face->glyph->bitmap.rows << " was rendered";
    const DeviceTexture* texture = Texture_GetDeviceTexture(cache.textureSlot);
    ASSERT_NE(texture, nullptr);
    for (int32_t y = a->y; y < a->y + cache.cellHeight; ++y)
        for (int32_t x = a->x; x < a->x + cache.cellWidth; ++x)
            EXPECT_EQ(texture->pixels[size_t(y) * size_t(cache.textureWidth) + size_t(x)] >> 24, 0u) << x << ", " << y;
}

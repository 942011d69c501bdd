// Line splitting and measuring: the '#' marks, line breaks with and without wrapping, word wrapping with the
// inserted break, widths that hold nothing, and texts cut inside a UTF-8 sequence.
#include "Files/Font/Font_Main.h"
#include "Files/Font/Graphics_Text.h"
#include "tests/Font/FontFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Copies the zero-terminated 16-bit units of line i into a string that compares with u"" literals.
// The index goes straight to the list, so callers keep i below list.lineCount.
std::u16string Line(const TStringList& list, int32_t i)
{
    std::u16string s;
    for (const uint16_t* p = list.Line(i); *p != 0; ++p)
        s.push_back(char16_t(*p));
    return s;
}

// Splits with a list of its own, so no case sees what an earlier one left behind. The lines are
// copied out as strings because the list ends with this call.
std::vector<std::u16string> Lines(CFontVT* font, const char* text, int32_t width)
{
    TStringList list;
    Text_SplitLines(font, text, width, &list);
    std::vector<std::u16string> lines;
    for (int32_t i = 0; i < list.lineCount; ++i)
        lines.push_back(Line(list, i));
    return lines;
}

std::string Show(const std::vector<std::u16string>& lines)
{
    std::string out;
    for (const auto& line : lines)
    {
        out += "[";
        for (char16_t c : line)
            out += c < 32 || c > 126 ? "\\" + std::to_string(int(c)) : std::string(1, char(c));
        out += "]";
    }
    return out;
}
} // namespace

TEST(TextLayout, SplitsLinesAsTheTableOfCasesSays)
{
    // Letters 10 wide, the space 5: "ab cd" is 45, "abc" is 30.
    auto font = FontFixture::Make(10, 12, 5);
    // The expected lines tell "no line at all" ({}) from "one empty line" ({u""}), and several of
    // the cut-off cases turn on that difference.
    struct Case
    {
        const char* name;
        const char* text;
        // In the units of the glyph widths; -1 turns wrapping off. "ab cd" needs 10+10+5+10+10 =
        // 45, so 44 is the largest width that must wrap it, and the space at the break belongs to
        // neither line.
        int32_t width;
        std::vector<std::u16string> lines;
    } cases[] = {
        {"# breaks the line", "A#B", -1, {u"A", u"B"}},
        {"\\# is a literal #", "A\\#B", -1, {u"A#B"}},
        {"CR LF is one break without wrapping", "A\r\nB", -1, {u"A", u"B"}},
        {"LF CR is one break too", "A\n\rB", -1, {u"A", u"B"}},
        {"two CRs make an empty line", "A\r\rB", -1, {u"A", u"", u"B"}},
        {"with wrapping only CR breaks: LF starts the next line", "A\r\nB", 1000, {u"A", u"\nB"}},
        {"a width one less than ab cd wraps at the space", "ab cd", 44, {u"ab", u"cd"}},
        {"a word exactly as wide as the width is cut there", "abcdef", 30, {u"abc", u"def"}},
        {"a little more room cuts it at the same place", "abcdef", 33, {u"abc", u"def"}},
        {"width 0 lays out nothing", "abc", 0, {}},
        {"a first character that does not fit ends the layout", "ab#cd", 5, {}},
        {"spaces before a character that does not fit end it too", "   abc", 5, {}},
        {"lines found before the one that does not fit stay", "#a", 4, {u""}},
        {"leading spaces stay in the line's text", "  ab", 20, {u"  ab"}},
        {"spaces before a word too wide for the line: the last of them starts it", "   abcdef", 30, {u" abc", u"def"}},
        {"spaces that run to the end add no line", "ab      ", 20, {u"ab"}},
        {"an empty text has no lines", "", -1, {}},
        {"a text that ends in a break has no empty last line", "A#", -1, {u"A"}},
        {"a sequence cut by the end of the text ends it", "ab\xE2\x96", -1, {u"ab"}},
        {"three-byte characters decode to 16 bits", "\xE2\x96\xAF", -1, {u"\u25AF"}},
        {"two-byte characters decode", "\xC3\xA9", -1, {u"\u00E9"}},
        {"a character beyond 16 bits is one replacement character", "\xF0\x9F\x98\x80xyz", -1, {u"\uFFFDxyz"}},
        {"it wraps as one character too", "\xF0\x9F\x98\x80xy zw", 35, {u"\uFFFDxy", u"zw"}},
        {"a byte that starts no character takes none after it", "caf\xE9 au", -1, {u"caf\uFFFD au"}},
        {"a stray continuation byte is one replacement", "a\x80z", -1, {u"a\uFFFDz"}},
        {"a sequence broken by a # leaves the # a line break", "\xC3#x", -1, {u"\uFFFD", u"x"}},
        {"a sequence broken early is replaced as a whole", "\xE2\x96xy", -1, {u"\uFFFDxy"}},
        {"an overlong zero ends no line", "ab\xC0\x80zy", -1, {u"ab\uFFFDzy"}},
    };
    // Both sides go through Show, so a failure prints readable lines along with the name of the
    // case.
    for (const Case& c : cases)
        EXPECT_EQ(Show(Lines(font.get(), c.text, c.width)), Show(c.lines)) << c.name;
}

TEST(TextLayout, LongWordsWrapRepeatedlyWithoutLosingCharacters)
{
    auto font = FontFixture::Make(10, 12, 5);
    // At 30 a line holds three letters, so the first word leaves "j" over. "j klm" would need 45,
    // so the break falls at the space and "j" stands alone. All 17 letters come back in order;
    // only the space is dropped.
    const std::vector<std::u16string> lines = Lines(font.get(), "abcdefghij klmnopq", 30);
    EXPECT_EQ(Show(lines), "[abc][def][ghi][j][klm][nop][q]");
}

TEST(TextLayout, SplittingStaysInsideTheGivenLength)
{
    // The last byte, E2, opens a three-byte sequence whose other two bytes would lie beyond the
    // array. The split must drop it, leaving "c" as the second line.
    auto font = FontFixture::Make(10, 12, 5);
    // No terminator inside the length: nothing past it is read.
    const char bytes[] = {'a', 'b', '#', 'c', '\xE2'};
    TStringList list;
    Text_SplitLines(font.get(), bytes, int32_t(sizeof bytes), -1, &list);
    ASSERT_EQ(list.lineCount, 2);
    EXPECT_EQ(Line(list, 0), u"ab");
    EXPECT_EQ(Line(list, 1), u"c");
}

TEST(TextMeasure, WidthAndHeightOfLines)
{
    // The current font is the built-in one (no font table): measure against its own line height.
    Font_Init();
    // Alignment and font are global settings, so they are reset before anything is measured.
    Text_ResetState();
    CFontVT* font = Text_ChooseFont();
    ASSERT_NE(font, nullptr);
    const int32_t h = font->GetHeight(nullptr);
    ASSERT_GT(h, 0);
    struct Case
    {
        const char* text;
        int32_t separation;
        // The last line counts its own height and each line before it counts the separation, with
        // -1 standing for the line height. "A#B" at 20 gives 20 + h, while "A" at 50 stays h
        // because no line follows it.
        int32_t expected;
    } heights[] = {{"", -1, 0}, {"A#B", -1, 2 * h}, {"A#B", 20, h + 20}, {"A", 50, h}};
    for (const auto& c : heights)
        EXPECT_EQ(Text_Height(c.text, c.separation, -1), c.expected) << c.text << " separation " << c.separation;
    EXPECT_EQ(Text_Height(nullptr, -1, -1), 0);
    // Three lines make two steps of 2147483647 plus h, far past 32 bits; the result must stop at
    // the maximum and not wrap to a negative height.
    EXPECT_EQ(Text_Height("a#b#c", 2147483647, -1), 2147483647) << "a separation beyond the range is held at its end";
    EXPECT_EQ(Text_Width(nullptr, -1, -1), 0);
    EXPECT_EQ(Text_Width("", -1, -1), 0);
    const uint16_t ab[] = {'A', 'B', 0};
    const uint16_t a[] = {'A', 0};
    // The width of a text is that of its widest line, tried here with that line last and then
    // first.
    EXPECT_EQ(Text_Width("A#AB", -1, -1), font->TextWidth(ab));
    EXPECT_EQ(Text_Width("AB#A", -1, -1), font->TextWidth(ab));
    // Without this difference the two checks above would pass whichever line was measured.
    EXPECT_LT(font->TextWidth(a), font->TextWidth(ab));
    Text_Shutdown();
}

TEST(TextState, AlignmentAndFontSetters)
{
    Font_Init();
    struct Case
    {
        // Values outside 0 to 2 become 0 and are not clamped to the nearer end: 3 is stored as 0,
        // not 2.
        int32_t value, stored;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {-1, 0}};
    for (const auto& c : cases)
    {
        Text_SetHAlign(c.value);
        EXPECT_EQ(Text_GetHAlign(), c.stored) << c.value;
        Text_SetVAlign(c.value);
        EXPECT_EQ(Text_GetVAlign(), c.stored) << c.value;
    }
    // A font that does not exist selects the built-in font.
    Text_SetFont(7);
    EXPECT_EQ(Text_GetFont(), -1);
    EXPECT_EQ(Text_ChooseFont(), Text_GetDefaultFont());
    Text_ResetState();
    EXPECT_EQ(Text_GetHAlign(), 0);
    EXPECT_EQ(Text_GetVAlign(), 0);
    Text_Shutdown();
}

TEST(TextMeasure, GlyphsThatStepBackMeasureAndAlignAtTheWidestNegativeWidth)
{
    // Glyphs whose advance is the most negative a record holds (a sprite font given a large negative
    // separation): a line of 65,536 of them is as wide as no 32-bit width goes below.
    Font_Init();
    Text_ResetState();
    CFontVT* font = Text_GetDefaultFont();
    // The advance is a signed 16-bit field, and 65,536 x -32,768 is exactly -2,147,483,648, the
    // lowest 32-bit value.
    for (int32_t i = 0; i < font->GetGlyphCount(); ++i)
        font->GetGlyph(i)->advance = INT16_MIN;
    const std::string text(65536, 'a');
    // TextWidth reads 16-bit units up to a zero, so the bytes are widened and a terminator is
    // added.
    std::vector<uint16_t> terminated(text.begin(), text.end());
    terminated.push_back(0);
    EXPECT_EQ(font->TextWidth(terminated.data()), INT32_MIN);
    // These two alignments shift a line by its width or half of it. Negating INT32_MIN does not
    // fit in 32 bits, so the draws are made at that limit; they have no expected value and need
    // only return.
    for (int32_t align : {TEXT_HALIGN_CENTRE, TEXT_HALIGN_RIGHT})
    {
        Text_SetHAlign(align);
        Text_Draw(0, 0, text.c_str(), -1, -1);
        Text_DrawColour(0, 0, text.c_str(), -1, -1, 0, 0, 0, 0, 1);
    }
    Text_Shutdown();
}

// A list split again and again takes texts short and long, with few lines and many, wrapped or not, and each
// split shows only its own text.
TEST(TextLayout, OneListSplitsShortAndLongTextsInTurn)
{
    auto font = FontFixture::Make(10, 12, 5);
    // Builds "L0#L1#...#L39" beside the 40 lines it must split into.
    std::string many;
    std::vector<std::u16string> manyLines;
    for (int32_t i = 0; i < 40; ++i)
    {
        const std::string line = "L" + std::to_string(i);
        many += (i > 0 ? "#" : "") + line;
        manyLines.emplace_back(line.begin(), line.end());
    }
    const std::string wide(300, 'w');
    TStringList list;
    // The list is captured by reference, so every call splits into the same one. The lines are
    // copied out before the next call overwrites them.
    const auto split = [&](const std::string& text, int32_t width) {
        Text_SplitLines(font.get(), text.c_str(), width, &list);
        std::vector<std::u16string> lines;
        for (int32_t i = 0; i < list.lineCount; ++i)
            lines.push_back(Line(list, i));
        return lines;
    };
    // The second round starts with the short text again, this time in a list that has already held
    // 40 lines and a line of 300 letters.
    for (int32_t round = 0; round < 2; ++round)
    {
        EXPECT_EQ(split("A#B", -1), (std::vector<std::u16string>{u"A", u"B"}));
        EXPECT_EQ(split(many, -1), manyLines);
        EXPECT_EQ(split(wide, -1), (std::vector<std::u16string>{std::u16string(300, u'w')}));
        // Thirty letters a line of 300 wide: ten lines, each cut inside the one long word.
        EXPECT_EQ(split(wide, 300), std::vector<std::u16string>(10, std::u16string(30, u'w')));
        // The widest line, such as "L39", takes 30, so a width of 1000 adds no breaks and each #
        // still ends a line.
        EXPECT_EQ(split(many, 1000), manyLines);
        EXPECT_EQ(split("ab cd", 30), (std::vector<std::u16string>{u"ab", u"cd"}));
    }
}

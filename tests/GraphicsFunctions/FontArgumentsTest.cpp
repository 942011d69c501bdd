// The font and text built-ins' arguments: a font named by a number that is no whole number of 32 bits, and a
// measured text whose variable a conversion of a later argument frees.
#include "tests/GraphicsFunctions/GraphicsCall.h"

#include "Files/Font/Font_Main.h"
#include "Files/Font/Graphics_Text.h"
#include "tests/fixtures/HeldText.h"
#include "tests/fixtures/ValueOfObject.h"

#include <cmath>

using GraphicsCall::Call;
using GraphicsCall::R;

namespace
{
using FontArguments = GraphicsCall::ErrorLog;
} // namespace

// A font named by NaN, an infinity or a 64-bit integer past 32 bits is none: draw_set_font selects the built-in
// font and the texture getters report the missing font, where the getter read it as font 0 or by its low bits.
TEST_F(FontArguments, AFontNamedByANumberThatIsNoWholeNumberOf32BitsIsNone)
{
    Font_Init();
    Font_AddSpriteExt(-1, "ab", false, 0);
    Font_AddSpriteExt(-1, "ab", false, 0);
    const RValue bad[] = {R(std::nan("")), R(INFINITY), R(-INFINITY),
                          Fixture::Kind(VALUE_INT64, (int64_t{1} << 32) + 1)};
    for (const RValue& font : bad)
    {
        Text_SetFont(0);
        Call("draw_set_font", {font});
        EXPECT_EQ(Text_GetFont(), -1) << font.val;
        for (const char* getter : {"font_get_texture", "font_get_uvs"})
        {
            Clear();
            Call(getter, {font});
            EXPECT_TRUE(Reported("trying to get texture from non-existing font")) << getter << " " << font.val;
        }
    }
    Call("draw_set_font", {R(1)});
    EXPECT_EQ(Text_GetFont(), 1);
    Text_ResetState();
    Font_Init();
}

// The game's variables reach a built-in as bare copies: the text measured is the one the call was given, where a
// valueOf of the separation or the width that freed its variable left the measure reading freed memory (or the
// text of '#' marks that took its place, one line for each).
TEST_F(FontArguments, AMeasuredTextThatAConversionFreesIsTheTextGiven)
{
    Font_Init();
    Text_ResetState();
    const char* const text = "ab cd#e";
    const double width = Text_Width(text, -1, -1), height = Text_Height(text, -1, -1);
    ASSERT_GT(width, 0);
    Fixture::HeldText held;
    Fixture::ValueOfObject freeing([&] { held.Free(); }, -1);
    for (const char* measure : {"string_width_ext", "string_height_ext"})
    {
        const double expected = measure[7] == 'w' ? width : height;
        EXPECT_EQ(Call(measure, {held.Hold(text), freeing, R(-1)}).Real(), expected) << measure << " separation";
        EXPECT_EQ(Call(measure, {held.Hold(text), R(-1), freeing}).Real(), expected) << measure << " width";
    }
    EXPECT_EQ(Call("string_width_ext", {Fixture::Undefined(), freeing, R(-1)}).Real(), 0) << "no text";
    Text_Shutdown();
}

// A separation, a width or an alignment past 32 bits stays beyond its end: a huge separation puts the second line
// that far down and a huge width wraps nothing, where a real there was read as the lowest integer (the font's own
// separation) and a 64-bit integer by its low word (a separation of 2, a width of 1 that holds no line, 2^32 + 1
// centring the text).
TEST_F(FontArguments, SeparationsWidthsAndAlignmentsPast32BitsStayBeyondTheirEnds)
{
    Font_Init();
    Text_ResetState();
    const double lineHeight = Text_Height("a", -1, -1), wide = Text_Width("aa aa", -1, -1);
    ASSERT_GT(lineHeight, 2);
    const RValue past = Fixture::Kind(VALUE_INT64, (int64_t{1} << 32) + 2);
    GraphicsCall::Str twoLines("a#a"), words("aa aa");
    struct
    {
        const char* measure;
        RValue separation, width;
        double expected;
    } cases[] = {
        {"string_height_ext", R(3e9), R(-1), double(INT32_MAX)},
        {"string_height_ext", past, R(-1), double(INT32_MAX)},
        {"string_height_ext", R(-3e9), R(-1), 2 * lineHeight},
        {"string_width_ext", R(-1), past, wide},
        {"string_width_ext", R(-1), R(3e9), wide},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Call(c.measure, {c.measure[7] == 'h' ? twoLines : words, c.separation, c.width}).Real(), c.expected)
            << c.measure << " " << c.separation.val << " " << c.width.val;
    for (const RValue& alignment : {past, Fixture::Kind(VALUE_INT64, (int64_t{1} << 32) + 1)})
    {
        Call("draw_set_halign", {alignment});
        Call("draw_set_valign", {alignment});
        EXPECT_EQ(Text_GetHAlign(), TEXT_HALIGN_LEFT);
        EXPECT_EQ(Text_GetVAlign(), TEXT_VALIGN_TOP);
    }
    Text_Shutdown();
}

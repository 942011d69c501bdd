/*
 * Exercises the text helpers the script runtime builds on by calling them directly, with no script
 * running. The first group turns UTF-8 into UTF-16 units and back, then covers searching, white
 * space, digits in a radix and the growing buffers. The second group writes doubles as text and
 * reads them back. Tests that create string values release them themselves, so a text has to be
 * checked or copied before its release.
 */
#include "Files/Base/RValue.h"
#include "Files/Base/RValue_Convert.h"
#include "Files/javascript/JS_Runtime.h"
#include "Files/javascript/JS_Text.h"

#include "tests/fixtures/Values.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
// Takes the length from m_Count, not from a terminator, and copies the units out because s dies on
// return.
std::vector<uint16_t> UnitsOf(const char* utf8)
{
    C_UTF16String s(utf8);
    return std::vector<uint16_t>(s.m_pUnits, s.m_pUnits + s.m_Count);
}

// Code units given one by one: each written in its three-byte form, which the UTF-16 copy reads back as
// that same unit (lone surrogates included).
std::string Utf8OfUnits(const std::vector<uint16_t>& units)
{
    std::string text;
    char bytes[4];
    for (uint16_t u : units)
        text.append(bytes, static_cast<size_t>(JS_WriteUtf8(u, bytes)));
    return text;
}

// Goes from units to UTF-8, back to units, and then through JS_UTF16ToString for the asked range.
// The two halves of a pair are written separately first, so only that last step can join them into
// a four-byte character.
std::string BackToUtf8(const std::vector<uint16_t>& units, int32_t start, int32_t count)
{
    C_UTF16String s(Utf8OfUnits(units).c_str());
    RValue out = Fixture::Undefined();
    JS_UTF16ToString(&s, &out, start, count);
    // The copy has to come before the release, since the pointer leads into the text that out
    // holds.
    std::string text = RValueStringPtr(&out);
    RValueRelease(&out);
    return text;
}
} // namespace

TEST(ScriptText, Utf16CopyCountsSurrogatePairsAsTwoUnits)
{
    // The four bytes are the code point 0x1F600. Less 0x10000 that is 0xF600: its upper ten bits,
    // 0x3D, give 0xD83D and its lower ten, 0x200, give 0xDE00.
    EXPECT_EQ(UnitsOf("a\xF0\x9F\x98\x80"), (std::vector<uint16_t>{0x0061, 0xD83D, 0xDE00}));
    EXPECT_EQ(UnitsOf(""), std::vector<uint16_t>{});
    EXPECT_EQ(UnitsOf("\xC3\xA9\xE2\x82\xAC"), (std::vector<uint16_t>{0x00E9, 0x20AC}));

    RValue s = Fixture::String("a\xF0\x9F\x98\x80");
    EXPECT_EQ(JS_UTF16CodeUnitAt(&s, 0), 0x61);
    EXPECT_EQ(JS_UTF16CodeUnitAt(&s, 1), 0xD83D);
    EXPECT_EQ(JS_UTF16CodeUnitAt(&s, 2), 0xDE00);
    // An index outside the three units answers 0 on either side, so a 0 alone does not tell the
    // end from a zero unit.
    EXPECT_EQ(JS_UTF16CodeUnitAt(&s, 3), 0);
    EXPECT_EQ(JS_UTF16CodeUnitAt(&s, -1), 0);
    RValueRelease(&s);
}

TEST(ScriptText, ReaderNeverStepsOverTheEndOfACutSequence)
{
    // A four-byte lead with only one continuation byte before the end of the text.
    const char text[] = "\xF0\x9F";
    Utf8Reader reader;
    reader.Init(text);
    // Both bytes of the cut sequence yield a single 0xFFFD. After that the reader stays at the
    // terminator and answers 0 however often it is asked.
    EXPECT_EQ(reader.Next(), 0xFFFDu);
    EXPECT_EQ(reader.Next(), 0u);
    EXPECT_EQ(reader.Next(), 0u);
}

TEST(ScriptText, Utf16BackToUtf8)
{
    const struct
    {
        std::vector<uint16_t> units;
        const char* utf8;
    } cases[] = {
        {{0xD83D, 0x0041}, "A"},                   // high surrogate dropped before a plain unit
        {{0x007F}, "\x7F"},                         // one byte
        {{0x07FF}, "\xDF\xBF"},                     // two bytes
        {{0xFFFF}, "\xEF\xBF\xBF"},                 // three bytes
        {{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},     // a pair joins into four bytes
        {{0x0041, 0xD83D}, "A\xED\xA0\xBD"},        // a high surrogate at the end stands alone
        {{0xDE00, 0x0041}, "\xED\xB8\x80" "A"},     // a low surrogate without a high one
    };
    for (const auto& c : cases)
        EXPECT_EQ(BackToUtf8(c.units, 0, static_cast<int32_t>(c.units.size())), c.utf8);
    // A range beyond the units is cut to those that exist.
    EXPECT_EQ(BackToUtf8({0x41, 0x42, 0x43}, 1, 100), "BC");
    // A start past the last unit gives an empty text.
    EXPECT_EQ(BackToUtf8({0x41, 0x42, 0x43}, 5, 2), "");
}

TEST(ScriptText, IndexOfCodeUnits)
{
    C_UTF16String text("abca");
    C_UTF16String empty("");
    C_UTF16String a("a");
    C_UTF16String ca("ca");
    C_UTF16String missing("x");
    // An empty text is found at the start position, cut to the length: 10 becomes 4, while 2 stays
    // 2.
    EXPECT_EQ(text.IndexOf(&empty, 10), 4);
    EXPECT_EQ(text.IndexOf(&empty, 2), 2);
    EXPECT_EQ(text.IndexOf(&a, 0), 0);
    EXPECT_EQ(text.IndexOf(&a, 1), 3);
    EXPECT_EQ(text.IndexOf(&ca, 0), 2);
    EXPECT_EQ(text.IndexOf(&missing, 0), -1);
    // Position 4 is the end of the text, so no unit is left to compare, where the empty text would
    // still be found.
    EXPECT_EQ(text.IndexOf(&a, 4), -1);
}

TEST(ScriptText, WhiteSpaceByTableAndCategory)
{
    // This set is wider than that of JS_String_trim, whose tests keep 0x0B and 0xFEFF in place.
    // One cannot stand in for the other.
    for (uint32_t c : {0x20u, 0x09u, 0x0Au, 0x0Bu, 0x0Cu, 0x0Du, 0xA0u, 0x2028u, 0x2029u, 0x3000u, 0xFEFFu, 0x1680u})
        EXPECT_TRUE(JS_IsWhiteSpace(c)) << std::hex << c;
    // 0x110000 is one past the last Unicode code point and must be answered like any other
    // character that is not white space.
    for (uint32_t c : {0x41u, 0x00u, 0x85u, 0x30u, 0x4E00u, 0x110000u})
        EXPECT_FALSE(JS_IsWhiteSpace(c)) << std::hex << c;
}

TEST(ScriptText, DigitsInARadix)
{
    // The largest double lies just under 2 to the power 1024, so radix 2 needs 1024 digits and a
    // terminator.
    char out[1280];
    const struct
    {
        double value;
        int32_t radix;
        // Zero still gives one digit, and 1e21 is written out in full, where the number text in
        // LayoutsAtTheirBounds uses an exponent.
        const char* digits;
    } integers[] = {{255, 16, "ff"}, {0, 2, "0"}, {35, 36, "z"}, {8, 2, "1000"}, {1e21, 10, "1000000000000000000000"}};
    for (const auto& c : integers)
    {
        JS_IntegerToRadix(c.value, c.radix, out, sizeof(out));
        EXPECT_STREQ(out, c.digits) << c.value << " in radix " << c.radix;
    }
    JS_IntegerToRadix(1.7976931348623157e308, 2, out, sizeof(out));
    EXPECT_EQ(std::strlen(out), 1024u);

    // Only the digits after the point are written, without "0." before them: 0.75 times 16 is 12,
    // the digit c. A fraction of zero therefore leaves an empty text.
    JS_FractionToRadix(0.5, 2, out, sizeof(out));
    EXPECT_STREQ(out, "1");
    JS_FractionToRadix(0.75, 16, out, sizeof(out));
    EXPECT_STREQ(out, "c");
    JS_FractionToRadix(0, 2, out, sizeof(out));
    EXPECT_STREQ(out, "");
    // A fraction that a radix of three never exhausts stops at the buffer's end.
    char small[16];
    JS_FractionToRadix(0.1, 3, small, sizeof(small));
    // Fifteen digits and the terminator fill the 16 bytes.
    EXPECT_EQ(std::strlen(small), 15u);

    // Letters count in either case, and a digit's value must be below the radix: g would be 16 in
    // radix 16.
    EXPECT_EQ(JS_DigitValue('f', 16), 15);
    EXPECT_EQ(JS_DigitValue('F', 16), 15);
    EXPECT_EQ(JS_DigitValue('g', 16), -1);
    EXPECT_EQ(JS_DigitValue('9', 8), -1);
    EXPECT_TRUE(JS_IsDigitChar('Z', 36));
    EXPECT_FALSE(JS_IsDigitChar('-', 36));
}

TEST(ScriptText, LiteralMatchAndBuffers)
{
    size_t end = 0;
    EXPECT_TRUE(JS_MatchLiteralAt("a,b", 3, 1, ",", 1, &end));
    // The end is the position just after the literal: 1 plus its length 1.
    EXPECT_EQ(end, 2u);
    EXPECT_FALSE(JS_MatchLiteralAt("a,b", 3, 0, ",", 1, &end));
    // Only one character is left at position 2, so a literal of two cannot match there.
    EXPECT_FALSE(JS_MatchLiteralAt("a,b", 3, 2, "b,", 2, &end));
    EXPECT_TRUE(JS_MatchLiteralAt("", 0, 0, "", 0, &end));
    EXPECT_EQ(end, 0u);

    // The replace buffer grows past its first 32 KB instead of writing beyond it.
    JS_FixedTextBuffer buffer;
    buffer.Init();
    const std::string chunk(1000, 'x');
    for (int i = 0; i < 40; ++i)
        buffer.Append(chunk.c_str());
    buffer.AppendChar('!');
    // Forty chunks of 1000 and the final character: the 33rd chunk is the one that passes 32768
    // bytes.
    EXPECT_EQ(std::strlen(buffer.Text()), 40001u);
    EXPECT_EQ(buffer.Text()[40000], '!');

    TextBuilder builder;
    builder.Append("ab");
    // Reserve returns the place after "ab" but does not count what is written there. The caller
    // copies the text with its terminator, three bytes, and adds only the two characters to
    // m_length.
    char* end2 = builder.Reserve(100);
    std::memcpy(end2, "cd", 3);
    builder.m_length += 2;
    EXPECT_STREQ(builder.Text(), "abcd");
    // Two characters present, 100 reserved and one terminator make 103.
    EXPECT_GE(builder.m_capacity, 103);
    builder.Free();
    EXPECT_EQ(builder.m_pBuffer, nullptr);
    EXPECT_EQ(builder.m_length, 0);
}

TEST(ScriptText, SignBitAndBuiltinNames)
{
    EXPECT_TRUE(JS_SignBitClear(0.0));
    // Negative zero compares equal to zero, so only its sign bit can tell them apart.
    EXPECT_FALSE(JS_SignBitClear(-0.0));
    EXPECT_TRUE(JS_SignBitClear(INFINITY));
    EXPECT_FALSE(JS_SignBitClear(-1.0));
    EXPECT_TRUE(Variable_IsBuiltInName("room_speed"));
    EXPECT_TRUE(Variable_IsBuiltInName("webgl_enabled"));
    EXPECT_TRUE(Variable_IsBuiltInName("application_surface"));
    EXPECT_FALSE(Variable_IsBuiltInName("x"));
    // The whole name has to match; a built-in name as a prefix is not enough.
    EXPECT_FALSE(Variable_IsBuiltInName("room_speed2"));
    EXPECT_FALSE(Variable_IsBuiltInName(nullptr));
}

TEST(ScriptText, MathRandomStaysInTheUnitInterval)
{
    RValue r = Fixture::Undefined();
    for (int i = 0; i < 1000; ++i)
    {
        JS_Math_random(&r, nullptr, nullptr, 0, nullptr);
        ASSERT_EQ(r.kind, VALUE_REAL);
        ASSERT_GE(r.val, 0.0);
        // The bound includes 1.0, so this test does not promise a result below it.
        ASSERT_LE(r.val, 1.0);
    }
}

// Every double, written as the runtime writes numbers, reads back as the same double.
TEST(ScriptNumberText, ShortestTextRoundTrips)
{
    // The fixed seed gives the same values on every run, so a failure can be repeated.
    std::mt19937_64 bits(20261214);
    std::vector<double> values = {0.1,    1.0 / 3, 2.0 / 3,   123.456, 1e21,     1e-7,     5e-324, 1.7976931348623157e308,
                                  1e300,  1e-300, 9007199254740993.0, 0.000001, 4.35,  2.2250738585072014e-308};
    for (int i = 0; i < 20000; ++i)
    {
        // Random bit patterns reach every exponent, very small and very large numbers alike. Those
        // that are NaN or infinite are left out.
        const double d = std::bit_cast<double>(bits());
        if (std::isfinite(d)) values.push_back(d);
    }
    for (double d : values)
    {
        RValue text;
        const RValue number = Fixture::Real(d);
        ASSERT_EQ(F_JS_ToString(&text, &number), JS_OK);
        const char* s = RValueStringPtr(&text);
        char* end = nullptr;
        const double back = std::strtod(s, &end);
        // The text must be read to its end; otherwise a valid number followed by stray characters
        // would pass.
        EXPECT_EQ(*end, '\0') << s;
        // Bits are compared because == takes the two zeros as equal. Negative zero is expected
        // back as 0.0, since its text carries no sign.
        EXPECT_EQ(std::bit_cast<uint64_t>(back), std::bit_cast<uint64_t>(d == 0 ? 0.0 : d)) << s;
        RValueRelease(&text);
    }
}

TEST(ScriptNumberText, LayoutsAtTheirBounds)
{
    // Small numbers change layout between 1e-6, written out as 0.000001, and 1e-7, written with an
    // exponent. The exponent form keeps one digit before the point, so 123e-20 becomes 1.23e-18.
    const struct
    {
        double value;
        const char* text;
    } cases[] = {
        {1e21, "1e+21"},       {1.5e21, "1500000000000000000000"},
        {1e-6, "0.000001"},    {1e-7, "1e-7"},
        {1.5e-7, "1.5e-7"},    {123e-20, "1.23e-18"},
        {-0.5, "-0.5"},        {100, "100"},
        {5e-324, "5e-324"},    {1.7976931348623157e308, "1.7976931348623157e+308"},
        {0.1 + 0.2, "0.30000000000000004"},
    };
    for (const auto& c : cases)
    {
        RValue text;
        const RValue number = Fixture::Real(c.value);
        ASSERT_EQ(F_JS_ToString(&text, &number), JS_OK);
        EXPECT_STREQ(RValueStringPtr(&text), c.text);
        RValueRelease(&text);
    }
}

/*
 * Checks how script values convert to numbers, text, 32-bit integers and truth values, and which
 * characters count as white space. Most tests run a table of inputs and exact results through one
 * conversion. NumberOf and TextOf wrap the string-to-number and value-to-text directions: they
 * check the status and release the strings involved, so that the tables hold plain C++ values.
 * Truth values carry their payload as the bits of a double, which is why the tests build them with
 * a bit cast.
 */
#include "Files/Base/RValue.h"
#include "Files/javascript/JS_Runtime.h"

#include "tests/fixtures/Values.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>

namespace
{
using Fixture::Kind;
using Fixture::Real;

// The result is a plain real and holds no reference, so only the source string is released.
double NumberOf(const char* text)
{
    RValue s = Kind(VALUE_UNDEFINED);
    ZVSetString(&s, text);
    RValue n = Kind(VALUE_UNDEFINED);
    EXPECT_EQ(F_JS_ToNumber(&n, &s), JS_OK);
    EXPECT_EQ(n.kind, VALUE_REAL);
    RValueRelease(&s);
    return n.val;
}

std::string TextOf(const RValue& v)
{
    RValue s;
    EXPECT_EQ(F_JS_ToString(&s, &v), JS_OK);
    // The characters belong to the string record, so they are copied out before the release.
    std::string text = RValueStringPtr(&s);
    RValueRelease(&s);
    return text;
}
} // namespace

TEST(ScriptConversions, StringGrammarOfToNumber)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Blank text counts as 0, while a lone sign, dot or unfinished exponent is NaN. Hexadecimal
    // takes no sign and is not cut to 32 bits: 0x100000000 gives 4294967296. Infinity is matched
    // by case, and the C library's "nan" and "inf" are refused. The multi-byte case puts U+00A0
    // before and U+3000 after the 7; its literal is split because a hex escape would otherwise
    // take in the digit 7.
    const struct
    {
        const char* text;
        double expected; // NaN expected when NaN
    } cases[] = {
        {" 12 ", 12},
        {"", 0},
        {"  \t\n", 0},
        {"0x1F", 31},
        {"0X1f", 31},
        {"0x", NAN},
        {"0xFFFFFFFF", 4294967295.0},
        {"0x100000000", 4294967296.0},
        {"1X5", NAN},
        {" Infinity ", inf},
        {"+Infinity", inf},
        {"-Infinity", -inf},
        {"infinity", NAN},
        {"Infinityx", NAN},
        {"-0x10", NAN},
        {".", NAN},
        {"+", NAN},
        {"1e", NAN},
        {"1e400", inf},
        {"-2.5e-3", -0.0025},
        {".5", 0.5},
        {"5.", 5},
        {"\xC2\xA0"
         "7\xE3\x80\x80",
         7},
        {"nan", NAN},
        {"inf", NAN},
        {"12abc", NAN},
    };
    for (const auto& c : cases)
    {
        const double n = NumberOf(c.text);
        // NaN is unequal to itself, so these cases need a branch of their own.
        if (std::isnan(c.expected))
        {
            EXPECT_TRUE(std::isnan(n)) << '"' << c.text << "\" gave " << n;
            // The exact pattern matters, not just that it is a NaN: every bit is set except the
            // sign.
            EXPECT_EQ(std::bit_cast<uint64_t>(n), 0x7FFFFFFFFFFFFFFFull) << c.text;
        }
        else
        {
            EXPECT_EQ(n, c.expected) << '"' << c.text << '"';
        }
    }
}

TEST(ScriptConversions, ToNumberOfOtherKinds)
{
    RValue n;
    const RValue undefined = Kind(VALUE_UNDEFINED);
    F_JS_ToNumber(&n, &undefined);
    EXPECT_TRUE(std::isnan(n.val));
    const RValue null = Kind(VALUE_NULL);
    F_JS_ToNumber(&n, &null);
    EXPECT_EQ(n.val, 0.0);
    // The payload is the bit pattern of 1.0, not the integer 1, which read as a double would be a
    // tiny number close to zero.
    const RValue yes = Kind(VALUE_BOOL, std::bit_cast<int64_t>(1.0));
    F_JS_ToNumber(&n, &yes);
    EXPECT_EQ(n.val, 1.0);
    const RValue i = Kind(VALUE_INT32, -9);
    F_JS_ToNumber(&n, &i);
    EXPECT_EQ(n.val, -9.0);
}

TEST(ScriptConversions, NumberText)
{
    // Small values change to exponent form between 0.000001 and 1e-7. Negative zero loses its
    // sign, and the smallest and largest finite doubles print with just the digits needed to tell
    // them apart.
    const struct
    {
        double value;
        const char* text;
    } cases[] = {
        {1e21, "1e+21"},
        {1.5e21, "1500000000000000000000"},
        {123.456, "123.456"},
        {0.000001, "0.000001"},
        {1e-7, "1e-7"},
        {-0.0, "0"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {-42, "-42"},
        {100, "100"},
        {0.1, "0.1"},
        {-1.25e-10, "-1.25e-10"},
        {std::nan(""), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextOf(Real(c.value)), c.text) << c.value;
    EXPECT_EQ(TextOf(Kind(VALUE_INT32, 7)), "7");
    EXPECT_EQ(TextOf(Kind(VALUE_BOOL, std::bit_cast<int64_t>(1.0))), "true");
    EXPECT_EQ(TextOf(Kind(VALUE_UNDEFINED)), "undefined");
    EXPECT_EQ(TextOf(Kind(VALUE_NULL)), "null");
    // A pointer has no text of its own, yet the conversion still succeeds and gives a fixed
    // placeholder.
    EXPECT_EQ(TextOf(Kind(VALUE_PTR, 5)), "[[unknown]]");
}

TEST(ScriptConversions, ToStringOfAStringSharesTheRecord)
{
    RValue s = Kind(VALUE_UNDEFINED);
    ZVSetString(&s, "shared");
    RValue out;
    EXPECT_EQ(F_JS_ToString(&out, &s), JS_OK);
    EXPECT_EQ(out.pRefString, s.pRefString);
    // No characters are copied: the result is a second reference to the same record, so both
    // values have to be released.
    EXPECT_EQ(s.pRefString->m_refCount, 2);
    RValueRelease(&out);
    RValueRelease(&s);
}

TEST(ScriptConversions, Int32AndUint32)
{
    // The fraction is dropped towards zero, then the value wraps modulo 2 to the 32nd: -1.5
    // becomes -1, which is 4294967295 unsigned. 2147483648 wraps to -2147483648 when signed, and 2
    // to the 64th leaves 0. NaN and infinity give 0.
    const struct
    {
        double value;
        double int32;
        double uint32;
    } cases[] = {
        {2147483648.0, -2147483648.0, 2147483648.0},
        {4294967295.0, -1, 4294967295.0},
        {-1.5, -1, 4294967295.0},
        {18446744073709551616.0, 0, 0},
        {-1, -1, 4294967295.0},
        {std::nan(""), 0, 0},
        {-std::numeric_limits<double>::infinity(), 0, 0},
    };
    for (const auto& c : cases)
    {
        const RValue v = Real(c.value);
        RValue out = Kind(VALUE_UNDEFINED);
        EXPECT_EQ(JS_ToInt32(&out, &v), JS_OK);
        // Even the integer conversions store a real, which can hold the whole unsigned range.
        EXPECT_EQ(out.kind, VALUE_REAL);
        EXPECT_EQ(out.val, c.int32) << c.value;
        EXPECT_EQ(JS_ToUint32(&out, &v), JS_OK);
        EXPECT_EQ(out.val, c.uint32) << c.value;
    }
}

TEST(ScriptConversions, ToBoolean)
{
    RValue empty = Kind(VALUE_UNDEFINED);
    ZVSetString(&empty, "");
    RValue full = Kind(VALUE_UNDEFINED);
    ZVSetString(&full, "0");
    // A string is true when it has any characters, so "0" is true. The 64-bit case has its low 32
    // bits all zero, so a test that looked at those alone would call it false. NaN is false as a
    // real but true as the payload of a truth value.
    const struct
    {
        RValue value;
        bool expected;
    } cases[] = {
        {Real(0), false},
        {Real(-0.0), false},
        {Real(std::nan("")), false},
        {Real(0.1), true},
        {Kind(VALUE_INT32, 0), false},
        {Kind(VALUE_INT64, 1LL << 40), true},
        {empty, false},
        {full, true},
        {Kind(VALUE_UNDEFINED), false},
        {Kind(VALUE_NULL), false},
        {Kind(VALUE_OBJECT, 0x10), true},
        {Kind(VALUE_BOOL, std::bit_cast<int64_t>(std::nan(""))), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JS_ToBoolean(&c.value) != 0, c.expected) << "kind " << c.value.kind << " payload " << c.value.v64;
    RValueRelease(&empty);
    RValueRelease(&full);
}

TEST(ScriptConversions, WhiteSpace)
{
    for (uint32_t c : {0x20u, 0x09u, 0x0Au, 0x0Du, 0x0Bu, 0x0Cu, 0xA0u, 0x2028u, 0x2029u, 0x3000u, 0xFEFFu})
        EXPECT_TRUE(JS_IsWhiteSpace(c)) << std::hex << c;
    // U+0085 is white space in Unicode but not here.
    for (uint32_t c : {0x85u, 0x41u, 0x30u, 0x4E00u})
        EXPECT_FALSE(JS_IsWhiteSpace(c)) << std::hex << c;
}

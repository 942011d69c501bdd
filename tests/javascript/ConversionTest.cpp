// Conversions to text and numbers, abstract equality and comparison, the element store of arrays and the sort.
#include "tests/javascript/RuntimeWorld.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using Conversions = RuntimeWorld;

// Works for reals only, which own nothing, so just the text is released. The characters are copied
// into a std::string first, because the pointer from RValueStringPtr belongs to the text that
// JS_Release gives up.
std::string Number(double d)
{
    RValue text;
    RValue value = RuntimeWorld::Real(d);
    EXPECT_EQ(F_JS_ToString(&text, &value), JS_OK);
    std::string out = RValueStringPtr(&text);
    JS_Release(&text);
    return out;
}

// Expects JS_OK for every text, also one that is no number: such a text converts to NaN and is not
// reported as a failure. That is why the tests below can check the returned double alone.
double FromText(const char* text)
{
    RValue value = RuntimeWorld::Text(text);
    RValue number;
    RValue_SetUndefined(&number);
    EXPECT_EQ(F_JS_ToNumber(&number, &value), JS_OK);
    JS_Release(&value);
    return number.val;
}

TEST_F(Conversions, NumbersBecomeTheirShortestText)
{
    // The rows sit at the edges of the format. 0.000001 is still written plainly and 1e-7 is the
    // first to take an exponent; negative zero loses its sign; 5e-324 and 1.7976931348623157e+308
    // are the smallest and largest positive doubles. Size alone does not choose the form: 1e21
    // takes an exponent where the larger 1.5e21 is expected with all its 22 digits.
    const std::vector<std::pair<double, const char*>> cases = {
        {1e21, "1e+21"},
        {1.5e21, "1500000000000000000000"},
        {123.456, "123.456"},
        {0.000001, "0.000001"},
        {1e-7, "1e-7"},
        {-0.0, "0"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {-2.5, "-2.5"},
        {100, "100"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(Number(value), text);
    // The helper above passes reals only, so a value of kind VALUE_INT32 is put together field by
    // field to cover the integer kind as well.
    RValue seven;
    seven.v64 = 0;
    seven.v32 = 7;
    seven.flags = 0;
    seven.kind = VALUE_INT32;
    RValue text;
    F_JS_ToString(&text, &seven);
    EXPECT_STREQ(RValueStringPtr(&text), "7");
    JS_Release(&text);
    // A boolean has to become its word and not the number that stands for it. The same text
    // variable is used again, which is fine only because the previous text was released before it.
    RValue truth;
    RValue_SetUndefined(&truth);
    JS_SetBoolean(&truth, true);
    F_JS_ToString(&text, &truth);
    EXPECT_STREQ(RValueStringPtr(&text), "true");
    JS_Release(&text);
}

TEST_F(Conversions, TextsBecomeNumbersByTheGrammar)
{
    const double inf = std::numeric_limits<double>::infinity();
    // An empty or blank text is 0 and not NaN. The two long hexadecimal rows lie on both sides of
    // 2^32, so digits gathered in a 32-bit integer would turn 0x100000000 into 0. A decimal too
    // large for a double, 1e400, becomes infinity.
    const std::vector<std::pair<const char*, double>> cases = {
        {" 12 ", 12},       {"", 0},           {"   ", 0},         {"0x1F", 31},       {"0X1f", 31},
        {"0xFFFFFFFF", 4294967295.0},          {"0x100000000", 4294967296.0},       {" Infinity ", inf},
        {"+Infinity", inf}, {"-Infinity", -inf}, {"1e400", inf},    {"-1.5e3", -1500}, {".5", 0.5},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(FromText(text), value) << '"' << text << '"';
    // Many of these are texts that strtod would take wholly or in part: it reads "inf", "nan" and
    // "infinity", takes "-0x10" as -16 and stops after the 1 of "1e". A conversion that leans on
    // it must refuse them itself. NaN is unequal to itself, hence isnan in place of EXPECT_EQ.
    for (const char* text : {"0x", "1X5", "infinity", "Infinityx", "-0x10", ".", "+", "1e", "abc", "nan", "inf"})
        EXPECT_TRUE(std::isnan(FromText(text))) << '"' << text << '"';
}

// A character beyond U+FFFF is read whole: U+240E0 (a letter), read in three bytes, would be a spacing mark and
// its last byte a no-break space, both white space around a number.
TEST_F(Conversions, ACharacterBeyondTheBasicPlaneBesideANumberIsNoWhiteSpace)
{
    // The literals are split before the 5 because a hexadecimal escape takes every hex digit that
    // follows, so "\xA05" would be one escape. The last text decodes to 0x1FFFFF, above the
    // highest code point U+10FFFF, and must not count as white space either.
    for (const char* text : {"5\xF0\xA4\x83\xA0", "\xF0\xA4\x83\xA0" "5", " 5 \xF0\x9F\x98\x80", "\xF7\xBF\xBF\xBF" "5"})
        EXPECT_TRUE(std::isnan(FromText(text))) << '"' << text << '"';
    EXPECT_EQ(FromText("\xE3\x80\x80" "5\xC2\xA0"), 5); // U+3000 and U+00A0 around it are
}

TEST_F(Conversions, IntegerConversionsReduceModuloTheirRange)
{
    // The fraction is dropped towards zero first, then the rest is taken modulo 2^32. So -1.5
    // becomes -1, which is 4294967295 unsigned; 2^31 wraps to -2^31 when signed; 2^64 is a
    // multiple of 2^32 and leaves 0. NaN gives 0 too.
    const struct
    {
        double in;
        double int32;
        double uint32;
    } cases[] = {
        {2147483648.0, -2147483648.0, 2147483648.0},
        {4294967295.0, -1, 4294967295.0},
        {-1.5, -1, 4294967295.0},
        {18446744073709551616.0, 0, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0, 0},
    };
    for (const auto& c : cases)
    {
        RValue in = Real(c.in), out;
        RValue_SetUndefined(&out);
        EXPECT_EQ(JS_ToInt32(&out, &in), JS_OK);
        EXPECT_EQ(out.val, c.int32) << c.in;
        EXPECT_EQ(JS_ToUint32(&out, &in), JS_OK);
        EXPECT_EQ(out.val, c.uint32) << c.in;
    }
    // 65537.9 is cut to 65537, and 65537 modulo 65536 is 1.
    RValue in = Real(65537.9), out;
    JS_ToUint16(&out, &in);
    EXPECT_EQ(out.val, 1);
    // JS_ToInteger returns its result directly and converts a text on the way. It cuts towards
    // zero: rounding down would give -4.
    RValue text = Text("-3.7");
    EXPECT_EQ(JS_ToInteger(&text), -3);
    JS_Release(&text);
}

// The 32- and 16-bit conversions of a 64-bit integer (the bitwise operators on an id) take its own low bits,
// where its nearest double past 2^53 had others: 2^53 + 1 gave 0 and the largest integer 0.
TEST_F(Conversions, IntegerConversionsOfA64BitIntegerKeepItsLowBits)
{
    // The expected values are the low 32 and 16 bits read as signed or unsigned. For 2^53 + 65537
    // the low 32 bits are 0x10001, which is 65537, and the low 16 bits are 1. For 2^62 +
    // 0xFFFFFFFF the low 32 bits are all ones, which is -1 signed and 4294967295 unsigned.
    const struct
    {
        int64_t in;
        double int32;
        double uint32;
        double uint16;
    } cases[] = {
        {(int64_t{1} << 53) + 1, 1, 1, 1},
        {(int64_t{1} << 62) + 0xFFFFFFFF, -1, 4294967295.0, 65535},
        {INT64_MAX, -1, 4294967295.0, 65535},
        {INT64_MIN, 0, 0, 0},
        {-1, -1, 4294967295.0, 65535},
        {(int64_t{1} << 53) + 65537, 65537, 65537, 1},
    };
    for (const auto& c : cases)
    {
        RValue in;
        in.v64 = c.in;
        in.flags = 0;
        in.kind = VALUE_INT64;
        RValue out;
        RValue_SetUndefined(&out);
        EXPECT_EQ(JS_ToInt32(&out, &in), JS_OK);
        // Comparing the shown forms checks the kind together with the number: the result has to be
        // a real, even though the input is a 64-bit integer.
        EXPECT_EQ(Show(out), Show(Real(c.int32))) << c.in;
        EXPECT_EQ(JS_ToUint32(&out, &in), JS_OK);
        EXPECT_EQ(Show(out), Show(Real(c.uint32))) << c.in;
        JS_ToUint16(&out, &in);
        EXPECT_EQ(Show(out), Show(Real(c.uint16))) << c.in;
    }
}

TEST_F(Conversions, IsNaNAndIsFiniteConvertTheirArgument)
{
    const struct
    {
        const char* text;
        bool nan;
        bool finite;
    } cases[] = {{"abc", true, false}, {"12", false, true}, {"Infinity", false, false}};
    // The argument is a text, so both functions have to convert it before they test it. "Infinity"
    // tells them apart: it is neither NaN nor finite, so isFinite is not simply the opposite of
    // isNaN.
    for (const auto& c : cases)
    {
        RValue argument = Text(c.text), result;
        RValue_SetUndefined(&result);
        JS_Global_isNaN(&result, nullptr, nullptr, 1, &argument);
        EXPECT_EQ(Show(result), c.nan ? "bool 1" : "bool 0") << c.text;
        JS_Global_isFinite(&result, nullptr, nullptr, 1, &argument);
        EXPECT_EQ(Show(result), c.finite ? "bool 1" : "bool 0") << c.text;
        JS_Release(&argument);
    }
    RValue result;
    RValue_SetUndefined(&result);
    // With a count of 0 the argument pointer is null, so the function must look at the count
    // before it reads an argument.
    JS_Global_isNaN(&result, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(Show(result), "bool 1") << "a missing argument is undefined";
}

// A native valueOf that gives 5 whatever it is called on, so that an object can be converted to a
// known number.
void ValueOfFive(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    JS_SetReal(result, 5);
}

TEST_F(Conversions, AbstractEqualityConvertsAcrossKinds)
{
    RValue undefined, null, int1, array;
    RValue_SetUndefined(&undefined);
    RValue_SetUndefined(&null);
    JS_SetNull(&null);
    int1.v64 = 0;
    int1.v32 = 1;
    int1.flags = 0;
    int1.kind = VALUE_INT32;
    // An array value with no array behind it. The table expects it to be unequal even to itself,
    // as NaN is.
    array.v64 = 0;
    array.pRefArray = nullptr;
    array.flags = 0;
    array.kind = VALUE_ARRAY;
    RValue truth, falsity;
    RValue_SetUndefined(&truth);
    RValue_SetUndefined(&falsity);
    JS_SetBoolean(&truth, true);
    JS_SetBoolean(&falsity, false);
    ZVObjectBase* five = NewObject();
    five->AddObjectProperty("valueOf", JS_NewNativeFunction(ValueOfFive, 0, false), JS_ATTR_HIDDEN);
    // Null and undefined equal each other but not 0, so neither may be converted to a number here.
    // A boolean and a text meet as numbers: true and "1" both become 1. An object compared with a
    // number goes through valueOf, while two different objects stay unequal. The int1 rows show
    // that kind matters: it equals itself but not the real 1.
    struct
    {
        RValue x, y;
        bool equal;
    } cases[] = {
        {null, undefined, true},       {undefined, null, true},      {null, Real(0), false},
        {undefined, Real(0), false},   {Real(NAN), Real(NAN), false}, {Real(0), Real(-0.0), true},
        {Real(1), Text("1"), true},    {Text(" "), Real(0), true},     {truth, Text("1"), true},
        {falsity, Text("0"), true},    {Object(five), Real(5), true},  {Object(five), Object(NewObject()), false},
        {int1, Real(1), false},        {int1, int1, true},             {array, array, false},
        {undefined, Object(five), false},
    };
    for (const auto& c : cases)
    {
        RValue result;
        RValue_SetUndefined(&result);
        EXPECT_EQ(JS_AbstractEquals(&result, &c.x, &c.y), JS_OK);
        EXPECT_EQ(result.val != 0.0, c.equal) << Show(c.x) << " == " << Show(c.y);
    }
    // The operands are released in a loop of their own, after the last comparison, since the
    // failure messages above still show them.
    for (auto& c : cases)
    {
        ReleaseText(c.x);
        ReleaseText(c.y);
    }
}

TEST_F(Conversions, RelationalComparisonOrdersNumbersAndCodePoints)
{
    // There are three outcomes: 1 for less, 0 for not less, and undefined once NaN takes part.
    // U+FFFF comes before U+1F600 by code point, where UTF-16 units would reverse them, as the
    // second starts with the surrogate 0xD83D. Two texts compare as texts, but "10" against 9
    // compares as numbers, giving 0; as texts "10" would come first.
    struct
    {
        RValue x, y;
        const char* less;
    } cases[] = {
        {Real(1), Real(2), "real 1"},
        {Real(NAN), Real(1), "undefined"},
        {Text(""), Text("a"), "real 1"},
        {Text("ab"), Text("abc"), "real 1"},
        {Text("abc"), Text("ab"), "real 0"},
        {Text("\xef\xbf\xbf"), Text("\xf0\x9f\x98\x80"), "real 1"},
        {Real(-INFINITY), Real(-1e308), "real 1"},
        {Text("10"), Real(9), "real 0"},
    };
    for (const auto& c : cases)
    {
        RValue result;
        RValue_SetUndefined(&result);
        EXPECT_EQ(JS_RelationalCompare(&result, &c.x, &c.y, true), JS_OK);
        EXPECT_EQ(Show(result), c.less) << Show(c.x) << " < " << Show(c.y);
    }
    for (auto& c : cases)
    {
        ReleaseText(c.x);
        ReleaseText(c.y);
    }
    // Both conversion properties are plain objects and not functions, so neither can give a
    // primitive value. The comparison then has to return JS_NOT_CONVERTIBLE and leave a TypeError
    // behind.
    ZVObjectBase* opaque = NewObject();
    opaque->AddObjectProperty("valueOf", NewObject(), JS_ATTR_HIDDEN);
    opaque->AddObjectProperty("toString", NewObject(), JS_ATTR_HIDDEN);
    RValue x = Real(1), y = Object(opaque), result;
    RValue_SetUndefined(&result);
    EXPECT_EQ(JS_RelationalCompare(&result, &x, &y, true), JS_NOT_CONVERTIBLE);
    EXPECT_EQ(Thrown(), "string TypeError / string Comparison failed to convert left argument to primitive value.")
        << "one message for either operand";
}

// Keeps the integer exact in v64. Passing it through Real would round it as soon as it needs more
// than 53 bits.
RValue Integer64(int64_t i)
{
    RValue v;
    v.v64 = i;
    v.flags = 0;
    v.kind = VALUE_INT64;
    return v;
}

// 64-bit integers (ids of the platform services are past 2^53) are ordered by their integers, where the nearest
// double made 2^53 + 1 neither greater nor less than 2^53 though == tells them apart.
TEST_F(Conversions, SixtyFourBitIntegersCompareExactly)
{
    // 9007199254740993 is the first positive integer without a double of its own; it rounds to
    // 2^53.
    const int64_t past53 = (int64_t{1} << 53) + 1;
    RValue int5;
    int5.v64 = 0;
    int5.v32 = 5;
    int5.flags = 0;
    int5.kind = VALUE_INT32;
    // INT64_MAX - 1 and INT64_MAX both round to 2^63, so only an integer comparison can order
    // them. The last two rows mix a 32-bit with a 64-bit integer, once on each side.
    struct
    {
        RValue x, y;
        const char* less;
    } cases[] = {
        {Integer64(past53 - 1), Integer64(past53), "real 1"},
        {Integer64(past53), Integer64(past53 - 1), "real 0"},
        {Integer64(INT64_MAX - 1), Integer64(INT64_MAX), "real 1"},
        {Integer64(INT64_MIN), Integer64(INT64_MIN + 1), "real 1"},
        {Integer64(past53), Integer64(past53), "real 0"},
        {int5, Integer64(6), "real 1"},
        {Integer64(4), int5, "real 1"},
    };
    for (const auto& c : cases)
    {
        RValue result;
        RValue_SetUndefined(&result);
        EXPECT_EQ(JS_RelationalCompare(&result, &c.x, &c.y, true), JS_OK);
        EXPECT_EQ(Show(result), c.less) << c.x.v64 << " < " << c.y.v64;
    }
}

// A 64-bit integer and a real (or a text read as one) are ordered by their exact values: the integer's nearest
// double made 2^53 + 1 no greater than the real 2^53.
TEST_F(Conversions, ASixtyFourBitIntegerAndARealCompareExactly)
{
    const int64_t past53 = (int64_t{1} << 53) + 1;
    // INT64_MAX rounds to 2^63, so as doubles the two would be equal, and the real 2^63 does not
    // fit an int64_t, so it cannot simply be cast either. INT64_MIN is exactly -2^63, so there
    // neither is less. With fractions the whole parts can tie: -5.5 cuts to -5, and its fraction
    // must still place it below -5. NaN stays unordered against an integer too.
    struct
    {
        RValue x, y;
        const char* less;
    } cases[] = {
        {Real(9007199254740992.0), Integer64(past53), "real 1"},
        {Integer64(past53), Real(9007199254740992.0), "real 0"},
        {Integer64(past53), Real(9007199254740994.0), "real 1"},
        {Text("9007199254740992"), Integer64(past53), "real 1"},
        {Integer64(INT64_MAX), Real(9223372036854775808.0), "real 1"},
        {Real(9223372036854775808.0), Integer64(INT64_MAX), "real 0"},
        {Integer64(INT64_MIN), Real(-9223372036854775808.0), "real 0"},
        {Real(-INFINITY), Integer64(INT64_MIN), "real 1"},
        {Integer64(INT64_MAX), Real(INFINITY), "real 1"},
        {Integer64(5), Real(5.5), "real 1"},
        {Real(5.5), Integer64(5), "real 0"},
        {Real(-5.5), Integer64(-5), "real 1"},
        {Integer64(-5), Real(-5.5), "real 0"},
        {Integer64(5), Real(5), "real 0"},
        {Integer64(1), Real(NAN), "undefined"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        RValue result;
        RValue_SetUndefined(&result);
        EXPECT_EQ(JS_RelationalCompare(&result, &cases[i].x, &cases[i].y, true), JS_OK);
        EXPECT_EQ(Show(result), cases[i].less) << "case " << i;
    }
    for (auto& c : cases)
    {
        ReleaseText(c.x);
        ReleaseText(c.y);
    }
}

// The text of a 64-bit integer has all its digits, as the engine writes it: the nearest double wrote an id past
// 2^53 as another number.
TEST_F(Conversions, ASixtyFourBitIntegerIsWrittenWithEveryDigit)
{
    const int64_t past53 = (int64_t{1} << 53) + 1;
    // The double nearest to 76561197960287930 is 76561197960287936, as doubles of that size lie 16
    // apart. INT64_MIN has no positive counterpart in an int64_t, so a writer that negates first
    // would overflow on it.
    const struct
    {
        int64_t value;
        const char* text;
    } texts[] = {
        {past53, "9007199254740993"},
        {76561197960287930, "76561197960287930"},
        {INT64_MAX, "9223372036854775807"},
        {INT64_MIN, "-9223372036854775808"},
        {-7, "-7"},
    };
    for (const auto& c : texts)
    {
        RValue text;
        const RValue value = Integer64(c.value);
        // This is an ASSERT because text is not initialised: after a failed conversion there would
        // be nothing valid to read or release.
        ASSERT_EQ(F_JS_ToString(&text, &value), JS_OK);
        EXPECT_STREQ(RValueStringPtr(&text), c.text);
        JS_Release(&text);
    }
}

// Texts that are not well-formed UTF-8 (Latin-1 read from a file, an overlong form, a zero spelled long) can
// decode to the same code points up to the end of one of them though their bytes differ: they are ordered by
// their first differing byte, where the comparison reported a fatal error and ended the game.
TEST_F(Conversions, TextsThatDecodeAlikeAreOrderedByTheirBytes)
{
    // The bytes 0xC1 0x81 decode to 0x41, the same as "A", so the code points tie and the bytes
    // decide. They have to be compared unsigned: 0xC1 is above 0x41, but as a signed char it would
    // be negative and come first. Rows in both directions check that swapping the operands swaps
    // the answer.
    struct
    {
        const char* x;
        const char* y;
        const char* less;
    } cases[] = {
        {"\xC9", "\xE9", "real 1"}, // Latin-1 capital and small e acute
        {"\xE9", "\xC9", "real 0"},
        {"\xC1\x81", "A", "real 0"}, // an overlong A
        {"A", "\xC1\x81", "real 1"},
        {"\xC0\x80\x61", "\xC0\x80\x62", "real 1"}, // a zero in its long form reads as an end
        {"x\xC0\x80", "x\xC0\x81", "real 1"},
    };
    for (const auto& c : cases)
    {
        RValue x = Text(c.x), y = Text(c.y), result;
        RValue_SetUndefined(&result);
        EXPECT_EQ(JS_RelationalCompare(&result, &x, &y, true), JS_OK);
        EXPECT_EQ(Show(result), c.less) << c.x << " < " << c.y;
        ReleaseText(x);
        ReleaseText(y);
    }
}

TEST_F(Conversions, TheDefaultSortOrderPutsUndefinedLastAndComparesTexts)
{
    RValue undefined;
    RValue_SetUndefined(&undefined);
    // The default order compares numbers by their texts, so 10 comes before 9 because '1' is below
    // '9', and digits come before letters.
    std::vector<RValue> values = {Real(9), undefined, Real(10), Text("b"), Text("a")};
    // The bounds are both inclusive, hence the size less one. The default comparison needs no
    // function value, so null is passed for it.
    EXPECT_EQ(JS_QuickSort(values.data(), 0, int32_t(values.size()) - 1, nullptr, JS_SortCompareDefault), 0);
    std::vector<std::string> shown;
    for (RValue& v : values)
        shown.push_back(Show(v));
    EXPECT_EQ(shown, (std::vector<std::string>{"real 10", "real 9", "string a", "string b", "undefined"}));
    for (RValue& v : values)
        JS_Release(&v);
}

int s_Compared = 0;
// Gives 0.9 for any pair: a positive answer that is still below 1.
void AlmostEqual(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ++s_Compared;
    JS_SetReal(result, 0.9);
}

TEST_F(Conversions, AComparisonFunctionsFractionCountsAsEqual)
{
    RValue function = Object(JS_NewNativeFunction(AlmostEqual, 2, false));
    RValue a = Real(1), b = Real(2);
    // The answer 0.9 is cut to the integer 0, which means equal. Rounding it, or testing only its
    // sign, would place a after b.
    EXPECT_EQ(JS_SortCompareCall(&function, &a, &b), 0);
    RValue number = Real(3);
    EXPECT_EQ(JS_SortCompareCall(&number, &a, &b), -5) << "a comparison that is no object aborts the sort";
}

// Takes over the items it is given: the array holds on to its own, and the passed values are
// released here. Callers can therefore write Text(...) straight into the list without releasing
// it.
ZVObjectBase* NewArray(std::vector<RValue> items)
{
    RValue array;
    RValue_SetUndefined(&array);
    JS_NewArray(&array, nullptr, nullptr, int32_t(items.size()), items.data());
    for (RValue& item : items)
        JS_Release(&item);
    return array.pObj;
}

TEST_F(Conversions, ElementStoresGrowByHalfAndFillGapsWithUndefined)
{
    // New objects, not ones taken again from the pool, which keep the room of their last use.
    ZVObjectPool_Free();
    ZVObjectBase* store = ZVObjectPool_Take(0, VALUE_UNSET);
    RValue value = Real(1);
    // The first store goes to index 5 of an empty object, so the count jumps to 6, the highest
    // index plus one, and the five slots before it have to be filled. The ASSERT guards the slot
    // reads that follow.
    ASSERT_TRUE(JS_ElementStore_Set(store, 5, &value));
    EXPECT_EQ(store->m_SlotCount, 6);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(store->m_pSlots[i].Kind(), VALUE_UNDEFINED) << i;
    EXPECT_EQ(store->m_pSlots[5].flags, JS_ATTR_HIDDEN);
    // A negative index is refused with false and must not reach the slots.
    EXPECT_FALSE(JS_ElementStore_Set(store, -1, &value));

    // Stores at 1, 2, 3 and 4 need room for 2, 3, 4 and 5 elements. Growing by half and cutting
    // the fraction takes the capacity from 2 to 3, then to 4 and then to 6, so the last store
    // leaves one spare slot.
    ZVObjectBase* two = ZVObjectPool_Take(0, VALUE_UNSET);
    JS_ElementStore_Set(two, 1, &value);
    JS_ElementStore_Set(two, 2, &value);
    EXPECT_EQ(two->m_SlotCapacity, 3);
    JS_ElementStore_Set(two, 3, &value);
    JS_ElementStore_Set(two, 4, &value);
    EXPECT_EQ(two->m_SlotCapacity, 6);
}

// An object taken again from the pool starts as a new one: the slots of its last use are holes again, so the
// elements put before a new one are writable undefined elements, as in a new store.
TEST_F(Conversions, AStoreTakenAgainFromThePoolKeepsNothingOfItsLastUse)
{
    // Emptying the pool first means that the object released below is the one the next take can
    // hand back.
    ZVObjectPool_Free();
    ZVObjectBase* first = ZVObjectPool_Take(0, VALUE_UNSET);
    RValue value = Real(1);
    // Six elements are stored so that every slot up to index 5 holds a real before the release;
    // anything left uncleared would show up below.
    for (int32_t i = 0; i < 6; ++i)
        JS_ElementStore_Set(first, i, &value);
    ZVObjectPool_Release(first);
    ZVObjectBase* again = ZVObjectPool_Take(0, VALUE_UNSET);
    ASSERT_EQ(again, first) << "the released object is the one taken";
    ASSERT_TRUE(JS_ElementStore_Set(again, 3, &value));
    EXPECT_EQ(again->m_SlotCount, 4);
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(again->m_pSlots[i].Kind(), VALUE_UNDEFINED) << i;
        EXPECT_EQ(again->m_pSlots[i].flags, JS_ATTR_HIDDEN) << i;
    }
    // The room of the last use is kept, so slots can lie beyond the new count of 4. They have to
    // be unset, or a later store further on would bring old elements back as if they had been put
    // there.
    for (int32_t i = 4; i < again->m_SlotCapacity; ++i)
        EXPECT_EQ(again->m_pSlots[i].Kind(), VALUE_UNSET) << i;
}

TEST_F(Conversions, IndexedAccessReadsElementsOnlyForWholeRealKeys)
{
    ZVObjectBase* array = NewArray({Real(10), Real(11), Real(12)});
    RValue target = Object(array);
    // A fractional key is not cut to an index: 1.5 reads undefined and not the 11 at index 1.
    // Negative, NaN and too large keys read undefined as well, and the call still returns 1 for
    // them.
    const struct
    {
        double key;
        const char* value;
    } reads[] = {{1, "real 11"}, {1.5, "undefined"}, {-1, "undefined"}, {NAN, "undefined"}, {7, "undefined"}};
    for (const auto& r : reads)
    {
        RValue key = Real(r.key), out;
        RValue_SetUndefined(&out);
        EXPECT_EQ(JS_GetIndexed(&target, &key, &out), 1);
        EXPECT_EQ(Show(out), r.value) << r.key;
    }
    RValue fraction = Real(1.5), stored = Text("half");
    EXPECT_EQ(JS_PutIndexed(&target, &fraction, &stored), 0) << "a fraction goes to the store's map";
    RValue out;
    RValue_SetUndefined(&out);
    JS_GetIndexed(&target, &fraction, &out);
    EXPECT_EQ(Show(out), "string half") << "a read by the same key finds it";
    JS_Release(&out);
    // The released text is cleared from out before the next read writes to it.
    RValue_SetUndefined(&out);
    RValue name = Text("k");
    JS_PutIndexed(&target, &name, &stored);
    EXPECT_EQ(JS_GetIndexed(&target, &name, &out), 1);
    EXPECT_EQ(Show(out), "string half");
    JS_Release(&out);
    // The name "01" reaches element 1 in spite of its leading zero, while "1e2" is not read as the
    // number 100 and finds nothing.
    EXPECT_EQ(Get(array, "01"), "real 11") << "\"01\" is an index name";
    EXPECT_EQ(Get(array, "1e2"), "unset");
    JS_Release(&stored);
    JS_Release(&name);
}

TEST_F(Conversions, ArrayMethodsOfTheStoreSearchAndShift)
{
    ZVObjectBase* array = NewArray({Real(1), Real(2), Real(1), Real(2)});
    // The second argument is the start. 2.9 is cut to 2, NaN counts as 0, and a start equal to the
    // length finds nothing. For lastIndexOf a missing start, or 9 on four elements, begins at the
    // last one. A start of -1 gives -1 although the last element is 2, so it is not counted back
    // from the end.
    const struct
    {
        JS_Native method;
        std::vector<RValue> arguments;
        const char* result;
    } cases[] = {
        {JS_Array_indexOf, {Real(1), Real(2.9)}, "real 2"},
        {JS_Array_indexOf, {Real(2), Real(NAN)}, "real 1"},
        {JS_Array_indexOf, {Real(2), Real(4)}, "real -1"},
        {JS_Array_lastIndexOf, {Real(1)}, "real 2"},
        {JS_Array_lastIndexOf, {Real(2), Real(9)}, "real 3"},
        {JS_Array_lastIndexOf, {Real(2), Real(-1)}, "real -1"},
    };
    for (const auto& c : cases)
    {
        RValue result;
        RValue_SetUndefined(&result);
        // The table is const, while a native takes its arguments through a pointer that is not, so
        // each call gets a copy.
        std::vector<RValue> arguments = c.arguments;
        c.method(&result, JS_AsSelf(array), nullptr, int32_t(arguments.size()), arguments.data());
        EXPECT_EQ(Show(result), c.result);
    }
    // Two values go in front of three: the old elements move up by two, the new ones keep their
    // order, and the result is the new length. Starting from 3, 4, 5 makes element i equal to i +
    // 1 afterwards.
    ZVObjectBase* three = NewArray({Real(3), Real(4), Real(5)});
    RValue front[2] = {Real(1), Real(2)};
    RValue result;
    RValue_SetUndefined(&result);
    JS_Array_unshift(&result, JS_AsSelf(three), nullptr, 2, front);
    EXPECT_EQ(Show(result), "real 5");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Get(three, std::to_string(i).c_str()), "real " + std::to_string(i + 1));

    RValue answer;
    RValue_SetUndefined(&answer);
    JS_Array_isArray(&answer, nullptr, nullptr, 1, &front[0]);
    EXPECT_EQ(Show(answer), "bool 0");
    RValue arrayValue = Object(three);
    JS_Array_isArray(&answer, nullptr, nullptr, 1, &arrayValue);
    EXPECT_EQ(Show(answer), "bool 1");

    // With join hidden behind a number there is nothing to call, so the conversion falls back to
    // the general object text in place of the joined elements.
    three->AddRealProperty("join", 1, JS_ATTR_ALL);
    RValue text;
    RValue_SetUndefined(&text);
    JS_Array_ToString(&text, JS_AsSelf(three), nullptr, 0, nullptr);
    EXPECT_EQ(Show(text), "string [object Array]");
    JS_Release(&text);
}

TEST_F(Conversions, TheLengthAccessorFollowsTheStore)
{
    ZVObjectBase* array = NewArray({Text("a"), Text("b"), Text("c")});
    EXPECT_EQ(Get(array, "length"), "real 3");
    RValue length = Real(1), result;
    RValue_SetUndefined(&result);
    // Shortening to 1 keeps element 0 and drops the others; index 2, which held "c", then reads
    // undefined.
    JS_Array_SetLength(&result, JS_AsSelf(array), nullptr, 1, &length);
    EXPECT_EQ(Get(array, "length"), "real 1");
    EXPECT_EQ(Get(array, "0"), "string a");
    EXPECT_EQ(Get(array, "2"), "undefined");
    length = Real(4);
    // Lengthening changes the length alone and creates no elements: index 3, never stored to,
    // reads unset and not undefined.
    JS_Array_SetLength(&result, JS_AsSelf(array), nullptr, 1, &length);
    EXPECT_EQ(Get(array, "length"), "real 4");
    EXPECT_EQ(Get(array, "3"), "unset");
}
} // namespace

#include "Files/Base/Code_Function.h"
#include "Files/Base/ObjectBase.h"
#include "Files/Base/RValue.h"
#include "Files/Base/RValue_Convert.h"
#include "Files/Buffer/IBuffer.h"
#include "Platform/Crc32.h"
#include "Platform/MemoryManager.h"

#include "tests/fixtures/Values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
using Fixture::Kind;
using Fixture::Real;
using Fixture::String;
using Fixture::Undefined;

void Put(RValue* array, int32_t index, const RValue& value)
{
    RValue* element = RValueArrayElementForWrite(array, index);
    RValue_Free(element);
    RValueAssign(element, &value);
}

std::string TextOf(const RValue& v)
{
    TextBuilder builder;
    builder.AppendValue(&v);
    return builder.Text();
}

class ConvertTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Crc32_InitTable();
        m_bytes = MemoryManager::BytesInUse();
        m_blocks = MemoryManager::LiveBlocks();
    }
    void TearDown() override
    {
        g_MathEpsilon = 1e-10;
        EXPECT_EQ(MemoryManager::BytesInUse(), m_bytes) << "engine memory leaked";
        EXPECT_EQ(MemoryManager::LiveBlocks(), m_blocks) << "engine blocks leaked";
    }
    int32_t m_bytes = 0;
    int32_t m_blocks = 0;
};
} // namespace

TEST_F(ConvertTest, TextFormOfScalars)
{
    RValue text = String("plain");
    RValue nullText = Kind(VALUE_STRING);
    const struct
    {
        RValue value;
        const char* expected;
    } cases[] = {
        {Real(3.0), "3"},
        {Real(-12.0), "-12"},
        {Real(2.5), "2.50"},
        {Real(-0.125), "-0.12"},
        {Real(std::nan("")), "NaN"},
        {Real(-0.0), "0"},
        {Real(std::numeric_limits<double>::denorm_min()), "0.00"},
        {Real(9007199254740994.0), "9007199254740994"},
        {Real(-9223372036854775808.0), "-9223372036854775808"},
        {Real(9223372036854775808.0), "9223372036854775808.00"},
        {Real(std::numeric_limits<double>::infinity()), "inf"},
        {Real(-std::numeric_limits<double>::infinity()), "-inf"},
        {Real(1e300), nullptr}, // checked below: no overflow of the number text
        {Kind(VALUE_BOOL, std::bit_cast<int64_t>(1.0)), "1"},
        {Kind(VALUE_BOOL, 0), "0"},
        {Undefined(), "undefined"},
        {Kind(VALUE_OBJECT, 0), "null"},
        {Kind(VALUE_INT32, 0xFFFFFFF9), "-7"},
        {Kind(VALUE_INT64, -123456789012345), "-123456789012345"},
        {text, "plain"},
        {nullText, ""},
        {Kind(VALUE_VEC3, 5), ""},
        {Kind(VALUE_UNSET), ""},
        {Kind(VALUE_REAL | KIND_MARKER_MAP, std::bit_cast<int64_t>(4.0)), "4"},
    };
    for (const auto& c : cases)
    {
        if (c.expected == nullptr) continue;
        EXPECT_EQ(TextOf(c.value), c.expected) << "kind " << c.value.kind;
    }
    EXPECT_EQ(TextOf(Real(1e300)).size(), 304u);
    EXPECT_EQ(TextOf(Kind(VALUE_PTR, 0x1234)), "0x1234");
    RValue_Free(&text);
}

TEST_F(ConvertTest, TextFormOfArraysPrintsEachRecordOncePerConversion)
{
    RValue empty = Undefined();
    RValueArrayElementForWrite(&empty, -32000); // an array with no row
    ASSERT_EQ(empty.kind, VALUE_ARRAY);
    EXPECT_EQ(TextOf(empty), "{  }");

    RValue row = Undefined();
    Put(&row, 0, Real(1));
    Put(&row, 1, Real(2));
    EXPECT_EQ(TextOf(row), "{ { 1,2 },  }");

    RValue grid = Undefined();
    Put(&grid, 0, Real(1));
    RValue x = String("x");
    Put(&grid, 32000, x);
    RValue_Free(&x);
    EXPECT_EQ(TextOf(grid), "{ { 1 }, { x },  }");

    // Two references to one record inside one conversion: the second prints empty.
    RValue pair = Undefined();
    Put(&pair, 0, row);
    Put(&pair, 1, row);
    EXPECT_EQ(TextOf(pair), "{ { { { 1,2 },  },{  } },  }");
    EXPECT_EQ(TextOf(pair), "{ { { { 1,2 },  },{  } },  }") << "a new conversion prints the record again";

    RValue self = Undefined();
    Put(&self, 0, Real(5));
    RefArray_SetElement(&self, &self, 1);
    EXPECT_EQ(TextOf(self), "{ { 5,{  } },  }");
    // Break the cycle so that the record can be freed.
    RValue_Free(RValueArrayElementForWrite(&self, 1));

    RValue_Free(&empty);
    RValue_Free(&row);
    RValue_Free(&grid);
    RValue_Free(&pair);
    RValue_Free(&self);
}

TEST_F(ConvertTest, TextFormStillPrintsEachRecordOnceAfterItsCounterGoesRound)
{
    RValue row = Undefined();
    Put(&row, 0, Real(1));
    RValue pair = Undefined();
    Put(&pair, 0, row);
    Put(&pair, 1, row);
    auto* object = new ZVObjectBase(0, VALUE_UNDEFINED);
    RValue held = Kind(VALUE_OBJECT, 0);
    held.pObj = object;
    RValue objects = Undefined();
    Put(&objects, 0, held);
    Put(&objects, 1, held);
    void (*saved)(ZVObjectBase*, RValue*) = g_pObjectToString;
    g_pObjectToString = [](ZVObjectBase*, RValue* result) { ZVCreateString(result, "obj"); };

    // A run writes a value as text at every step of the counter: half way round its stamps no longer fit the
    // object's field as a positive number, and at the turn every stamp of the turn before is above the counter.
    for (uint32_t start : {0x7FFFFFF0u, 0xFFFFFFF0u})
    {
        Text_SetVisitCounter(start);
        for (int i = 0; i < 16; ++i)
        {
            EXPECT_EQ(TextOf(pair), "{ { { { 1 },  },{  } },  }") << "counter from " << start << ", conversion " << i;
            EXPECT_EQ(TextOf(objects), "{ { obj, },  }") << "counter from " << start << ", conversion " << i;
        }
    }

    g_pObjectToString = saved;
    Text_SetVisitCounter(0);
    RValue_Free(&objects);
    delete object;
    RValue_Free(&pair);
    RValue_Free(&row);
}

// A record or object never written as text before, met in a conversion during which the counter goes round,
// is written in full: its stamp of 0 is none of that conversion's.
TEST_F(ConvertTest, TextFormWritesNewRecordsMetAsItsCounterGoesRound)
{
    auto* object = new ZVObjectBase(0, VALUE_UNDEFINED);
    void (*saved)(ZVObjectBase*, RValue*) = g_pObjectToString;
    g_pObjectToString = [](ZVObjectBase*, RValue* result) { ZVCreateString(result, "obj"); };
    for (uint32_t start = 0xFFFFFFF0u; start != 2u; ++start)
    {
        RValue fresh = Undefined();
        Put(&fresh, 0, Real(9));
        RValue held = Kind(VALUE_OBJECT, 0);
        held.pObj = object;
        object->m_TextStamp = 0;
        RValue outer = Undefined();
        for (int i = 0; i < 3; ++i)
            Put(&outer, i, Real(i));
        Put(&outer, 3, fresh);
        Put(&outer, 4, held);
        Text_SetVisitCounter(start);
        EXPECT_EQ(TextOf(outer), "{ { 0,1,2,{ { 9 },  },obj },  }") << "counter from " << start;
        RValue_Free(&outer);
        RValue_Free(&fresh);
    }
    g_pObjectToString = saved;
    Text_SetVisitCounter(0);
    delete object;
}

// What the next test's "toString" found of the text it built for itself: whether that text was cut.
bool s_innerCut = false;

// An object's "toString" that builds a text of its own too long to make leaves the text being written around
// it whole, and one made while the outer text is whole starts whole: each conversion is cut by its own length.
TEST_F(ConvertTest, ATextTooLongInsideAToStringCutsOnlyItself)
{
    auto* object = new ZVObjectBase(0, VALUE_UNDEFINED);
    RValue held = Kind(VALUE_OBJECT, 0);
    held.pObj = object;
    RValue tail = String("tail");
    RValue outer = Undefined();
    Put(&outer, 0, held);
    Put(&outer, 1, tail);
    void (*saved)(ZVObjectBase*, RValue*) = g_pObjectToString;
    g_pObjectToString = [](ZVObjectBase*, RValue* result)
    {
        RValue longText = String(std::string(100, 'x').c_str());
        TextBuilder inner;
        inner.AppendValue(&longText);
        s_innerCut = inner.m_cut;
        RValue_Free(&longText);
        ZVCreateString(result, "obj");
    };
    Text_SetLengthLimit(64);
    TextBuilder text;
    text.AppendValue(&outer);
    EXPECT_TRUE(s_innerCut);
    EXPECT_STREQ(text.Text(), "{ { obj,tail },  }");
    EXPECT_FALSE(text.m_cut);

    // Once the outer text is cut, a short text that a "toString" builds for itself is still made whole.
    g_pObjectToString = [](ZVObjectBase*, RValue* result)
    {
        RValue shortText = String("ok");
        TextBuilder inner;
        inner.AppendValue(&shortText);
        s_innerCut = inner.m_cut || std::string(inner.Text()) != "ok";
        RValue_Free(&shortText);
        ZVCreateString(result, "obj");
    };
    RValue longFirst = Undefined();
    RValue filler = String(std::string(70, 'y').c_str());
    Put(&longFirst, 0, filler);
    Put(&longFirst, 1, held);
    TextBuilder cut;
    cut.AppendValue(&longFirst);
    EXPECT_TRUE(cut.m_cut);
    EXPECT_FALSE(s_innerCut);

    Text_SetLengthLimit(TEXT_LENGTH_LIMIT);
    g_pObjectToString = saved;
    for (RValue* v : {&tail, &outer, &longFirst, &filler})
        RValue_Free(v);
    delete object;
}

// The variable whose array the next test writes as text; the object's "toString" empties it.
RValue s_walkedArray;

// A built-in is given its argument as a bare copy of the variable: an object's "toString" that frees the array
// being written (and the array inside it) leaves the text form the rest of both to write.
TEST_F(ConvertTest, TextFormOfAnArrayThatAToStringFreesWritesItWhole)
{
    auto* object = new ZVObjectBase(0, VALUE_UNDEFINED);
    RValue held = Kind(VALUE_OBJECT, 0);
    held.pObj = object;
    RValue inner = Undefined();
    Put(&inner, 0, held);
    Put(&inner, 1, Real(7));
    s_walkedArray = Undefined();
    Put(&s_walkedArray, 0, inner);
    RValue_Free(&inner);
    Put(&s_walkedArray, 1, Real(8));
    void (*saved)(ZVObjectBase*, RValue*) = g_pObjectToString;
    g_pObjectToString = [](ZVObjectBase*, RValue* result)
    {
        RValue_Free(&s_walkedArray);
        ZVCreateString(result, "obj");
    };
    const RValue argument = s_walkedArray;
    EXPECT_EQ(TextOf(argument), "{ { { { obj,7 },  },8 },  }");
    EXPECT_EQ(s_walkedArray.kind, VALUE_UNDEFINED);
    g_pObjectToString = saved;
    delete object;
}

// Game code nests arrays as deep as it likes (a list built as [value, rest]); writing one as text must not
// run out of call stack.
TEST_F(ConvertTest, TextFormOfAChainOfAHundredThousandArrays)
{
    constexpr int kLevels = 100000;
    RValue chain = Undefined();
    Put(&chain, 0, Real(7));
    for (int i = 0; i < kLevels; ++i)
    {
        RValue outer = Undefined();
        Put(&outer, 0, chain);
        Put(&outer, 1, Real(i));
        RValue_Free(&chain);
        chain = outer;
        chain.pRefArray->pOwner = &chain;
    }
    const std::string text = TextOf(chain);
    // Each level opens "{ { " and closes ",<n> },  }"; the innermost holds the 7.
    std::string expected;
    for (int i = 0; i < kLevels; ++i)
        expected += "{ { ";
    expected += "{ { 7 },  }";
    for (int i = 0; i < kLevels; ++i)
        expected += "," + std::to_string(i) + " },  }";
    EXPECT_EQ(text.size(), expected.size());
    EXPECT_TRUE(text == expected) << "the text differs from the nesting";
    RValue_Free(&chain);
}

// A text appended to the buffer it came from (its own whole text, or a part of it) is copied before the old
// block goes.
TEST_F(ConvertTest, TextBuffersAppendTheirOwnText)
{
    char* buffer = nullptr;
    int32_t capacity = 0;
    char* write = nullptr;
    Text_AppendGrow(&write, &buffer, &capacity, "abc");
    for (int i = 0; i < 3; ++i)
        Text_AppendGrow(&write, &buffer, &capacity, buffer + 1);
    EXPECT_STREQ(buffer, "abcbcbcbcbcbcbcbc");
    MemoryManager::Free(buffer);

    TextBuilder builder;
    builder.Append("xyz");
    for (int i = 0; i < 3; ++i)
        builder.Append(builder.Text());
    EXPECT_STREQ(builder.Text(), "xyzxyzxyzxyzxyzxyzxyzxyz");
    EXPECT_EQ(builder.m_length, 24);
}

TEST_F(ConvertTest, TextBuffersGrowAsSpecified)
{
    char* buffer = static_cast<char*>(MemoryManager::Alloc(4, "test", __LINE__, false));
    int32_t capacity = 4;
    char* write = buffer;
    Text_AppendGrow(&write, &buffer, &capacity, "ab");
    EXPECT_EQ(capacity, 4);
    Text_AppendGrow(&write, &buffer, &capacity, "cd"); // needs 5: max(8, 6)
    EXPECT_EQ(capacity, 8);
    Text_AppendGrow(&write, &buffer, &capacity, "0123456789"); // needs 15: max(16, 16)
    EXPECT_EQ(capacity, 16);
    Text_AppendGrow(&write, &buffer, &capacity, nullptr);
    EXPECT_STREQ(buffer, "abcd0123456789");
    EXPECT_EQ(write - buffer, 14);
    MemoryManager::Free(buffer);

    TextBuilder builder;
    builder.Append("abc"); // (3 + 1) * 3 / 2
    EXPECT_EQ(builder.m_capacity, 6);
    builder.Append("defgh"); // 6 * 3 / 2 = 9 is too small: (3 + 5 + 1) * 3 / 2
    EXPECT_EQ(builder.m_capacity, 13);
    builder.Append(nullptr);
    builder.Append("");
    EXPECT_STREQ(builder.Text(), "abcdefgh");
    EXPECT_EQ(builder.m_length, 8);
}

TEST_F(ConvertTest, Equality)
{
    RValue a = String("same");
    RValue b = String("same");
    RValue c = String("other");
    RValue nullRecord = Kind(VALUE_STRING);
    RValue array = Undefined();
    Put(&array, 0, Real(1));
    RValue alias = Undefined();
    RValueAssign(&alias, &array);
    RValue copy = Undefined();
    Put(&copy, 0, Real(1));
    const RValue one = Kind(VALUE_BOOL, std::bit_cast<int64_t>(1.0));
    const struct
    {
        RValue x;
        RValue y;
        bool equal;
    } cases[] = {
        {Real(0.1 + 0.2), Real(0.3), true},
        {Real(1.0), Real(1.0 + 1e-9), false},
        {Real(std::nan("")), Real(std::nan("")), false},
        {Real(std::numeric_limits<double>::infinity()), Real(std::numeric_limits<double>::infinity()), true},
        {Real(-std::numeric_limits<double>::infinity()), Real(-std::numeric_limits<double>::infinity()), true},
        {Real(std::numeric_limits<double>::infinity()), Real(-std::numeric_limits<double>::infinity()), false},
        {Real(std::numeric_limits<double>::infinity()), Real(std::numeric_limits<double>::max()), false},
        {Real(std::numeric_limits<double>::infinity()), Real(std::nan("")), false},
        {Real(1), Kind(VALUE_INT32, 1), false},
        {Real(2), Kind(VALUE_REAL | KIND_MARKER_LIST, std::bit_cast<int64_t>(2.0)), true},
        {a, b, true},
        {a, c, false},
        {a, nullRecord, false},
        {nullRecord, nullRecord, true},
        {Undefined(), Undefined(), true},
        {one, one, false},
        {Kind(VALUE_VEC3), Kind(VALUE_VEC3), false},
        {Kind(VALUE_UNSET), Kind(VALUE_UNSET), false},
        {Kind(VALUE_NULL), Kind(VALUE_NULL), false},
        {array, alias, true},
        {array, copy, false},
        {Kind(VALUE_INT32, 0x100000005), Kind(VALUE_INT32, 5), true},
        {Kind(VALUE_INT64, 0x100000005), Kind(VALUE_INT64, 5), false},
        {Kind(VALUE_PTR, 0x7F0000001000), Kind(VALUE_PTR, 0x7F0000001000), true},
    };
    int row = 0;
    for (const auto& t : cases)
    {
        EXPECT_EQ(RValue_Equal(&t.x, &t.y), t.equal) << "case " << row;
        ++row;
    }
    g_MathEpsilon = 0.5;
    const RValue x = Real(1.0), y = Real(1.4);
    EXPECT_TRUE(RValue_Equal(&x, &y)) << "the epsilon is shared";
    for (RValue* v : {&a, &b, &c, &array, &alias, &copy})
        RValue_Free(v);
}

// A text read back empty by a structure's reader has a record without a text: it is the empty text, as its text
// form and its hash say, so a map keyed by "" still finds the key after a read.
TEST_F(ConvertTest, ARecordWithoutATextEqualsTheEmptyText)
{
    RValue noText = Kind(VALUE_STRING);
    noText.pRefString = new RefString(static_cast<const char*>(nullptr));
    RValue empty = String("");
    RValue letter = String("a");
    EXPECT_EQ(TextOf(noText), TextOf(empty));
    EXPECT_EQ(RValue_Hash(&noText), RValue_Hash(&empty));
    EXPECT_TRUE(RValue_Equal(&noText, &empty));
    EXPECT_TRUE(RValue_Equal(&empty, &noText));
    EXPECT_FALSE(RValue_Equal(&noText, &letter));
    EXPECT_FALSE(RValue_Equal(&letter, &noText));
    for (RValue* v : {&noText, &empty, &letter})
        RValue_Free(v);
}

TEST_F(ConvertTest, Hash)
{
    RValue text = String("abc");
    RValue array = Undefined();
    Put(&array, 0, Real(1));
    EXPECT_EQ(RValue_Hash(&text), 0xCADBBE3Du);
    const RValue nullRecord = Kind(VALUE_STRING);
    EXPECT_EQ(RValue_Hash(&nullRecord), 0u);
    const RValue real = Real(-3.7);
    EXPECT_EQ(RValue_Hash(&real), static_cast<uint32_t>(-3));
    EXPECT_EQ(RValue_Hash(&array), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(array.pRefArray->pRows)));
    const RValue undefined = Undefined();
    EXPECT_EQ(RValue_Hash(&undefined), 0u);
    const RValue wide = Kind(VALUE_INT64, 0x1234567800000042);
    EXPECT_EQ(RValue_Hash(&wide), 0x42u) << "other kinds hash their first four payload bytes";
    const RValue nan = Real(std::nan(""));
    EXPECT_EQ(RValue_Hash(&nan), 0u);
    RValue_Free(&text);
    RValue_Free(&array);
}

TEST_F(ConvertTest, ConversionsToNumbers)
{
    RValue text = String("  12.75xyz");
    RValue hex = String("ff");
    RValue negative = String("-42");
    RValue nullRecord = Kind(VALUE_STRING);
    const struct
    {
        RValue value;
        double real;
        int64_t integer;
        intptr_t pointer;
    } cases[] = {
        {Real(-2.75), -2.75, -2, -2},
        {text, 12.75, 12, 0x12},
        {hex, 0.0, 0, 0xFF},
        {negative, -42, -42, -0x42},
        {nullRecord, 0, 0, 0},
        {Kind(VALUE_INT32, 0xFFFFFFFE), -2, -2, 0xFFFFFFFE},
        // A pointer or a 64-bit integer keeps all its bits: an address above 4 GiB (a buffer's address passed
        // on to an external function, or taken as a number and back) must still point where it did.
        {Kind(VALUE_INT64, 0x100000003), 4294967299.0, 0x100000003, 0x100000003},
        {Kind(VALUE_PTR, 0x7FFF80000010), 140735340871696.0, 0x7FFF80000010, 0x7FFF80000010},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(RValue_ToReal(&c.value), c.real) << "kind " << c.value.kind;
        EXPECT_EQ(RValue_ToInt64(&c.value), c.integer) << "kind " << c.value.kind;
        EXPECT_EQ(RValue_ToPointer(&c.value), c.pointer) << "kind " << c.value.kind;
    }
    RValue_Free(&text);
    RValue_Free(&hex);
    RValue_Free(&negative);
}

// A text is read as a decimal number: a hexadecimal number is its leading 0, a word that starts as the C library's
// other spellings do ("infantry", "nancy") is no number, and the words the text form gives an infinity or a NaN
// read back as one when they stand alone.
TEST_F(ConvertTest, ATextConvertsToARealInDecimalOnly)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        const char* text;
        double real; // NaN: a NaN is read
    } cases[] = {
        {"0x1A", 0.0},    {"0X10p2", 0.0},  {"infantry", 0.0},   {"nancy", 0.0}, {"information", 0.0},
        {"inf", inf},     {"-inf", -inf},   {" Infinity;", inf}, {"nan", NAN},   {"-NaN 3", NAN},
        {"\t+3e+2", 300}, {"1e-2.5", 0.01}, {"7.e", 7.0},        {".5x", 0.5},   {"-.inf", 0.0},
        {"- 1", 0.0},     {"", 0.0},        {"12.75xyz", 12.75}, {"1e400", inf}, {"-0", -0.0},
    };
    for (const auto& c : cases)
    {
        RValue text = String(c.text);
        const double real = RValue_ToReal(&text);
        if (std::isnan(c.real))
            EXPECT_TRUE(std::isnan(real)) << c.text;
        else
        {
            EXPECT_EQ(real, c.real) << c.text;
            EXPECT_EQ(std::signbit(real), std::signbit(c.real)) << c.text;
        }
        RValue_Free(&text);
    }
}

TEST_F(ConvertTest, RealsBeyondTheIntegerRangeConvertAsTheArgumentGettersTakeThem)
{
    // int64() and ptr() of a real must give what a built-in taking the same real as an integer sees.
    const double cases[] = {1e300,
                            -1e300,
                            9223372036854775808.0,
                            -9223372036854775808.0,
                            9007199254740993.0 * 4,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::nan(""),
                            -0.0,
                            std::numeric_limits<double>::denorm_min()};
    for (double d : cases)
    {
        RValue argument = Real(d);
        const RValue value = Real(d);
        EXPECT_EQ(RValue_ToInt64(&value), ZVGetInt64(&argument, 0)) << d;
        EXPECT_EQ(RValue_ToPointer(&value), ZVGetPtrOrInt(&argument, 0)) << d;
    }
}

TEST(ConvertDeathTest, UnconvertibleKindsAreReported)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const RValue kinds[] = {Undefined(), Kind(VALUE_BOOL), Kind(VALUE_ARRAY), Kind(VALUE_OBJECT)};
    for (const RValue& v : kinds)
    {
        EXPECT_EXIT(RValue_ToReal(&v), ::testing::ExitedWithCode(1), "argument incorrect type");
        EXPECT_EXIT(RValue_ToInt64(&v), ::testing::ExitedWithCode(1), "argument incorrect type");
        EXPECT_EXIT(RValue_ToPointer(&v), ::testing::ExitedWithCode(1), "argument incorrect type");
    }
}

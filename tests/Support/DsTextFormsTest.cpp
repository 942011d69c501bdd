// The text forms: byte-exact texts of every container, round trips, the legacy value form, and readers
// that refuse damaged texts without touching the container.
#include "Files/Base/RValue_Convert.h"
#include "Files/Support/DS_Grid.h"
#include "Files/Support/DS_IdTable.h"
#include "Files/Support/DS_List.h"
#include "Files/Support/DS_Map.h"
#include "Files/Support/DS_Sequences.h"
#include "Files/Support/DS_TextForms.h"
#include "Platform/MemoryManager.h"
#include "tests/fixtures/Values.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <string>

using Fixture::Kind;
using Fixture::Real;

namespace
{
struct Held
{
    RValue v;
    explicit Held(const RValue& value) : v(value) {}
    ~Held() { RValueRelease(&v); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
};

std::string Take(char* text)
{
    std::string out = text != nullptr ? text : "";
    MemoryManager::Free(text);
    return out;
}
} // namespace

TEST(DsTextForms, ByteExactTexts)
{
    CDS_List empty, real, string;
    const RValue one = Real(1), two = Real(2), five = Real(5);
    Held ab(Fixture::String("ab"));
    real.Add(&one);
    string.Add(&ab.v);
    CDS_Stack stack;
    stack.Push(&one);
    stack.Push(&two);
    CDS_Grid grid(1, 1);
    grid.SetCell(0, 0, &five);
    CDS_List undefinedList;
    const RValue undefined = Fixture::Undefined();
    undefinedList.Add(&undefined);

    EXPECT_EQ(Take(empty.ToText()), "2D01000000000000");
    EXPECT_EQ(Take(real.ToText()), "2D0100000100000000000000000000000000F03F");
    EXPECT_EQ(Take(string.ToText()), "2D0100000100000001000000020000006162");
    EXPECT_EQ(Take(stack.ToText()), "650000000200000000000000000000000000F03F000000000000000000000040");
    EXPECT_EQ(Take(grid.ToText()), "590200000100000001000000000000000000000000001440");
    EXPECT_EQ(Take(undefinedList.ToText()), "2D0100000100000005000000");
}

TEST(DsTextForms, MapTexts)
{
    struct Case
    {
        RValue key, value;
        const char* text;
    };
    Held a(Fixture::String("a")), x(Fixture::String("x"));
    const Case cases[] = {
        {a.v, Real(1), "1:61:3FF0"},
        {Real(1), x.v, "2:3FF0:78"},
        {Real(0), Real(0), "0::"},
        {Real(-1), Real(2.5), "0:BFF0:4004"},
        {Real(0.1), Real(1), "0:3FB999999999999A:3FF0"},
    };
    for (const Case& c : cases)
    {
        CDS_Map map;
        map.Add(&c.key, &c.value);
        EXPECT_EQ(Take(map.ToText()), c.text);
        CDS_Map back;
        ASSERT_TRUE(back.FromText(c.text)) << c.text;
        ASSERT_EQ(back.Size(), 1);
        EXPECT_EQ(Take(back.ToText()), c.text);
    }
    CDS_Map two;
    ASSERT_TRUE(two.FromText("1:61:3FF0,2:3FF0:78"));
    EXPECT_EQ(two.Size(), 2);
    EXPECT_EQ(two.Find(&a.v)->m_Value.val, 1.0);
    ASSERT_TRUE(two.FromText(""));
    EXPECT_EQ(two.Size(), 0);

    // A comma before the end ends the text.
    CDS_Map ended;
    ASSERT_TRUE(ended.FromText("1:61:3FF0,"));
    EXPECT_EQ(ended.Size(), 1);

    // A string that carries a nesting mark (a list's _set_post gives its old item with the mark) is written as
    // its text, without the mark: its payload is the address of its text record, which no text may hold.
    Held marked(Fixture::String("ab"));
    marked.v.kind |= KIND_MARKER_LIST;
    const Case markedCases[] = {
        {a.v, marked.v, "3:61:6162"},
        {marked.v, Real(1), "1:6162:3FF0"},
    };
    for (const Case& c : markedCases)
    {
        CDS_Map map;
        map.Add(&c.key, &c.value);
        EXPECT_EQ(Take(map.ToText()), c.text);
    }
}

// A map value or key whose payload is an address (an array, a pointer, an object) or nothing (undefined) is
// written as 0: its raw payload put a heap address into the text, which read back as a stray tiny real.
TEST(DsTextForms, MapFieldsHoldNoAddress)
{
    RValue array = Fixture::UnownedArray(3);
    const RValue values[] = {array, Kind(VALUE_PTR, 0x12345678), Kind(VALUE_OBJECT, 0x7F00AA00),
                             Kind(VALUE_UNDEFINED, 0x7777)};
    for (const RValue& v : values)
    {
        CDS_Map asValue, asKey;
        const RValue one = Real(1);
        asValue.Add(&one, &v);
        asKey.Add(&v, &one);
        EXPECT_EQ(Take(asValue.ToText()), "0:3FF0:") << "kind " << v.kind;
        EXPECT_EQ(Take(asKey.ToText()), "0::3FF0") << "kind " << v.kind;
    }
    RValue_Free(&array);
}

TEST(DsTextForms, RoundTripsOfEveryKind)
{
    Held text(Fixture::String("héllo"));
    RValue array = Fixture::Undefined();
    array.kind = VALUE_ARRAY;
    array.pRefArray = RefArray_Create(&array);
    RValue element = Real(7);
    RefArray_SetElement(&array, &element, 32001);
    CDS_List list;
    list.Add(&text.v);
    list.Add(&array);
    const RValue i32 = Kind(VALUE_INT32, 9);
    list.Add(&i32);
    RValueRelease(&array);
    CDS_List back;
    ASSERT_TRUE(back.FromText(Take(list.ToText()).c_str(), false));
    ASSERT_EQ(back.Size(), 3);
    EXPECT_STREQ(RValueStringPtr(back.GetItem(0)), "héllo");
    ASSERT_EQ(back.GetItem(1)->Kind(), uint32_t(VALUE_ARRAY));
    EXPECT_EQ(back.GetItem(1)->pRefArray->rowCount, 2);
    EXPECT_EQ(back.GetItem(1)->pRefArray->pRows[1].pData[1].val, 7.0);
    EXPECT_EQ(back.GetItem(2)->val, 9.0) << "an int32 comes back as its number";

    CDS_Queue queue, queueBack;
    for (int32_t i = 0; i < 20; ++i)
    {
        const RValue v = Real(i);
        queue.Enqueue(&v);
    }
    queue.Dequeue();
    ASSERT_TRUE(queueBack.FromText(Take(queue.ToText()).c_str(), false));
    EXPECT_EQ(queueBack.Size(), 19);
    EXPECT_EQ(queueBack.Head()->val, 1.0);

    CDS_Priority priority, priorityBack;
    const RValue p = Real(3);
    priority.Add(&text.v, &p);
    ASSERT_TRUE(priorityBack.FromText(Take(priority.ToText()).c_str(), false));
    EXPECT_STREQ(RValueStringPtr(priorityBack.FindMin()), "héllo");

    CDS_Grid grid(2, 3), gridBack(1, 1);
    grid.SetCell(1, 2, &text.v);
    ASSERT_TRUE(gridBack.FromText(Take(grid.ToText()).c_str(), false));
    EXPECT_EQ(gridBack.m_Width, 2);
    EXPECT_EQ(gridBack.m_Height, 3);
    EXPECT_STREQ(RValueStringPtr(gridBack.GetCell(1, 2)), "héllo");
}

// A whole number (int32, int64) or a truth value is written as the real it is worth, in both forms, so that it
// reads back as that number: written as its kind word alone it read back as 0, and true as false, and in the
// map's form its raw payload read back as a tiny real.
TEST(DsTextForms, WholeNumbersAndTruthValuesKeepTheirWorth)
{
    RValue truth = Real(1);
    truth.kind = VALUE_BOOL;
    const RValue values[] = {truth, Kind(VALUE_INT32, 9), Kind(VALUE_INT64, (int64_t(1) << 40) + 3),
                             Kind(VALUE_INT64, -5)};
    const double worth[] = {1, 9, double((int64_t(1) << 40) + 3), -5};
    CDS_List list, listBack;
    CDS_Stack stack, stackBack;
    CDS_Grid grid(4, 1), gridBack(1, 1);
    CDS_Map map, mapBack;
    for (int32_t i = 0; i < 4; ++i)
    {
        list.Add(&values[i]);
        stack.Push(&values[i]);
        grid.SetCell(i, 0, &values[i]);
        const RValue key = Real(i);
        map.Add(&key, &values[i]);
    }
    const RValue wholeKey = Kind(VALUE_INT32, 7), one = Real(1);
    map.Add(&wholeKey, &one);
    ASSERT_TRUE(listBack.FromText(Take(list.ToText()).c_str(), false));
    ASSERT_TRUE(stackBack.FromText(Take(stack.ToText()).c_str(), false));
    ASSERT_TRUE(gridBack.FromText(Take(grid.ToText()).c_str(), false));
    ASSERT_TRUE(mapBack.FromText(Take(map.ToText()).c_str()));
    ASSERT_EQ(listBack.Size(), 4);
    ASSERT_EQ(stackBack.Size(), 4);
    ASSERT_EQ(mapBack.Size(), 5);
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(listBack.GetItem(i)->kind, uint32_t(VALUE_REAL)) << i;
        EXPECT_EQ(listBack.GetItem(i)->val, worth[i]) << i;
        EXPECT_EQ(stackBack.m_pItems[i].val, worth[i]) << i;
        EXPECT_EQ(gridBack.GetCell(i, 0)->val, worth[i]) << i;
        const RValue key = Real(i);
        ASSERT_NE(mapBack.Find(&key), nullptr) << i;
        EXPECT_EQ(mapBack.Find(&key)->m_Value.val, worth[i]) << i;
    }
    const RValue seven = Real(7);
    EXPECT_NE(mapBack.Find(&seven), nullptr) << "a whole-number key reads back as its real";
}

TEST(DsTextForms, MarksNeverComeBack)
{
    // A marked real is written as its kind word alone; read back it must own nothing.
    const int32_t victim = DsList_AllocSlot();
    ASSERT_EQ(victim, 0) << "the text names no id, so the read-back mark would point at list 0";
    g_DsLists.Store(victim, new CDS_List());
    RValue marked = Real(0);
    marked.kind |= KIND_MARKER_LIST;
    CDS_List list, back;
    list.Add(&marked);
    const std::string text = Take(list.ToText());
    list.m_pItems[0].kind = VALUE_REAL; // keep the source from owning anything either
    ASSERT_TRUE(back.FromText(text.c_str(), false));
    EXPECT_EQ(back.GetItem(0)->kind, uint32_t(VALUE_REAL));
    back.Clear();
    EXPECT_NE(DsList_FromIndex(victim), nullptr);
    DsList_DestroyChild(victim);
}

TEST(DsTextForms, LegacyValuesReadAsStrings)
{
    // Kind 0, real 1.0, then the string "7".
    const std::string text = std::string("2D010000") + "01000000" + "00000000" + "000000000000F03F" + "01000000" + "37";
    CDS_List list;
    ASSERT_TRUE(list.FromText(text.c_str(), true));
    ASSERT_EQ(list.Size(), 1);
    EXPECT_STREQ(RValueStringPtr(list.GetItem(0)), "7");

    // Every legacy value is a string, whatever its kind word: an int32 with length 0 is a string without text.
    const std::string empty = std::string("2D010000") + "01000000" + "07000000" + "0000000000000000" + "00000000";
    ASSERT_TRUE(list.FromText(empty.c_str(), true));
    ASSERT_EQ(list.Size(), 1);
    EXPECT_EQ(list.GetItem(0)->kind, uint32_t(VALUE_STRING));
    ASSERT_NE(list.GetItem(0)->pRefString, nullptr);
    EXPECT_EQ(RValueStringPtr(list.GetItem(0)), nullptr) << "a string without text";
}

TEST(DsTextForms, DamagedTextsChangeNothing)
{
    CDS_List list;
    const RValue one = Real(1);
    list.Add(&one);
    const char* texts[] = {
        "",
        "C9000000",                         // a queue's header
        "2D010000",                         // no count
        "2D010000FFFFFF7F",                 // a count no text can back
        "2D010000FFFFFFFF",                 // a negative count
        "2D01000001000000010000000A000000", // a string longer than the text
        "2D0100000200000000000000000000000000F03F", // the second value missing
        "2D0100000100000002000000FFFFFF7F", // an array with too many rows
    };
    for (const char* text : texts)
    {
        EXPECT_FALSE(list.FromText(text, false)) << text;
        ASSERT_EQ(list.Size(), 1) << text;
        EXPECT_EQ(list.GetItem(0)->val, 1.0) << text;
    }

    // Arrays nested past the limit.
    std::string deep = "2D01000001000000";
    for (int32_t i = 0; i < 40; ++i)
        deep += "020000000100000001000000";
    deep += "05000000";
    EXPECT_FALSE(list.FromText(deep.c_str(), false));

    CDS_Queue queue;
    EXPECT_FALSE(queue.FromText("C9000000050000000000000002000000", false)) << "end past the slots";
    EXPECT_FALSE(queue.FromText("C9000000010000000200000002000000", false)) << "head past end";
    CDS_Grid grid(1, 1);
    EXPECT_FALSE(grid.FromText("59020000FFFF0000FFFF0000", false)) << "more cells than the text holds";
    EXPECT_EQ(grid.m_Width, 1);

    CDS_Map map;
    Held key(Fixture::String("k"));
    map.Add(&key.v, &one);
    for (const char* text : {"7:61:3FF0", "1:61", "1:61:3FF", "0:3FF00000000000000000:1", "1:6G:3FF0", "1"})
    {
        EXPECT_FALSE(map.FromText(text)) << text;
        EXPECT_EQ(map.Size(), 1) << text;
    }
}

// Walks a map as game code does, by FindFirst and then FindNext of each key (or back, by FindLast and
// FindPrevious): the number of keys visited, or -1 once the walk has gone on past every key.
int32_t WalkByKeys(const CDS_Map& map, bool back = false)
{
    int32_t steps = 0;
    for (const DsMapEntry* e = back ? map.FindLast() : map.FindFirst(); e != nullptr;
         e = back ? map.FindPrevious(&e->m_Key) : map.FindNext(&e->m_Key))
        if (++steps > map.Size()) return -1;
    return steps;
}

// A text that names a key again keeps the first value, as adding the key again would: each naming was an entry
// of its own, and FindNext of either led back to the one after the first, so the walk never ended. A whole
// number and a real of the same worth are written alike, and a string field cut at a zero byte may meet
// another.
TEST(DsTextForms, AKeyNamedAgainKeepsItsFirstValueAndTheWalkEnds)
{
    struct Case
    {
        const char* text;
        const char* back;
    };
    const Case cases[] = {
        {"1:61:3FF0,1:61:40", "1:61:3FF0"},
        {"0:3FF0:4014,0:3FF0:40", "0:3FF0:4014"},
        {"1:00:3FF0,1:0000:40,1::4008", "1::3FF0"},
    };
    for (const Case& c : cases)
    {
        CDS_Map map;
        ASSERT_TRUE(map.FromText(c.text)) << c.text;
        EXPECT_EQ(map.Size(), 1) << c.text;
        EXPECT_EQ(WalkByKeys(map), 1) << c.text;
        EXPECT_EQ(Take(map.ToText()), c.back) << c.text;
    }

    // The keys int32 1 and real 1 are two keys in memory, and one once written.
    CDS_Map two, back;
    const RValue whole = Kind(VALUE_INT32, 1), real = Real(1), first = Real(5), second = Real(6);
    two.Add(&whole, &first);
    two.Add(&real, &second);
    ASSERT_EQ(two.Size(), 2);
    ASSERT_TRUE(back.FromText(Take(two.ToText()).c_str()));
    EXPECT_EQ(back.Size(), 1);
    EXPECT_EQ(WalkByKeys(back), 1);
    ASSERT_NE(back.Find(&real), nullptr);
    EXPECT_EQ(back.Find(&real)->m_Value.val, two.FindFirst()->m_Value.val) << "the first written stays";
}

// A map may hold both zeros, two keys by their bits: FindNext of the later one matched the earlier one's entry
// and led the walk back, for ever. Each zero now matches its own entry, and the other one only when its own is
// absent.
TEST(DsTextForms, AWalkPastBothZerosEnds)
{
    CDS_Map map;
    const RValue zero = Real(0.0), negative = Real(-0.0), three = Real(3), v = Real(1);
    for (const RValue* key : {&zero, &negative, &three})
        map.Add(key, &v);
    ASSERT_EQ(map.Size(), 3);
    EXPECT_EQ(WalkByKeys(map), 3);
    CDS_Map back;
    ASSERT_TRUE(back.FromText(Take(map.ToText()).c_str()));
    EXPECT_EQ(back.Size(), 3);
    EXPECT_EQ(WalkByKeys(back), 3);
    EXPECT_EQ(WalkByKeys(map, true), 3);

    // With one zero alone, the other still finds its neighbours.
    CDS_Map one;
    one.Add(&zero, &v);
    one.Add(&three, &v);
    const DsMapEntry* afterZero = one.FindNext(&zero);
    EXPECT_EQ(one.FindNext(&negative), afterZero);
    EXPECT_EQ(one.FindPrevious(&negative), one.FindPrevious(&zero));
}

// A damaged text that names one key again and again reads at once, where placing each naming behind all those
// of its key made a text of 600 KB take minutes; the first naming stays.
TEST(DsTextForms, ATextNamingOneKeyAgainAndAgainReadsAtOnce)
{
    constexpr int32_t kNamings = 150000;
    std::string text;
    for (int32_t i = 0; i < kNamings; ++i)
        text += i == 0 ? "0::3FF0," : "0::,";
    CDS_Map map;
    ASSERT_TRUE(map.FromText(text.c_str()));
    ASSERT_EQ(map.Size(), 1);
    const RValue zero = Real(0);
    ASSERT_NE(map.Find(&zero), nullptr);
    EXPECT_EQ(map.Find(&zero)->m_Value.val, 1.0) << "the first naming answers";
}

// An array that holds itself is written once, and where it recurs as an empty array; arrays nested deeper than
// a reader takes are left out; either way the text reads back.
TEST(DsTextForms, ArraysThatHoldThemselvesOrNestTooDeep)
{
    RValue looped = Fixture::Undefined();
    looped.kind = VALUE_ARRAY;
    looped.pRefArray = RefArray_Create(&looped);
    const RValue one = Real(1);
    RefArray_SetElement(&looped, &one, 0);
    RefArray_SetElement(&looped, &looped, 1);
    RefArray_SetElement(&looped, &looped, 32000);

    RValue deep = Fixture::Undefined();
    for (int32_t level = 0; level < DS_TEXT_MAX_DEPTH + 8; ++level)
    {
        RValue outer = Fixture::Undefined();
        outer.kind = VALUE_ARRAY;
        outer.pRefArray = RefArray_Create(&outer);
        RefArray_SetElement(&outer, &deep, 0);
        RValueRelease(&deep);
        deep = outer;
    }

    CDS_List list;
    list.Add(&looped);
    list.Add(&deep);
    CDS_List back;
    ASSERT_TRUE(back.FromText(Take(list.ToText()).c_str(), false));
    ASSERT_EQ(back.Size(), 2);
    const RefArray* a = back.GetItem(0)->pRefArray;
    ASSERT_EQ(a->rowCount, 2);
    EXPECT_EQ(a->pRows[0].pData[0].val, 1.0);
    ASSERT_EQ(a->pRows[0].pData[1].Kind(), uint32_t(VALUE_ARRAY));
    EXPECT_EQ(a->pRows[0].pData[1].pRefArray->rowCount, 0) << "the recurrence is an empty array";
    EXPECT_EQ(a->pRows[1].pData[0].pRefArray->rowCount, 0);
    int32_t levels = 0;
    for (const RValue* v = back.GetItem(1); v->Kind() == VALUE_ARRAY; v = &v->pRefArray->pRows[0].pData[0])
        ++levels;
    EXPECT_EQ(levels, DS_TEXT_MAX_DEPTH);

    // The array holds itself: the loop is cut before it is released.
    RValue none = Fixture::Undefined();
    RefArray_SetElement(&looped, &none, 1);
    RefArray_SetElement(&looped, &none, 32000);
    RValueRelease(&looped);
    RValueRelease(&deep);
}

// Arrays nested one in another, each claiming as many elements as the rest of the text could hold, then a text
// that ends early: an inner array may claim only the bytes its outer array's later elements leave it, so the
// read holds little more memory than the text itself before it fails, where each level took as much again.
TEST(DsTextForms, NestedArraysClaimOnlyTheBytesTheirOuterArraysLeave)
{
    constexpr size_t kTail = 64 * 1024;
    constexpr int32_t kLevels = DS_TEXT_MAX_DEPTH - 1;
    const size_t bytes = size_t(kLevels) * 12 + kTail;
    auto hex = [](uint32_t n) {
        char out[9];
        std::snprintf(out, sizeof out, "%02X%02X%02X%02X", n & 255, (n >> 8) & 255, (n >> 16) & 255, n >> 24);
        return std::string(out);
    };
    std::string text;
    for (int32_t level = 0; level < kLevels; ++level)
    {
        const size_t left = bytes - size_t(level) * 12 - 12; // after this level's kind, row count and length
        text += hex(VALUE_ARRAY) + hex(1) + hex(uint32_t(left / 4));
    }
    text += std::string(kTail * 2, '0');
    DsTextReader reader(text.c_str());
    ASSERT_EQ(reader.bytes.size(), bytes);
    RValue value = Fixture::Undefined();
    const int32_t before = MemoryManager::BytesInUse();
    reader.Value(&value, false);
    const int64_t held = int64_t(MemoryManager::BytesInUse()) - before;
    RValueRelease(&value);
    EXPECT_TRUE(reader.failed);
    EXPECT_LT(held, int64_t(bytes) * 8) << "the levels' claims were backed by no bytes of their own";
}


// An array whose every element is the same array of the level below (22 levels, some four million reals) has a
// text far past the longest string: the writer stops once the bytes could no longer be shown as a text, and
// the container's text is refused, where the whole walk was written out first. At 31 levels that took tens
// of GiB before the refusal.
TEST(DsTextForms, AWriteOfAnArraySharedAtEveryLevelStopsAtTheLongestText)
{
    RValue shared = Fixture::UnownedArray(1);
    for (int32_t level = 0; level < 22; ++level)
    {
        RValue outer = Fixture::Undefined();
        outer.kind = VALUE_ARRAY;
        outer.pRefArray = RefArray_Create(&outer);
        RefArray_SetElement(&outer, &shared, 0);
        RefArray_SetElement(&outer, &shared, 1);
        RValue_Free(&shared);
        shared = outer;
    }
    const int64_t limit = 64 * 1024;
    Text_SetLengthLimit(limit);
    DsTextWriter writer;
    writer.Value(&shared);
    const size_t held = writer.bytes.size();
    const bool shown = writer.ToHex() != nullptr;
    CDS_Stack stack;
    stack.Push(&shared);
    char* text = stack.ToText();
    Text_SetLengthLimit(TEXT_LENGTH_LIMIT);
    EXPECT_LE(held, size_t(limit / 2)) << "the writer held bytes that no text could show";
    EXPECT_FALSE(shown);
    EXPECT_EQ(text, nullptr);
    MemoryManager::Free(text);
    RValue_Free(&shared);
}

// A map whose every value is one shared text (2,000 keys of one text of 100,000 characters) has a text of some
// 400 MB, far past the longest string: the map's writer stops once its text could no longer be given, where
// it built the whole of it first and refused it only then.
TEST(DsTextForms, AMapOfOneSharedTextStopsWritingAtTheLongestText)
{
    Held big(Fixture::String(std::string(100000, 'a').c_str()));
    CDS_Map map;
    for (int32_t i = 0; i < 2000; ++i)
    {
        const RValue key = Real(i);
        map.Add(&key, &big.v);
    }
    Text_SetLengthLimit(64 * 1024);
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    char* text = map.ToText();
    getrusage(RUSAGE_SELF, &after);
    Text_SetLengthLimit(TEXT_LENGTH_LIMIT);
    EXPECT_EQ(text, nullptr);
    MemoryManager::Free(text);
    // ru_maxrss is in kilobytes: the whole text would have raised the peak by some 400 MB.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 100 * 1024) << "the writer built a text no string could hold";
}

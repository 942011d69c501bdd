// Lists, maps, the value ordering and the id tables: growth, positions, precision, sorting, key identity,
// iteration neighbours, and the ownership of nested children through marks.
#include "Files/Support/DS_IdTable.h"
#include "Files/Support/DS_List.h"
#include "Files/Support/DS_Map.h"
#include "Files/Support/DS_Value.h"
#include "Platform/Random.h"
#include "tests/Code/VariableErrorCapture.h"
#include "tests/fixtures/Values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using Fixture::Kind;
using Fixture::Real;

namespace
{
// Releases what it holds on the way out, so a failing check leaks nothing into the next test.
struct Held
{
    RValue v;
    explicit Held(const RValue& value) : v(value) {}
    // Gives up exactly one reference, so the value passed in must arrive with a reference that
    // this holder may drop. Copying is deleted because two holders of the same value would release
    // it twice.
    ~Held() { RValueRelease(&v); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
};

// A mark is extra bits in kind beside the value kind, so the number stays readable as an id.
// Marked(4, KIND_MARKER_LIST) still compares equal to Real(4), as CompareTable checks.
RValue Marked(double id, uint32_t mark)
{
    RValue v = Real(id);
    v.kind |= mark;
    return v;
}

// Reserves an id in the global table and puts an empty list there. The table outlives the test, so
// the caller has to end the list with FreeList or through a marked parent.
int32_t NewList()
{
    const int32_t id = DsList_AllocSlot();
    g_DsLists.Store(id, new CDS_List());
    return id;
}

int32_t NewMap()
{
    const int32_t id = DsMap_AllocSlot();
    g_DsMaps.Store(id, new CDS_Map());
    return id;
}

// Goes through the path that destroys a nested child, so structures marked inside the list go with
// it. Tests rely on this to take down a whole tree from its root.
void FreeList(int32_t id)
{
    DsList_DestroyChild(id);
}

struct PrecisionGuard
{
    // Read when the guard is constructed, so the guard has to be declared before the first
    // DS_SetPrecision of a test. The destructor assigns the variable directly, which puts back the
    // exact former value.
    double saved = DsPrecision;
    ~PrecisionGuard() { DsPrecision = saved; }
};

// Joins the items with commas for comparison against literals. Ten significant digits are just
// enough to tell 1.000000001 from 1, which the sorting test needs; kinds other than string and
// real show as "?".
std::string ListText(const CDS_List& list)
{
    std::string out;
    for (int32_t i = 0; i < list.Size(); ++i)
    {
        const RValue* v = list.GetItem(i);
        if (!out.empty()) out += ",";
        if (v->Kind() == VALUE_STRING)
            out += RValueStringPtr(v);
        else if (v->Kind() == VALUE_REAL)
        {
            char text[64];
            std::snprintf(text, sizeof text, "%.10g", v->val);
            out += text;
        }
        else
            out += "?";
    }
    return out;
}
} // namespace

TEST(DsList, GrowsBySixteenThenByAnEighth)
{
    CDS_List list;
    const RValue one = Real(1);
    std::vector<int32_t> capacities;
    for (int32_t i = 0; i < 170; ++i)
    {
        // The capacity is compared around each Add, so only the adds that grow the array are
        // recorded.
        const int32_t before = list.m_Capacity;
        list.Add(&one);
        if (list.m_Capacity != before) capacities.push_back(list.m_Capacity);
    }
    // Growth is the larger of 16 and an eighth of the capacity. Up to 128 both give 16; from 144
    // the eighth wins: 144 + 18 = 162, then 162 + 20 = 182, the eighth being rounded down. The
    // 163rd add causes the last step, so 170 adds are enough to see it.
    EXPECT_EQ(capacities, (std::vector<int32_t>{16, 32, 48, 64, 80, 96, 112, 128, 144, 162, 182}));
}

TEST(DsList, PositionsOutsideTheListChangeNothingOrLengthen)
{
    CDS_List list;
    Held x(Fixture::String("x"));
    // Storing at 5 in an empty list creates positions 0 to 5: the five skipped ones are filled
    // with real 0 and the string lands last.
    ASSERT_TRUE(list.Set(5, &x.v, nullptr));
    ASSERT_EQ(list.Size(), 6);
    for (int32_t i = 0; i < 5; ++i)
    {
        // The raw kind is compared rather than Kind(), so a stray mark on a filler item would fail
        // here too.
        EXPECT_EQ(list.GetItem(i)->kind, uint32_t(VALUE_REAL));
        EXPECT_EQ(list.GetItem(i)->val, 0.0);
    }
    EXPECT_STREQ(RValueStringPtr(list.GetItem(5)), "x");

    Held previous(Fixture::Undefined());
    const RValue one = Real(1);
    EXPECT_FALSE(list.Set(-1, &one, &previous.v));
    EXPECT_EQ(previous.v.kind, uint32_t(VALUE_UNDEFINED)) << "a refused store leaves previous alone";
    EXPECT_FALSE(list.Set(2147483647, &one, nullptr)) << "a position no list can hold is refused";
    EXPECT_EQ(list.Size(), 6);

    // The size is 6, so this creates positions 6 and 7. The new position is filled before the
    // store, which is why previous receives a real 0 and not the undefined it held.
    ASSERT_TRUE(list.Set(7, &one, &previous.v));
    EXPECT_EQ(previous.v.kind, uint32_t(VALUE_REAL));
    EXPECT_EQ(previous.v.val, 0.0) << "a created position held real 0";

    const RValue two = Real(2);
    list.Insert(list.Size(), &two);
    EXPECT_EQ(list.Size(), 9) << "inserting at the size appends";
    // An insert accepts positions 0 to the size inclusive. One past the size and -1 are ignored,
    // unlike Set, which would lengthen the list for the former.
    list.Insert(list.Size() + 1, &two);
    list.Insert(-1, &two);
    EXPECT_EQ(list.Size(), 9);
    // Position 9 equals the size, the first one outside. Delete and Replace ignore it and GetItem
    // answers null, so only Set and Insert can lengthen the list by position.
    list.Delete(9);
    list.Replace(9, &two);
    EXPECT_EQ(list.Size(), 9);
    EXPECT_EQ(list.GetItem(9), nullptr);
    // The items above the deleted one move down by one, so "x" goes from position 5 to 4.
    list.Delete(0);
    EXPECT_EQ(list.Size(), 8);
    EXPECT_STREQ(RValueStringPtr(list.GetItem(4)), "x");
}

// Slots past the count are raw memory: every way of lengthening the list writes a slot before reading it, so
// whatever they hold (here a string record that must never be touched) is never released or compared.
TEST(DsList, LengtheningNeverReadsTheSlotsPastTheCount)
{
    Held a(Fixture::String("a")), b(Fixture::String("b"));
    const RValue one = Real(1);
    struct Case
    {
        const char* name;
        // A plain function pointer, so the lambdas in the table may capture nothing; whatever they
        // need comes in as an argument or through a static.
        void (*lengthen)(CDS_List& list, const RValue* string, const RValue* real);
        // Expected text, starting from the list "a,1". Setting position 3, for instance, fills
        // position 2 with 0 and stores b behind it, giving "a,1,0,b".
        const char* after;
    };
    CDS_List longer;
    longer.Add(&one);
    longer.Add(&b.v);
    longer.Add(&one);
    // Static so that a lambda without captures can reach it. It is assigned anew on each run
    // because the list it points to is a local of this test.
    static CDS_List* source;
    source = &longer;
    const Case cases[] = {
        {"add a real", [](CDS_List& l, const RValue*, const RValue* r) { l.Add(r); }, "a,1,1"},
        {"add a string", [](CDS_List& l, const RValue* s, const RValue*) { l.Add(s); }, "a,1,b"},
        {"insert", [](CDS_List& l, const RValue* s, const RValue*) { l.Insert(1, s); }, "a,b,1"},
        {"set past the end", [](CDS_List& l, const RValue* s, const RValue*) { l.Set(3, s, nullptr); }, "a,1,0,b"},
        {"copy a longer list", [](CDS_List& l, const RValue*, const RValue*) { l.Copy(source); }, "1,b,1"},
    };
    for (const Case& c : cases)
    {
        CDS_List list;
        list.Add(&a.v);
        list.Add(&one);
        list.Add(&one);
        // Leaves two items in an array of 16 slots, with slot 2 used once and then given up. The
        // loop below can therefore poison both a formerly used slot and untouched ones, slots 2 to
        // 15.
        list.Delete(2);
        for (int32_t i = list.m_Count; i < list.m_Capacity; ++i)
        {
            // Address 1 can never be a readable record, so releasing or comparing such a slot
            // would most likely crash instead of passing unnoticed.
            list.m_pItems[i].ptr = reinterpret_cast<void*>(uintptr_t(1));
            list.m_pItems[i].kind = VALUE_STRING;
        }
        c.lengthen(list, &b.v, &one);
        EXPECT_EQ(ListText(list), c.after) << c.name;
    }
}

// Plain reals are overwritten and cleared without a look at the slots; every way a counted value gets in must
// end that, or a later store or clear would drop its reference.
TEST(DsList, EveryWayAStringArrivesIsReleasedLater)
{
    Held a(Fixture::String("a"));
    const RValue one = Real(1);
    CDS_List holding;
    holding.Add(&one);
    holding.Add(&a.v);
    static CDS_List* source;
    source = &holding;
    // The text form of the list holding "a", shared with the "read from text" case through a
    // static for the same reason as source. The test owns the buffer and frees it at the end.
    static char* text;
    text = holding.ToText();
    struct Case
    {
        const char* name;
        void (*arrive)(CDS_List& list, const RValue* string);
    };
    // Each case starts from four plain reals in the first round, so the positions cover the front,
    // the middle, an existing item and a place past the end.
    const Case cases[] = {
        {"add", [](CDS_List& l, const RValue* s) { l.Add(s); }},
        {"insert at the front", [](CDS_List& l, const RValue* s) { l.Insert(0, s); }},
        {"insert in the middle", [](CDS_List& l, const RValue* s) { l.Insert(2, s); }},
        {"set over a real", [](CDS_List& l, const RValue* s) { l.Set(1, s, nullptr); }},
        {"set past the end", [](CDS_List& l, const RValue* s) { l.Set(6, s, nullptr); }},
        {"replace", [](CDS_List& l, const RValue* s) { l.Replace(3, s); }},
        {"copy", [](CDS_List& l, const RValue*) { l.Copy(source); }},
        {"read from text", [](CDS_List& l, const RValue*) { ASSERT_TRUE(l.FromText(text, false)); }},
        {"add, then sort to the front",
         [](CDS_List& l, const RValue* s) {
             // Strings order after reals, so a descending sort brings the new string from the end
             // to position 0. The knowledge that the list holds a string has to survive the move.
             l.Add(s);
             l.Sort(false);
         }},
        {"add, then shuffle",
         [](CDS_List& l, const RValue* s) {
             l.Add(s);
             l.Shuffle();
         }},
        {"set, then delete below it",
         [](CDS_List& l, const RValue* s) {
             // Deleting position 0 shifts the string from 2 to 1, so a list that remembered only
             // where the string was stored would miss it.
             l.Set(2, s, nullptr);
             l.Delete(0);
         }},
    };
    // The string's record, kept alive here: the list's reference must go, whichever way the string came in.
    const auto arrive = [](const Case& c, CDS_List& list, const RValue* string, RValue* kept) {
        c.arrive(list, string);
        // The string may have ended up anywhere, so the list is searched for it. RValueAssign
        // gives kept a reference of its own, which keeps the record readable after the list has
        // let go.
        for (int32_t i = 0; i < list.Size(); ++i)
            if (list.GetItem(i)->Kind() == VALUE_STRING) RValueAssign(kept, list.GetItem(i));
        // kept starts as a real 0, so it is a string here only if the search found one in the
        // list.
        ASSERT_EQ(kept->Kind(), uint32_t(VALUE_STRING)) << c.name;
    };
    for (const Case& c : cases)
    {
        CDS_List list;
        for (int32_t i = 0; i < 4; ++i)
            list.Add(&one);
        // A set first, so the list knows its slots are plain before the string arrives.
        list.Set(0, &one, nullptr);
        Held kept(Real(0));
        arrive(c, list, &a.v, &kept.v);
        // The count includes the reference of kept and that of the list, and possibly others
        // outside. Only the difference is checked, because the number of outside holders varies by
        // case: a text read creates its own string, while the others start from an existing one.
        const int32_t held = kept.v.pRefString->m_refCount;
        // Overwrites the whole list with reals. If the list still believed its slots were plain,
        // the string would be overwritten without a release and the count would stay at held.
        for (int32_t i = 0; i < list.Size(); ++i)
            list.Set(i, &one, nullptr);
        EXPECT_EQ(kept.v.pRefString->m_refCount, held - 1) << c.name << ": a set over the string released it";

        // Second round on the same list, which now holds only reals again. The string must be
        // noticed a second time, and this time Clear has to release it.
        Held again(Real(0));
        arrive(c, list, &a.v, &again.v);
        const int32_t before = again.v.pRefString->m_refCount;
        list.Clear();
        EXPECT_EQ(again.v.pRefString->m_refCount, before - 1) << c.name << ": the clear released it";
    }
    MemoryManager::Free(text);
}

TEST(DsNesting, AMarkOnAPlainListIsClearedWithIt)
{
    const int32_t child = NewMap();
    CDS_List list;
    const RValue one = Real(1);
    for (int32_t i = 0; i < 8; ++i)
        list.Add(&one);
    // A plain store first, so the list has reason to treat its slots as plain reals before the
    // mark is written behind its back.
    list.Set(5, &one, nullptr);
    // ItemToChange hands out a writable slot, so from here on the list can no longer know what the
    // slot holds. The mark written through it never passes Add or Set.
    RValue* slot = list.ItemToChange(5);
    ASSERT_NE(slot, nullptr);
    *slot = Marked(child, KIND_MARKER_MAP);
    // Position 8 equals the size, so there is no slot to hand out.
    EXPECT_EQ(list.ItemToChange(8), nullptr);
    // Another plain store after the slot was handed out must not make the list believe again that
    // it holds plain reals, or the clear would skip the marked child.
    list.Set(2, &one, nullptr);
    list.Clear();
    EXPECT_EQ(DsMap_FromIndex(child), nullptr) << "the marked child went with the clear";
}

TEST(DsList, InsertOfItsOwnValueKeepsTheString)
{
    CDS_List list;
    Held a(Fixture::String("alpha"));
    for (int32_t i = 0; i < 16; ++i)
        list.Add(&a.v);
    // The list is full: the insert grows the slot array while its argument points into it.
    list.Insert(0, list.GetItem(15));
    // The sixteen adds filled the first array exactly, so the insert both replaces the array and
    // shifts the items. The argument was the last item, now at 16, and its copy stands at 0.
    EXPECT_EQ(list.Size(), 17);
    EXPECT_STREQ(RValueStringPtr(list.GetItem(0)), "alpha");
    EXPECT_STREQ(RValueStringPtr(list.GetItem(16)), "alpha");
}

TEST(DsList, FindIndexUsesThePrecision)
{
    PrecisionGuard guard;
    CDS_List list;
    const RValue one = Real(1);
    const RValue two = Real(2);
    list.Add(&one);
    list.Add(&two);
    const RValue probe = Real(1.4);
    struct Case
    {
        double precision;
        const RValue* value;
        int32_t expected;
    };
    // With -0.5 the tolerance works as 0.5: 1.4 is 0.4 away from 1 and matches position 0. With
    // 0.0 not even 2 matches 2, since the difference must lie strictly below the tolerance. With
    // 1e-08 the probe 1.4 matches nothing and 2 is found at position 1.
    const Case cases[] = {{1e-08, &probe, -1}, {-0.5, &probe, 0}, {0.0, &two, -1}, {1e-08, &two, 1}};
    for (const Case& c : cases)
    {
        DS_SetPrecision(c.precision);
        EXPECT_EQ(list.FindIndex(c.value), c.expected) << "precision " << c.precision;
    }
}

// The list's own search of reals must answer exactly as the ordering does, at every tolerance, including
// tolerances that fall between two floats and differences at the edges of single precision.
TEST(DsList, FindIndexOfARealAgreesWithTheOrdering)
{
    PrecisionGuard guard;
    // Several pairs differ as doubles but meet as floats: 16777217 rounds to 16777216, 1 + 1e-9
    // rounds to 1, and 1e-45 and 1.5e-45 both become the smallest float above zero. 1e39 overflows
    // a float to infinity, and NaN and the infinities cover subtractions without a finite result.
    const double values[] = {0.0, -0.0, 1.0, 1.0000001, 1.0 + 1e-9, 3.4e38, -3.4e38, 1e39, 1e-45, 1.5e-45,
                             16777216.0, 16777217.0, 0.1, 0.30000001192092896, NAN, INFINITY, -INFINITY};
    // Covers zero, the spacing of floats just above 1 and a value slightly over it, a tolerance
    // below the smallest float, and 3.5e38 and 1e300, which no finite float can hold.
    const double precisions[] = {0.0, 1e-08, 1.1920928955078125e-07, 1.2e-07, 1e-45, 0.5, 1.0, 3.5e38, 1e300,
                                 INFINITY, NAN};
    for (const double precision : precisions)
    {
        DS_SetPrecision(precision);
        for (const double item : values)
            for (const double probe : values)
            {
                CDS_List list;
                const RValue i = Real(item), p = Real(probe);
                list.Add(&i);
                // Uses DsPrecision as stored, not the loop variable, because DS_SetPrecision may
                // store something other than it was given, as with a negative value. With a single
                // item the answer can only be 0 or -1.
                const int32_t expected = RValueCompare(&i, &p, DsPrecision) == 0 ? 0 : -1;
                EXPECT_EQ(list.FindIndex(&p), expected) << item << " " << probe << " precision " << precision;
            }
    }
}

// Searches that step over several items at once still answer the first match, and a value of another kind on
// the way is compared by the ordering.
TEST(DsList, FindIndexAnswersTheFirstMatchInLongerLists)
{
    Held text(Fixture::String("2"));
    struct Case
    {
        std::vector<double> items; // NAN stands for the text "2"
        double probe;
        int32_t expected;
    };
    // The lengths run from 0 to 5 and the match sits at differing places, including a duplicate
    // before the end. The text "2" never matches the real 2: in {NAN, 1, 2} the answer for 2 is
    // position 2, not 0.
    const Case cases[] = {
        {{}, 1, -1},
        {{5}, 5, 0},
        {{1, 5}, 5, 1},
        {{5, 5}, 5, 0},
        {{1, 2, 3}, 3, 2},
        {{1, 2, 3, 4}, 4, 3},
        {{1, 2, 3, 4, 5}, 9, -1},
        {{1, NAN, 3, 4}, 4, 3},
        {{NAN, 1, 2}, 2, 2},
        {{1, 2, 3, NAN}, 3, 2},
        {{1, 2, 3, 2}, 2, 1},
    };
    for (const Case& c : cases)
    {
        CDS_List list;
        for (const double d : c.items)
        {
            const RValue v = Real(d);
            // The list has to keep its own copy of the value, since v is gone by the time of the
            // search.
            list.Add(std::isnan(d) ? &text.v : &v);
        }
        const RValue probe = Real(c.probe);
        EXPECT_EQ(list.FindIndex(&probe), c.expected) << c.items.size() << " items, probe " << c.probe;
    }
}

TEST(DsList, AddOfItsOwnItemWhileGrowing)
{
    CDS_List list;
    Held text(Fixture::String("kept"));
    list.Add(&text.v);
    // Each add reads the list's first slot while the list grows past its slot array several times.
    for (int32_t i = 0; i < 300; ++i)
        list.Add(list.GetItem(0));
    ASSERT_EQ(list.Size(), 301);
    EXPECT_STREQ(RValueStringPtr(list.GetItem(300)), "kept");
}

TEST(DsList, SortsMixedKindsAndKeepsOrDescendsEqualValues)
{
    CDS_List list;
    Held b(Fixture::String("b"));
    Held a(Fixture::String("a"));
    const RValue one = Real(1), two = Real(2);
    // Added out of order with the kinds interleaved. Reals order before strings, so ascending
    // gives both numbers first and descending puts both strings first.
    list.Add(&b.v);
    list.Add(&two);
    list.Add(&a.v);
    list.Add(&one);
    list.Sort(true);
    EXPECT_EQ(ListText(list), "1,2,a,b");
    list.Sort(false);
    EXPECT_EQ(ListText(list), "b,a,2,1");

    CDS_List close;
    // The two values round to the same float and so compare equal, yet ListText prints them
    // differently, which makes their order visible.
    const RValue x = Real(1.0), y = Real(1.000000001);
    close.Add(&x);
    close.Add(&y);
    close.Sort(true);
    EXPECT_EQ(ListText(close), "1,1.000000001") << "equal values keep their order ascending";
    // A descending sort gives the exact reverse of the ascending one, equal values included. Code
    // that depends on a stable order can therefore count on it only when sorting ascending.
    close.Sort(false);
    EXPECT_EQ(ListText(close), "1.000000001,1") << "and are reversed descending";
}

TEST(DsList, ShuffleKeepsTheValuesAndFollowsTheSeed)
{
    auto shuffled = [] {
        // Seeding inside the lambda makes both calls draw the same numbers. Seeding once outside
        // would let the second shuffle continue the sequence and differ.
        Random_Seed(1234);
        CDS_List list;
        for (int32_t i = 0; i < 20; ++i)
        {
            const RValue v = Real(i);
            list.Add(&v);
        }
        list.Shuffle();
        return ListText(list);
    };
    const std::string first = shuffled();
    EXPECT_EQ(first, shuffled());
    CDS_List sorted;
    for (int32_t i = 0; i < 20; ++i)
    {
        const RValue v = Real(i);
        sorted.Add(&v);
    }
    // Shows that the shuffle moved something; two untouched lists would also have passed the
    // equality above. The fixed seed keeps the outcome the same on each run.
    EXPECT_NE(first, ListText(sorted));
    CDS_List empty;
    empty.Shuffle();
    EXPECT_EQ(empty.Size(), 0);
}

namespace
{
// Answers the position of the first array, or -1 when there is none. The sorting and shuffling
// cases need it because the final place of their array is not known in advance.
int32_t FirstArrayItem(const CDS_List& list)
{
    for (int32_t i = 0; i < list.Size(); ++i)
        if (list.GetItem(i)->Kind() == VALUE_ARRAY) return i;
    return -1;
}
} // namespace

// A list item that owns an array keeps owning it wherever the list moves it: growing, inserting or deleting
// before it, sorting and shuffling; an array taken by insert or set is owned by its item. A write through the
// item is then made in place and seen by the other holder.
TEST(DsList, AnItemKeepsOwningItsArrayWhenTheListMovesIt)
{
    using Run = int32_t (*)(CDS_List&, const RValue*);
    const struct
    {
        const char* name;
        // Builds up the list around the given array and answers the position where the array ended
        // up.
        Run run;
    } cases[] = {
        {"growing",
         [](CDS_List& list, const RValue* array) {
             list.Add(array);
             // 101 items outgrow the first array of 16 slots several times, so the item's address
             // changes while its position stays 0.
             for (int32_t i = 0; i < 100; ++i)
             {
                 const RValue v = Real(i);
                 list.Add(&v);
             }
             return 0;
         }},
        {"inserting before it",
         [](CDS_List& list, const RValue* array) {
             const RValue v = Real(5);
             list.Add(array);
             list.Insert(0, &v);
             return 1;
         }},
        {"deleting before it",
         [](CDS_List& list, const RValue* array) {
             const RValue v = Real(5);
             list.Add(&v);
             list.Add(array);
             list.Delete(0);
             return 0;
         }},
        {"sorting",
         [](CDS_List& list, const RValue* array) {
             for (const double d : {3.0, 2.0})
             {
                 const RValue v = Real(d);
                 list.Add(&v);
             }
             list.Add(array);
             const RValue v = Real(1);
             list.Add(&v);
             // Sorting in both directions makes ownership follow two rearrangements in a row, not
             // just one.
             list.Sort(true);
             list.Sort(false);
             return FirstArrayItem(list);
         }},
        {"shuffling",
         [](CDS_List& list, const RValue* array) {
             Random_Seed(7);
             list.Add(array);
             for (int32_t i = 0; i < 9; ++i)
             {
                 const RValue v = Real(i);
                 list.Add(&v);
             }
             list.Shuffle();
             return FirstArrayItem(list);
         }},
        {"inserted",
         [](CDS_List& list, const RValue* array) {
             list.Insert(0, array);
             return 0;
         }},
        {"set",
         [](CDS_List& list, const RValue* array) {
             // The list is empty, so positions 0 to 2 are filled with reals and the array is
             // stored in the newly created position 3.
             list.Set(3, array, nullptr);
             return 3;
         }},
    };
    for (const auto& c : cases)
    {
        RValue other = Fixture::UnownedArray(1);
        // Kept so that the checks can tell a write made in place from one made to a copy, which
        // would have another record.
        RefArray* record = other.pRefArray;
        {
            // The list lives in an inner scope, so it gives up its reference before other, the
            // last holder, is freed below.
            CDS_List list;
            const int32_t at = c.run(list, &other);
            ASSERT_GE(at, 0) << c.name;
            // One reference belongs to other and one to the list item. A higher count would mean
            // that a move inside the list left a reference behind, a lower one that it dropped a
            // live one.
            ASSERT_EQ(record->refCount, 2) << c.name;
            // The owner is the address of the slot, not of the list. Anything that moves items to
            // other slots therefore has to update pOwner, or it would name a slot that now holds
            // something else.
            EXPECT_EQ(record->pOwner, list.GetItem(at)) << c.name;
            RValue* item = list.ItemToChange(at);
            *RValueArrayElementForWrite(item, 0) = Real(2);
            EXPECT_EQ(item->pRefArray, record) << c.name << ": the owner writes in place";
            EXPECT_EQ(RValueArrayRead(&other, 0)->val, 2) << c.name << ": the other holder sees the write";
        }
        RValue_Free(&other);
    }
}

TEST(DsValue, CompareTable)
{
    Held a(Fixture::String("a"));
    Held b(Fixture::String("b"));
    // A value of string kind whose record pointer is null; the comparison has to cope with it
    // without reading a text.
    const RValue noRecord = Kind(VALUE_STRING, 0);
    struct Case
    {
        RValue left, right;
        double tolerance;
        int32_t expected;
        const char* what;
    };
    // The tolerance is strict, so 0 turns identical reals unequal and gives 1. Reals are compared
    // as floats: 1.00000001 rounds to 1, leaving a difference of 0, which is below 1e-12. The
    // int32 case computes -2147483648 - 1, which wraps to 2147483647 and so reports the smaller
    // number as greater. An int64 5 against 5.9 compares 5 with 5.
    const Case cases[] = {
        {Real(1), Real(1.00000001), 1e-12, 0, "reals agree to single precision"},
        {Real(2), Real(2), 0.0, 1, "tolerance 0 makes identical reals unequal"},
        {Real(1), Real(2), 1e-8, -1, "smaller real first"},
        {Real(NAN), Real(1), 1e-8, 1, "NaN sorts after"},
        {Real(3), Kind(VALUE_INT32, 3), 1e-8, 0, "real against int32"},
        {Kind(VALUE_INT32, 2), Real(3), 1e-8, -1, "int32 against real"},
        {Kind(VALUE_INT32, -2147483647 - 1), Kind(VALUE_INT32, 1), 0, 1, "int32 difference wraps"},
        {Kind(VALUE_INT64, 5), Real(5.9), 0, 0, "int64 against a truncated real"},
        {Kind(VALUE_INT32, 7), Kind(VALUE_INT64, 8), 0, -1, "int32 widened to int64"},
        {a.v, b.v, 0, -1, "strings by bytes"},
        {b.v, a.v, 0, 1, "strings by bytes, reversed"},
        {a.v, noRecord, 0, 1, "a string without record sorts after"},
        {Kind(VALUE_PTR, 16), Kind(VALUE_PTR, 32), 0, 1, "lower pointer after"},
        {Fixture::Undefined(), Fixture::Undefined(), 0, 0, "undefined equals undefined"},
        {Real(1), a.v, 0, -1, "a real before a string"},
        {a.v, Real(1), 0, 1, "a string after a real"},
        {Kind(VALUE_INT32, 1), a.v, 0, 1, "unrelated kinds never equal"},
        {Marked(4, KIND_MARKER_LIST), Real(4), 1e-8, 0, "marks do not count"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RValueCompare(&c.left, &c.right, c.tolerance), c.expected) << c.what;
}

TEST(DsMap, KeysByHashAndEquality)
{
    CDS_Map map;
    const RValue zero = Real(0.0), minusZero = Real(-0.0), one = Real(1);
    const RValue intOne = Kind(VALUE_INT32, 1), boolOne = Kind(VALUE_BOOL);
    RValue boolKey = boolOne;
    boolKey.val = 1.0;
    EXPECT_TRUE(map.Add(&zero, &one));
    // The two zeros differ in their sign bit, and Find starts from the hash of the key, so it
    // never reaches the entry of 0.
    EXPECT_EQ(map.Find(&minusZero), nullptr) << "0 and -0 hash apart";
    EXPECT_TRUE(map.Add(&one, &one));
    // The map holds two entries, so the key 0 has exactly one neighbour. Which side it is on
    // depends on the buckets; the check asks only that one of the two calls finds it.
    EXPECT_NE(map.FindNext(&zero) != nullptr, map.FindPrevious(&zero) != nullptr);
    EXPECT_EQ(map.FindNext(&minusZero), map.FindNext(&zero)) << "but FindNext matches -0 to the entry of 0";
    EXPECT_EQ(map.FindPrevious(&minusZero), map.FindPrevious(&zero));
    EXPECT_EQ(map.Find(&intOne), nullptr) << "an int32 key is not the real key";
    EXPECT_TRUE(map.Add(&boolKey, &one));
    EXPECT_EQ(map.Find(&boolKey), nullptr) << "a bool key is never found";
    // The keys are 0, 1 and the bool. The bool is stored and counted although no lookup reaches
    // it.
    EXPECT_EQ(map.Size(), 3);
    const RValue infinity = Real(INFINITY), minusInfinity = Real(-INFINITY);
    EXPECT_TRUE(map.Add(&infinity, &one));
    // Infinity minus itself is NaN, which lies below no tolerance, so a test on the difference
    // alone would take the same key for a new one and add it again.
    EXPECT_FALSE(map.Add(&infinity, &zero)) << "an infinite key is the key it was";
    EXPECT_NE(map.Find(&infinity), nullptr);
    EXPECT_EQ(map.Find(&minusInfinity), nullptr);

    // A string key that carries a nesting mark (a list's _set_post gives its old item with the mark) hashes by
    // its text, as the same text unmarked does: hashed by its payload, the address of a record, it missed the
    // key stored and was added as a second key of the same text.
    Held plain(Fixture::String("ab")), marked(Fixture::String("ab"));
    marked.v.kind |= KIND_MARKER_LIST;
    EXPECT_TRUE(map.Add(&plain.v, &one));
    EXPECT_NE(map.Find(&marked.v), nullptr);
    EXPECT_FALSE(map.Add(&marked.v, &zero));
}

TEST(DsMap, AddSetReplaceAndDelete)
{
    CDS_Map map;
    Held key(Fixture::String("k"));
    Held missing(Fixture::String("missing"));
    const RValue three = Real(3), four = Real(4), five = Real(5);
    EXPECT_TRUE(map.Add(&key.v, &three));
    EXPECT_FALSE(map.Add(&key.v, &four));
    EXPECT_EQ(map.Find(&key.v)->m_Value.val, 3.0);

    Held previous(Fixture::Undefined());
    map.Set(&key.v, &four, &previous.v);
    EXPECT_EQ(previous.v.val, 3.0);
    // previous reports the value found under the key after the store when the key is new, and the
    // value replaced when it existed. A caller cannot tell the two apart from previous alone.
    map.Set(&missing.v, &five, &previous.v);
    EXPECT_EQ(previous.v.val, 5.0) << "a new key gives the stored value back";
    EXPECT_TRUE(map.Delete(&missing.v));
    EXPECT_FALSE(map.Delete(&missing.v));

    // True means that the key was present and only its value changed.
    EXPECT_TRUE(map.Replace(&key.v, &five));
    EXPECT_FALSE(map.Replace(&missing.v, &three)) << "an absent key is added";
    EXPECT_TRUE(map.Exists(&missing.v));
    // "k" and "missing": the latter was deleted above and came back through Replace.
    EXPECT_EQ(map.Size(), 2);
}

// Past half as many entries as buckets, lookups go through an index of their own: it must answer as the
// chains would, through its growth, deletions, copies and a key that a text names twice.
TEST(DsMap, LargeMapsFindAsTheChainsDo)
{
    // Each number serves as a string key and as a real key, so the map reaches 600 entries over
    // the 16 buckets it was asked for, far past the point where the index takes over.
    constexpr int32_t kKeys = 300;
    std::vector<std::unique_ptr<Held>> names;
    for (int32_t i = 0; i < kKeys; ++i)
        names.push_back(std::make_unique<Held>(Fixture::String(("k" + std::to_string(i)).c_str())));
    // Multiples of a quarter are exact in binary, so a key computed again later has the same bits
    // and the same hash.
    const auto realKey = [](int32_t i) { return Real(i * 0.5 + 0.25); };
    // Every key's value, or nothing when it is absent.
    const auto check = [&](const CDS_Map& map, const std::vector<double>& values, const char* when) {
        for (int32_t i = 0; i < kKeys; ++i)
        {
            // The same text in a separate string, so the lookup has to match by content and cannot
            // succeed just because the record is the same one.
            Held text(Fixture::String(("k" + std::to_string(i)).c_str()));
            const RValue r = realKey(i);
            const RValue* const keys[] = {&names[size_t(i)]->v, &text.v, &r};
            for (const RValue* key : keys)
            {
                const double expected = values[size_t(i)] + (key == &r ? 1000 : 0);
                const DsMapEntry* entry = map.Find(key);
                if (values[size_t(i)] < 0)
                    EXPECT_EQ(entry, nullptr) << when << " " << i;
                else if (entry == nullptr)
                    ADD_FAILURE() << when << ": key " << i << " lost";
                else
                    EXPECT_EQ(entry->m_Value.val, expected) << when << " " << i;
            }
        }
        Held absent(Fixture::String("k-1"));
        EXPECT_EQ(map.Find(&absent.v), nullptr) << when;
    };

    CDS_Map map(16);
    std::vector<double> values(kKeys, -1);
    for (int32_t i = 0; i < kKeys; ++i)
    {
        const RValue value = Real(i), other = Real(1000 + i), r = realKey(i);
        EXPECT_TRUE(map.Add(&names[size_t(i)]->v, &value));
        EXPECT_TRUE(map.Add(&r, &other));
        // Asks for a key added earlier, or just now when i is 0, while the map is still growing. A
        // key lost during a growth would be accepted here as new.
        EXPECT_FALSE(map.Add(&names[size_t(i / 2)]->v, &other)) << "a present key is refused at " << i;
        values[size_t(i)] = i;
    }
    check(map, values, "added");

    for (int32_t i = 0; i < kKeys; i += 3)
    {
        const RValue r = realKey(i);
        EXPECT_TRUE(map.Delete(&names[size_t(i)]->v));
        EXPECT_TRUE(map.Delete(&r));
        values[size_t(i)] = -1;
    }
    // Every third of 300 keys is 100, deleted as string and as real: 2 * (300 - 100) = 400 entries
    // remain.
    EXPECT_EQ(map.Size(), 2 * (kKeys - (kKeys + 2) / 3));
    check(map, values, "deleted");

    // Multiples of 6 are half of the keys deleted above, so entries are added back where deletions
    // took place. The real keys get 6000 + i, which keeps the distance of 1000 that check expects.
    for (int32_t i = 0; i < kKeys; i += 6)
    {
        const RValue value = Real(i + 5000), other = Real(i + 6000), r = realKey(i);
        map.Set(&names[size_t(i)]->v, &value, nullptr);
        map.Set(&r, &other, nullptr);
        values[size_t(i)] = i + 5000;
    }
    check(map, values, "added again");

    CDS_Map copy(16);
    copy.Copy(&map);
    check(copy, values, "copied");
    // Emptying the map has to empty its index as well, or lookups would reach entries that are
    // gone. Copying into the cleared map then shows that the index is built up again.
    map.Clear();
    check(map, std::vector<double>(kKeys, -1), "cleared");
    map.Copy(&copy);
    check(map, values, "copied back");

    // The text names a key twice: the first value stays, as adding the key again would keep it.
    CDS_Map first(16), second(16);
    Held twice(Fixture::String("twice"));
    const RValue one = Real(1), two = Real(2);
    first.Add(&twice.v, &one);
    second.Add(&twice.v, &two);
    for (int32_t i = 0; i < kKeys; ++i)
    {
        // Even keys go to the first map and odd ones to the second, so "twice" is the only key
        // that both texts name.
        const RValue r = realKey(i), value = Real(i);
        (i % 2 == 0 ? first : second).Add(&r, &value);
    }
    char* a = first.ToText();
    char* b = second.ToText();
    const std::string both = std::string(a) + "," + b;
    MemoryManager::Free(a);
    MemoryManager::Free(b);
    CDS_Map read(16);
    ASSERT_TRUE(read.FromText(both.c_str()));
    // 300 real keys and "twice" counted once.
    ASSERT_EQ(read.Size(), kKeys + 1);
    ASSERT_NE(read.Find(&twice.v), nullptr);
    EXPECT_EQ(read.Find(&twice.v)->m_Value.val, 1.0);
    // Removes half of the entries before the repeated key is deleted, so its deletion runs on an
    // index that has already seen many removals.
    for (int32_t i = 0; i < kKeys; i += 2)
    {
        const RValue r = realKey(i);
        EXPECT_TRUE(read.Delete(&r));
    }
    EXPECT_TRUE(read.Delete(&twice.v));
    // One deletion must be enough. Had the second naming been stored as an entry of its own, it
    // would come to light here.
    EXPECT_EQ(read.Find(&twice.v), nullptr);
}

TEST(DsMap, IterationNeighbours)
{
    // One bucket: iteration order is insertion order, so the neighbours are known.
    CDS_Map map(1);
    // Pointers, because a Held can be neither copied nor moved into the vector.
    std::vector<Held*> keys;
    for (const char* text : {"a", "b", "c"})
    {
        keys.push_back(new Held(Fixture::String(text)));
        const RValue v = Real(1);
        map.Add(&keys.back()->v, &v);
    }
    EXPECT_STREQ(RValueStringPtr(&map.FindFirst()->m_Key), "a");
    EXPECT_STREQ(RValueStringPtr(&map.FindLast()->m_Key), "c");
    EXPECT_STREQ(RValueStringPtr(&map.FindNext(&keys[0]->v)->m_Key), "b");
    EXPECT_STREQ(RValueStringPtr(&map.FindPrevious(&keys[2]->v)->m_Key), "b");
    EXPECT_EQ(map.FindNext(&keys[2]->v), nullptr);
    EXPECT_EQ(map.FindPrevious(&keys[0]->v), nullptr);
    Held absent(Fixture::String("z"));
    EXPECT_EQ(map.FindNext(&absent.v), nullptr);
    const RValue intKey = Kind(VALUE_INT32, 1);
    // The new entry is last in the bucket, so FindNext would give null for it in any case; what
    // the map cannot do is find the int32 key itself.
    map.Add(&intKey, &intKey);
    EXPECT_EQ(map.FindNext(&intKey), nullptr) << "int32 keys never match";
    for (Held* k : keys)
        delete k;

    CDS_Map empty;
    EXPECT_EQ(empty.FindFirst(), nullptr);
    EXPECT_EQ(empty.FindLast(), nullptr);
}

TEST(DsMap, NeighboursAcrossBuckets)
{
    // The default table has 4096 buckets, so 50 keys are spread out and each step has to pass over
    // empty buckets to reach its neighbour.
    CDS_Map map;
    std::vector<double> order;
    for (int32_t i = 0; i < 50; ++i)
    {
        const RValue k = Real(i);
        map.Add(&k, &k);
    }
    // Each step starts from the key alone, so a key that matched another entry would skip items or
    // loop. The size check below catches a walk that ends early.
    for (DsMapEntry* e = map.FindFirst(); e != nullptr; e = map.FindNext(&e->m_Key))
        order.push_back(e->m_Key.val);
    ASSERT_EQ(order.size(), 50u);
    std::vector<double> backwards;
    // Inserting at the front turns the backward walk round, so both vectors agree only if each
    // step back undoes a step forward.
    for (DsMapEntry* e = map.FindLast(); e != nullptr; e = map.FindPrevious(&e->m_Key))
        backwards.insert(backwards.begin(), e->m_Key.val);
    EXPECT_EQ(order, backwards);
}

TEST(DsMap, BucketCounts)
{
    struct Case
    {
        int32_t asked, mask;
    };
    // The mask is the bucket count less one, and the count is a power of two. Zero and negative
    // requests get the default of 4096, 100 is rounded up to 128, 64 stays, and 1 << 30 is cut to
    // 1 << 20.
    for (const Case& c : {Case{0, 4095}, Case{-3, 4095}, Case{1, 0}, Case{100, 127}, Case{64, 63}, Case{1 << 30, (1 << 20) - 1}})
    {
        CDS_Map map(c.asked);
        EXPECT_EQ(map.m_pTable->m_Mask, c.mask) << c.asked;
    }
}

TEST(DsIdTable, LowestFreeIdFirstAndGrowthBySixteen)
{
    DsIdTable<CDS_List> table;
    // One object on the stack stands for all entries. The table stores only pointers, so Take must
    // hand the pointer back without deleting what it points to.
    CDS_List dummy;
    for (int32_t expected : {0, 1, 2})
    {
        const int32_t id = table.Allocate();
        EXPECT_EQ(id, expected);
        table.Store(id, &dummy);
    }
    table.Take(1);
    EXPECT_EQ(table.Allocate(), 1);
    table.Store(1, &dummy);
    EXPECT_EQ(table.Allocate(), 3);
    table.Store(3, &dummy);
    EXPECT_EQ(table.capacity, 16);
    // Ids 4 to 15 fill the sixteen slots exactly without growing; the next allocation is the one
    // that needs a seventeenth slot and raises the capacity to 32.
    for (int32_t i = 4; i < 16; ++i)
        table.Store(table.Allocate(), &dummy);
    EXPECT_EQ(table.capacity, 16);
    table.Store(table.Allocate(), &dummy);
    EXPECT_EQ(table.capacity, 32);
    // Leaves a hole inside the table, so Find is checked below zero, at the count, in an empty
    // slot and in a filled one.
    table.Take(5);
    EXPECT_EQ(table.Find(-1), nullptr);
    EXPECT_EQ(table.Find(table.count), nullptr);
    EXPECT_EQ(table.Find(5), nullptr);
    EXPECT_EQ(table.Find(4), &dummy);
    // Only the slot array is freed by hand; the pointers in it lead to dummy.
    MemoryManager::Free(table.slots);
}

TEST(DsNesting, ClearDestroysMarkedChildrenDeleteDoesNot)
{
    const int32_t holder = NewMap();
    const int32_t child = NewList();
    const int32_t grandchild = NewMap();
    const RValue listMark = Marked(child, KIND_MARKER_LIST);
    const RValue mapMark = Marked(grandchild, KIND_MARKER_MAP);
    // Builds a tree of three levels: the map holder owns the list child, which owns the map
    // grandchild.
    DsList_FromIndex(child)->Add(&mapMark);
    Held key(Fixture::String("list"));
    DsMap_FromIndex(holder)->Add(&key.v, &listMark);

    DsMap_FromIndex(holder)->Delete(&key.v);
    EXPECT_NE(DsList_FromIndex(child), nullptr) << "deleting an entry leaves its child alive";

    DsMap_FromIndex(holder)->Add(&key.v, &listMark);
    DsMap_FromIndex(holder)->Clear();
    EXPECT_EQ(DsList_FromIndex(child), nullptr) << "clearing destroys the child";
    EXPECT_EQ(DsMap_FromIndex(grandchild), nullptr) << "depth first";
    // The lowest free id is given out first, so getting the same number back shows that the slot
    // was released. This makes a new list, freed on the following line.
    EXPECT_EQ(NewList(), child) << "the child's id is free again";
    FreeList(child);

    // A mark naming no live structure is passed over.
    const RValue stale = Marked(7000, KIND_MARKER_MAP);
    DsMap_FromIndex(holder)->Add(&key.v, &stale);
    DsMap_Destroy(holder);
    EXPECT_EQ(DsMap_FromIndex(holder), nullptr);
}

TEST(DsNesting, CopiesDoNotShareOwnership)
{
    const int32_t source = NewList();
    const int32_t child = NewMap();
    const RValue mark = Marked(child, KIND_MARKER_MAP);
    DsList_FromIndex(source)->Add(&mark);

    CDS_List copy;
    copy.Copy(DsList_FromIndex(source));
    ASSERT_EQ(copy.Size(), 1);
    EXPECT_EQ(copy.GetItem(0)->kind, uint32_t(VALUE_REAL)) << "the copy holds the id unmarked";
    copy.Clear();
    EXPECT_NE(DsMap_FromIndex(child), nullptr) << "clearing the copy leaves the source's child";

    // The list still owns the child here. A copy that cleared its target first would destroy that
    // child and lose the items it was about to read.
    DsList_FromIndex(source)->Copy(DsList_FromIndex(source));
    EXPECT_EQ(DsList_FromIndex(source)->GetItem(0)->kind, uint32_t(VALUE_REAL) | KIND_MARKER_MAP)
        << "a copy onto itself changes nothing";

    CDS_Map mapSource, mapCopy;
    Held key(Fixture::String("k"));
    mapSource.Add(&key.v, &mark);
    mapCopy.Copy(&mapSource);
    mapCopy.Copy(&mapCopy);
    ASSERT_EQ(mapCopy.Size(), 1);
    EXPECT_EQ(mapCopy.Find(&key.v)->m_Value.kind, uint32_t(VALUE_REAL));
    mapCopy.Clear();
    EXPECT_NE(DsMap_FromIndex(child), nullptr);
    // Delete leaves the child alive, so this drops the second mark without touching the map. From
    // here on source is the only structure that names it.
    mapSource.Delete(&key.v);

    FreeList(source);
    EXPECT_EQ(DsMap_FromIndex(child), nullptr) << "the source's own clear destroys the child";
}

TEST(DsNesting, MarksLeadingBackDoNotRecurse)
{
    const int32_t list = NewList();
    const int32_t map = NewMap();
    const RValue self = Marked(list, KIND_MARKER_LIST);
    const RValue toMap = Marked(map, KIND_MARKER_MAP);
    // The list marks itself and the map, and the map marks the list again, so clearing meets the
    // list twice: directly and by way of the map.
    DsList_FromIndex(list)->Add(&self);
    DsList_FromIndex(list)->Add(&toMap);
    Held key(Fixture::String("back"));
    DsMap_FromIndex(map)->Add(&key.v, &self);

    DsList_FromIndex(list)->Clear();
    EXPECT_NE(DsList_FromIndex(list), nullptr) << "a list does not destroy itself while it clears";
    EXPECT_EQ(DsMap_FromIndex(map), nullptr);
    // The clear emptied the list, so no mark leads back to it and it can be destroyed normally.
    FreeList(list);
}

// Marking never checks the value: a marked NaN names no structure, where truncated it would read as id 0.
TEST(DsNesting, AMarkedNaNNamesNoStructure)
{
    // Id 0 of both kinds is live: made here when it is free, else held by another structure.
    std::vector<int32_t> ownLists, ownMaps;
    // The lowest free id comes first, so if 0 is free the first new list takes it and the loop
    // ends after one pass.
    while (DsList_FromIndex(0) == nullptr)
        ownLists.push_back(NewList());
    while (DsMap_FromIndex(0) == nullptr)
        ownMaps.push_back(NewMap());
    const CDS_List* list0 = DsList_FromIndex(0);
    const CDS_Map* map0 = DsMap_FromIndex(0);

    const RValue asMap = Marked(std::nan(""), KIND_MARKER_MAP);
    const RValue asList = Marked(std::nan(""), KIND_MARKER_LIST);
    const int32_t list = NewList();
    // Both kinds of mark go into a list and into a map, since each structure follows marks of
    // either kind when it is destroyed or cleared.
    DsList_FromIndex(list)->Add(&asMap);
    DsList_FromIndex(list)->Add(&asList);
    FreeList(list);
    const int32_t map = NewMap();
    Held a(Fixture::String("a")), b(Fixture::String("b"));
    DsMap_FromIndex(map)->Add(&a.v, &asMap);
    DsMap_FromIndex(map)->Add(&b.v, &asList);
    DsMap_FromIndex(map)->Clear();
    DsMap_Destroy(map);

    // Compares addresses rather than testing for null, so a structure destroyed and replaced under
    // id 0 would be noticed as well.
    EXPECT_EQ(DsList_FromIndex(0), list0) << "list 0 stays";
    EXPECT_EQ(DsMap_FromIndex(0), map0) << "map 0 stays";
    // Only structures made by this test are freed; when id 0 was already taken, the vectors are
    // empty and its holder keeps it.
    for (int32_t id : ownLists)
        FreeList(id);
    for (int32_t id : ownMaps)
        DsMap_Destroy(id);
}

TEST(DsMapHelpers, PairsBuildAMapAndDestroyReportsOnlyIdsOutsideTheTable)
{
    // The pairs are given as name, number and text. A null text stores the number, so "status"
    // becomes 1.0, while a given text wins over the number, as "url" shows.
    const int32_t id =
        CreateDsMapFromPairs(3, "status", 1.0, nullptr, "url", 0.0, "http://127.0.0.1/", "empty", 0.0, "");
    CDS_Map* map = DsMap_FromIndex(id);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->Size(), 3);
    Held status(Fixture::String("status"));
    Held url(Fixture::String("url"));
    EXPECT_EQ(map->Find(&status.v)->m_Value.val, 1.0);
    EXPECT_STREQ(RValueStringPtr(&map->Find(&url.v)->m_Value), "http://127.0.0.1/");

    // Zero pairs still make a live, empty map, which the caller has to destroy like any other.
    const int32_t empty = CreateDsMapFromPairs(0);
    EXPECT_EQ(DsMap_FromIndex(empty)->Size(), 0);

    ErrorCapture errors;
    // The first call frees the map and the second meets an empty slot inside the table, which is
    // silent. Only -1, an id no slot can have, raises the error.
    DsMap_Destroy(id);
    EXPECT_EQ(DsMap_FromIndex(id), nullptr);
    DsMap_Destroy(id);
    EXPECT_FALSE(errors.Raised()) << "a freed slot inside the table is ignored";
    DsMap_Destroy(-1);
    EXPECT_TRUE(errors.Reported("Data structure with index does not exist."));
    DsMap_Destroy(empty);
}

// A chain of structures each owning the next, as long as a game may build one, is destroyed without running
// out of stack: nesting is followed without recursing once per level.
TEST(DsNesting, LongChainsOfOwnedStructuresAreDestroyed)
{
    constexpr int32_t kLinks = 200000;
    // Lists and one-bucket maps in turn, each holding the next.
    std::vector<int32_t> ids{NewList()};
    Held key(Fixture::String("next"));
    for (int32_t i = 1; i < kLinks; ++i)
    {
        const bool map = i % 2 != 0;
        int32_t next;
        if (map)
        {
            next = DsMap_AllocSlot();
            // One bucket is enough for the single entry. With the default of 4096 buckets, the
            // 100000 maps of this chain would take an enormous amount of memory.
            g_DsMaps.Store(next, new CDS_Map(1));
        }
        else
            next = NewList();
        const RValue mark = Marked(next, map ? KIND_MARKER_MAP : KIND_MARKER_LIST);
        // The kinds alternate, so when the next link is a map the last one is a list, and the
        // other way round. This decides which table ids.back() belongs to.
        if (map)
            DsList_FromIndex(ids.back())->Add(&mark);
        else
            DsMap_FromIndex(ids.back())->Add(&key.v, &mark);
        ids.push_back(next);
    }
    // Only the first link is freed by the test; the remaining 199999 must go by following the
    // marks.
    FreeList(ids.front());
    for (size_t i = 0; i < ids.size(); ++i)
    {
        const void* left = i % 2 != 0 ? static_cast<void*>(DsMap_FromIndex(ids[i])) : DsList_FromIndex(ids[i]);
        // Stops at the first survivor, which keeps a broken chain from printing a failure for each
        // link behind it.
        ASSERT_EQ(left, nullptr) << "link " << i;
    }
}

/*
 * Checks how engine values hold memory, by building values, passing them through the assign,
 * store, read and free calls and then inspecting the shared string and array records behind them.
 * Two things decide what a write does: the record's reference count, and for arrays also the
 * address of the one value that owns the record. The fixture compares engine memory before and
 * after each of its tests, so a test has to free each value it made, and a forgotten or doubled
 * release shows up even where no expectation mentions it. The shared-text test stays outside that
 * fixture because its record outlives it.
 */
#include "Files/Base/RValue.h"
#include "Files/Code/Code_Main.h"
#include "Platform/MemoryManager.h"

#include "tests/fixtures/Values.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using Fixture::Real;
using Fixture::String;
using Fixture::Undefined;

// Writes a real into one element, with the array made or grown by the element lookup, so a test
// can start from an undefined value. The assertion leaves only this helper when the lookup gives
// null; the calling test goes on.
void Store(RValue* array, int32_t index, double d)
{
    RValue* element = RValueArrayElementForWrite(array, index);
    ASSERT_NE(element, nullptr);
    // The plain struct assignment below knows nothing of references, so what the element held is
    // let go first. Otherwise overwriting a string or a nested array would lose its reference and
    // leak it.
    if (RValue_CanOwn(element)) RValueRelease(element);
    *element = Real(d);
}

// Every test must give back all engine memory it took.
class RValueTest : public ::testing::Test
{
protected:
    // Takes the baseline for TearDown and clears the global index error, so that a record left by
    // an earlier test cannot satisfy an expectation in this one.
    void SetUp() override
    {
        m_bytes = MemoryManager::BytesInUse();
        m_blocks = MemoryManager::LiveBlocks();
        g_ArrayIndexError = {};
    }
    // Both numbers must be equal to the baseline, not merely no greater: freeing too much fails as
    // well as leaking. The block count also catches a swap of blocks that happens to leave the
    // byte total unchanged.
    void TearDown() override
    {
        EXPECT_EQ(MemoryManager::BytesInUse(), m_bytes) << "engine memory leaked";
        EXPECT_EQ(MemoryManager::LiveBlocks(), m_blocks) << "engine blocks leaked";
    }
    int32_t m_bytes = 0;
    int32_t m_blocks = 0;
};

// Adds one to an outside counter when it is destroyed, which lets a test tell no destruction, one
// and two apart. The counter must outlive the object, so tests declare it first.
class CountedObject : public CInstanceBase
{
public:
    explicit CountedObject(int* deaths) : m_deaths(deaths) {}
    ~CountedObject() override { *m_deaths += 1; }
    int* m_deaths;
};
} // namespace

TEST(RValueLayout, SixteenBytesWithPayloadFlagsKindInOrder)
{
    // A wrong size stops the build, while wrong offsets fail at run time. The offsets leave bytes
    // 0 to 7 for the payload, 8 to 11 for the flags and 12 to 15 for the kind.
    static_assert(sizeof(RValue) == 16);
    EXPECT_EQ(offsetof(RValue, flags), 8u);
    EXPECT_EQ(offsetof(RValue, kind), 12u);
    // Only reals, strings, arrays and ptrs may own: the test ignores the data-structure marker bits.
    const struct
    {
        uint32_t kind;
        bool canOwn;
    } cases[] = {{VALUE_REAL, true},
                 {VALUE_STRING, true},
                 {VALUE_ARRAY, true},
                 {VALUE_PTR, true},
                 {VALUE_VEC3, false},
                 {VALUE_UNDEFINED, false},
                 {VALUE_OBJECT, false},
                 {VALUE_INT32, false},
                 {VALUE_UNSET, false},
                 {VALUE_STRING | KIND_MARKER_MAP, true},
                 {VALUE_ARRAY | KIND_MARKER_LIST, true},
                 {VALUE_INT64 | KIND_MARKER_MAP, false}};
    for (const auto& c : cases)
    {
        // The payload and flags stay zero, so the answer can come from the kind word alone. A
        // marker bit neither grants nor removes ownership: a marked string may own, a marked int64
        // may not.
        RValue v{};
        v.kind = c.kind;
        EXPECT_EQ(RValue_CanOwn(&v), c.canOwn) << "kind word 0x" << std::hex << c.kind;
    }
}

// Follows one record through its counts: 1 when made, 2 after the assignment to b, still 2 after b
// is assigned to itself, 1 once a is freed. The text has to stay readable through b at that point.
TEST_F(RValueTest, StringsCountReferencesAndFreeTheTextWithTheLast)
{
    RValue a = String("score");
    ASSERT_EQ(a.kind, VALUE_STRING);
    EXPECT_EQ(a.flags, 0u);
    EXPECT_STREQ(RValueStringPtr(&a), "score");
    EXPECT_EQ(a.pRefString->m_length, 5);
    EXPECT_TRUE(MemoryManager::IsManaged(a.pRefString->m_pText));

    RValue b = Undefined();
    RValueAssign(&b, &a);
    EXPECT_EQ(b.pRefString, a.pRefString);
    EXPECT_EQ(a.pRefString->m_refCount, 2);
    RValueAssign(&b, &b);
    EXPECT_EQ(a.pRefString->m_refCount, 2) << "self-assignment changes nothing";

    RValue_Free(&a);
    EXPECT_EQ(b.pRefString->m_refCount, 1);
    EXPECT_STREQ(RValueStringPtr(&b), "score");
    RValue_Free(&b);

    // A null text still makes a string value with a record of its own; only the text pointer
    // inside is null and the length is 0. That record needs freeing like any other.
    RValue null = String(nullptr);
    EXPECT_EQ(null.kind, VALUE_STRING);
    ASSERT_NE(null.pRefString, nullptr);
    EXPECT_EQ(null.pRefString->m_pText, nullptr);
    EXPECT_EQ(null.pRefString->m_length, 0);
    RValue_Free(&null);
    RefStringReleaseVM(nullptr);
}

// The source here belongs to the value being set. A setter that released the old record before
// taking the new text or reference would read freed memory. The final count of 1 shows that
// setting a value from its own record adds no lasting reference.
TEST_F(RValueTest, SettingAStringFromItsOwnTextIsSafe)
{
    RValue v = String("again");
    ZVSetString(&v, RValueStringPtr(&v));
    EXPECT_STREQ(RValueStringPtr(&v), "again");
    ZVSetStringFromRecord(&v, v.pRefString);
    EXPECT_STREQ(RValueStringPtr(&v), "again");
    EXPECT_EQ(v.pRefString->m_refCount, 1);
    RValue_Free(&v);
}

// Shared texts are made once and kept for the process (so outside the fixture that counts leaks): every value set
// to one holds the same record, the values' releases never free it, and setting a value from its own text copies
// the text before the value lets go of it.
TEST(RValueShared, EveryValueSetToASharedTextHoldsItsOneRecord)
{
    RValue a = Undefined();
    RValue b = String("walk_001");
    ZVSetSharedString(&a, "walk_001");
    ZVSetSharedString(&b, RValueStringPtr(&b));
    ASSERT_EQ(a.Kind(), VALUE_STRING);
    EXPECT_EQ(a.pRefString, b.pRefString);
    RefString* const record = a.pRefString;
    // Taken while both a and b hold the record, so the next call is measured against a settled
    // count.
    const int32_t held = record->m_refCount;
    ZVSetSharedString(&a, "walk_001");
    EXPECT_EQ(record->m_refCount, held) << "set again to its own record: no count changes";
    RValue_Free(&a);
    RValue_Free(&b);
    EXPECT_STREQ(record->m_pText, "walk_001") << "the process's own reference keeps it";
    // Null gives a readable empty text here, unlike a string made from null above, whose record
    // keeps a null text pointer.
    ZVSetSharedString(&a, nullptr);
    EXPECT_STREQ(RValueStringPtr(&a), "");
    ZVSetSharedString(&a, "walk_001");
    EXPECT_EQ(a.pRefString, record);
    RValue_Free(&a);
}

// Two ways to get null: a value of another kind, and a string value whose record pointer is null.
// The second must be tested before the record is followed.
TEST_F(RValueTest, StringPointerOnlyForStringValues)
{
    RValue r = Real(1);
    EXPECT_EQ(RValueStringPtr(&r), nullptr);
    RValue s{};
    s.kind = VALUE_STRING;
    s.pRefString = nullptr;
    EXPECT_EQ(RValueStringPtr(&s), nullptr);
}

// Joining with one null side returns a fresh copy, never the argument itself, so each non-null
// result is the caller's to give back with ZVFree. Two nulls give null and allocate nothing.
TEST_F(RValueTest, TextHelpers)
{
    EXPECT_EQ(ZVStrCat(nullptr, nullptr), nullptr);
    char* b = ZVStrCat(nullptr, "text");
    EXPECT_STREQ(b, "text");
    char* a = ZVStrCat("text", nullptr);
    EXPECT_STREQ(a, "text");
    EXPECT_NE(a, b);
    char* ab = ZVStrCat("ab", "cd");
    EXPECT_STREQ(ab, "abcd");
    EXPECT_TRUE(MemoryManager::IsManaged(ab));
    ZVFree(a);
    ZVFree(b);
    ZVFree(ab);
    EXPECT_EQ(ZVStrDup(nullptr), nullptr);
    // Starts at -1 so that the 0 expected below proves the call writes the length even when there
    // is no text to copy.
    int32_t length = -1;
    EXPECT_EQ(ZVStrDupLen(nullptr, &length), nullptr);
    EXPECT_EQ(length, 0);
    char* d = ZVStrDupLen("seven!!", &length);
    EXPECT_EQ(length, 7);
    ZVFree(d);
    // The count stops at the terminator or at the limit, whichever comes first: 3 for the text
    // with a zero inside, 4 for the six letters cut at 4.
    EXPECT_EQ(StrNLen("abc\0def", 7), 3);
    EXPECT_EQ(StrNLen("abcdef", 4), 4);
}

// An index is row times 32000 plus column. So 31999 is the last column of row 0, 32000 is row 1
// column 0, and 64003 is row 2 column 3, which needs three rows and a last row of four elements.
TEST_F(RValueTest, OneIndexAddressesRowAndColumnThroughTheStride)
{
    const struct
    {
        int32_t index;
        int32_t rows;
        int32_t rowLength;
    } cases[] = {{5, 1, 6}, {31999, 1, 32000}, {32000, 2, 1}, {2 * 32000 + 3, 3, 4}};
    for (const auto& c : cases)
    {
        RValue a = Undefined();
        Store(&a, c.index, 42);
        ASSERT_EQ(a.kind, VALUE_ARRAY);
        EXPECT_EQ(a.flags, 0u);
        EXPECT_EQ(a.pRefArray->rowCount, c.rows) << "index " << c.index;
        // Only the row written to is measured: rows are sized one by one, and the rows before it
        // may stay empty.
        EXPECT_EQ(a.pRefArray->pRows[c.rows - 1].length, c.rowLength) << "index " << c.index;
        EXPECT_EQ(a.pRefArray->pOwner, &a);
        EXPECT_EQ(RValueArrayRead(&a, c.index)->val, 42);
        RValue_Free(&a);
    }
}

// A write at index 5 makes six elements, and the five that were never written must read as the
// number 0, not as undefined.
TEST_F(RValueTest, GapsCreatedByGrowthReadAsRealZero)
{
    RValue a = Undefined();
    Store(&a, 5, 9);
    for (int32_t i = 0; i < 5; ++i)
    {
        const RValue* e = RValueArrayRead(&a, i);
        EXPECT_EQ(e->kind, VALUE_REAL);
        EXPECT_EQ(e->val, 0.0);
    }
    RValue_Free(&a);
}

// The kind alone would look right even if the string were lost; the memory comparison in TearDown
// is what proves its release.
TEST_F(RValueTest, WritingAnArrayIntoAStringValueReleasesTheString)
{
    RValue v = String("gone");
    Store(&v, 0, 1);
    EXPECT_EQ(v.kind, VALUE_ARRAY);
    RValue_Free(&v);
}

// Assignment shares the array and leaves its owner alone. The owner then writes in place although
// the count is 2, so the other holder sees the change; a holder that is not the owner gets its own
// copy at its first write, and from then on the two are separate.
TEST_F(RValueTest, OwnerWritesInPlaceAndOtherHoldersCopyFirst)
{
    RValue a = Undefined();
    Store(&a, 0, 1);
    Store(&a, 1, 2);
    RValue b = Undefined();
    RValueAssign(&b, &a);
    RefArray* shared = a.pRefArray;
    EXPECT_EQ(b.pRefArray, shared);
    EXPECT_EQ(shared->refCount, 2);
    EXPECT_EQ(shared->pOwner, &a) << "an array that has an owner keeps it";

    Store(&a, 0, 10); // the owner writes in place
    EXPECT_EQ(a.pRefArray, shared);
    EXPECT_EQ(RValueArrayRead(&b, 0)->val, 10) << "b sees the owner's write";

    Store(&b, 1, 20); // a holder that is not the owner copies first
    EXPECT_NE(b.pRefArray, shared);
    EXPECT_EQ(b.pRefArray->pOwner, &b);
    EXPECT_EQ(b.pRefArray->refCount, 1);
    EXPECT_EQ(shared->refCount, 1) << "the shared record now counts only a";
    EXPECT_EQ(RValueArrayRead(&a, 1)->val, 2) << "a does not see b's write";
    EXPECT_EQ(RValueArrayRead(&b, 0)->val, 10);
    EXPECT_EQ(RValueArrayRead(&b, 1)->val, 20);

    // After the split a write through a no longer reaches b, which keeps the 10 it copied.
    Store(&a, 0, 30);
    EXPECT_EQ(RValueArrayRead(&b, 0)->val, 10);
    RValue_Free(&a);
    RValue_Free(&b);
}

// Not being the owner is no reason to copy when nobody else holds the array. With a count of 1 the
// write goes into the same record, and b ends up as its owner.
TEST_F(RValueTest, AHolderWithTheOnlyReferenceWritesInPlace)
{
    RValue a = Undefined();
    Store(&a, 0, 1);
    RValue b = Undefined();
    RValueAssign(&b, &a);
    RefArray* record = a.pRefArray;
    RValue_Free(&a); // the owner lets go: the array has no owner and one reference
    EXPECT_EQ(record->pOwner, nullptr);
    EXPECT_EQ(record->refCount, 1);
    Store(&b, 0, 5);
    EXPECT_EQ(b.pRefArray, record);
    EXPECT_EQ(RValueArrayRead(&b, 0)->val, 5);
    EXPECT_EQ(record->pOwner, &b) << "reading an ownerless array makes the reader its owner";
    RValue_Free(&b);
}

// Copying an array copies its elements as values, so each nested record gains a reference. The
// text goes from 1 to 2 when stored in a, and to 3 when b's write splits the array; freeing a and
// b brings it back to 1.
TEST_F(RValueTest, CopyOnWriteCountsReferencesOfNestedValues)
{
    RValue a = Undefined();
    RValue text = String("inner");
    RValue inner = Undefined();
    Store(&inner, 0, 7);
    // The element setter does not turn an undefined value into an array, so this store does
    // nothing and the text's count stays 1. The Store below makes the array first.
    RefArray_SetElement(&a, &text, 0);
    ASSERT_EQ(a.kind, VALUE_UNDEFINED) << "a store needs an array that the caller made";
    Store(&a, 0, 0);
    RefArray_SetElement(&a, &text, 0);
    RefArray_SetElement(&a, &inner, 1);
    EXPECT_EQ(text.pRefString->m_refCount, 2);
    EXPECT_EQ(inner.pRefArray->refCount, 2);

    RValue b = Undefined();
    RValueAssign(&b, &a);
    Store(&b, 2, 0); // copies: both elements gain a reference
    EXPECT_EQ(text.pRefString->m_refCount, 3);
    EXPECT_EQ(inner.pRefArray->refCount, 3);
    RValue_Free(&a);
    RValue_Free(&b);
    EXPECT_EQ(text.pRefString->m_refCount, 1);
    EXPECT_EQ(inner.pRefArray->refCount, 1);
    RValue_Free(&text);
    RValue_Free(&inner);
}

// Freeing the holder leaves the nested array with one reference, from b, and no owner. Storing b
// into a then makes the element itself the owner, which is why the expectation compares with the
// element's address and not with b's.
TEST_F(RValueTest, StoreTakesOwnershipOfAnOwnerlessArray)
{
    RValue a = Undefined();
    Store(&a, 0, 0);
    RValue holder = Undefined();
    Store(&holder, 0, 3);
    RValue b = Undefined();
    RValueAssign(&b, &holder);
    RefArray* nested = holder.pRefArray;
    RValue_Free(&holder); // nested now has no owner
    RefArray_SetElement(&a, &b, 4);
    EXPECT_EQ(nested->pOwner, RValueArrayRead(&a, 4));
    RValue_Free(&b);
    RValue_Free(&a);
}

// The source pointer points into the row that has to grow to 5001 elements. The setter must keep
// hold of the value before the growth, since the pointer may dangle afterwards. The count of 2
// stands for elements 0 and 5000.
TEST_F(RValueTest, StoringAnElementOfTheSameArrayWhileItGrowsIsSafe)
{
    RValue a = Undefined();
    Store(&a, 0, 0);
    RValue* first = RValueArrayElementForWrite(&a, 0);
    ZVSetString(first, "moved");
    RefArray_SetElement(&a, first, 5000); // the row's block moves while the value is read
    EXPECT_STREQ(RValueStringPtr(RValueArrayRead(&a, 5000)), "moved");
    EXPECT_EQ(RValueArrayRead(&a, 0)->pRefString->m_refCount, 2);
    RValue_Free(&a);
}

// Releasing the destination first would free the array and the source element with it. The count
// of 1 shows that the array's own reference went when the array did, leaving only the one a holds.
TEST_F(RValueTest, AssigningAnElementOverItsOwnArrayIsSafe)
{
    RValue a = Undefined();
    Store(&a, 0, 0);
    ZVSetString(RValueArrayElementForWrite(&a, 0), "kept");
    RValueAssign(&a, RValueArrayRead(&a, 0)); // a = a[0]: the array dies while its element is copied
    EXPECT_STREQ(RValueStringPtr(&a), "kept");
    EXPECT_EQ(a.pRefString->m_refCount, 1);
    RValue_Free(&a);
}

// A nested array is owned by the element that holds it; when the outer row grows and its block moves, the
// element at its new place is still the owner: it writes in place, seen by every other holder, and a value
// that later takes the old place's address owns nothing.
TEST_F(RValueTest, AnElementKeepsOwningItsArrayWhenItsRowMoves)
{
    // A row can grow through the setter or through the lookup for writing, and both have to move
    // the ownership along.
    for (const bool bySetElement : {false, true})
    {
        RValue a = Undefined();
        Store(RValueArrayElementForWrite(&a, 0), 0, 1); // a[0][0] = 1: a[0] owns the inner array
        RValue b = Undefined();
        RValueAssign(&b, RValueArrayRead(&a, 0));
        RefArray* inner = b.pRefArray;
        ASSERT_EQ(inner->refCount, 2);
        if (bySetElement)
        {
            RValue one = Real(1);
            RefArray_SetElement(&a, &one, 5000);
        }
        else
            Store(&a, 5000, 1); // a[5000] = 1: row 0 is reallocated
        EXPECT_EQ(inner->pOwner, RValueArrayRead(&a, 0)) << "set element " << bySetElement;
        // The inner array has two holders here. If its owner were still the element's old address,
        // this write would take the copying path and b would go on reading 1.
        Store(RValueArrayElementForWrite(&a, 0), 0, 2); // a[0][0] = 2 through the owner
        EXPECT_EQ(RValueArrayRead(&a, 0)->pRefArray, inner) << "set element " << bySetElement;
        EXPECT_EQ(RValueArrayRead(&b, 0)->val, 2) << "b sees the owner's write";
        RValue_Free(&a);
        RValue_Free(&b);
    }
}

// Values shifted within one block by one place, up or down: two neighbours hold the same array and one owns
// it; the owner's new place owns it afterwards, whichever way the walk over the overlapping ranges goes.
TEST_F(RValueTest, MovedOwnersFollowTheirValuesWithinOneBlock)
{
    // Moving up takes places 0 and 1 to 1 and 2, with the owner at 0; moving down takes 2 and 3 to
    // 1 and 2, with the owner at 3. In both cases the owner lands on the place its neighbour has
    // just left, so an address there can mean either the old or the new value.
    for (const bool up : {true, false})
    {
        RValue block[4];
        for (RValue& v : block)
            v = Undefined();
        RValue shared = Fixture::UnownedArray(1);
        const int32_t first = up ? 0 : 2;
        const int32_t owner = up ? first : first + 1;
        // The order of these two assignments matters: the array has no owner yet, and the first
        // value to receive it becomes the owner.
        RValueAssign(&block[owner], &shared);
        RValueAssign(&block[owner == first ? first + 1 : first], &shared);
        ASSERT_EQ(shared.pRefArray->pOwner, &block[owner]);
        RValue* from = &block[first];
        RValue* to = up ? from + 1 : from - 1;
        // The raw move changes no counts and leaves the record pointing at the owner's old
        // address. The owners are corrected only afterwards, from the old and new start of the
        // range.
        std::memmove(static_cast<void*>(to), from, 2 * sizeof(RValue));
        RValue_MoveOwners(from, to, 2);
        EXPECT_EQ(shared.pRefArray->pOwner, &to[owner - first]) << (up ? "moved up" : "moved down");
        // The place left behind, 0 after moving up and 3 after moving down, still holds the bits
        // of a value that now lives elsewhere. It is blanked so that the loop below does not
        // release the same reference twice.
        RValue_SetUndefined(&block[up ? first : first + 1]);
        for (RValue& v : block)
            RValue_Free(&v);
        RValue_Free(&shared);
    }
}

// A negative index is split with division towards zero: -5 is row 0 column -5, -32000 is row -1
// column 0, and -32001 is row -1 column -1. The element count reported is that of the row asked
// for, 0 for the empty row 0, and -1 when there is no such row.
TEST_F(RValueTest, FailedStoresRecordTheIndexError)
{
    RValue a = Undefined();
    Store(&a, 32000 + 4, 1); // rows 0 (empty) and 1 (five elements)
    RValue one = Real(1);
    const struct
    {
        int32_t index;
        ArrayIndexError expected;
    } cases[] = {
        {-1, {true, 0, -1, 2, 0}},
        {-5, {true, 0, -5, 2, 0}},
        {-32000, {true, -1, 0, 2, -1}},
        {-32001, {true, -1, -1, 2, -1}},
    };
    for (const auto& c : cases)
    {
        g_ArrayIndexError = {};
        RefArray_SetElement(&a, &one, c.index);
        EXPECT_TRUE(g_ArrayIndexError.set) << "index " << c.index;
        EXPECT_EQ(g_ArrayIndexError.row, c.expected.row) << "index " << c.index;
        EXPECT_EQ(g_ArrayIndexError.column, c.expected.column) << "index " << c.index;
        EXPECT_EQ(g_ArrayIndexError.rowCount, c.expected.rowCount) << "index " << c.index;
        EXPECT_EQ(g_ArrayIndexError.elementCount, c.expected.elementCount) << "index " << c.index;
    }
    EXPECT_EQ(RValueArrayElementForWrite(&a, -1), nullptr);
    EXPECT_EQ(RValueArrayElementForWrite(&a, -32000), nullptr);
    RValue_Free(&a);

    // A negative column names no element of row 0, and so adds no row to an array that has none.
    RValue empty = Undefined();
    // Used for its side effect: the lookup fails, yet it has already turned the undefined value
    // into an array without rows.
    RValueArrayElementForWrite(&empty, -32000);
    ASSERT_EQ(empty.Kind(), VALUE_ARRAY);
    g_ArrayIndexError = {};
    RefArray_SetElement(&empty, &one, -1);
    EXPECT_EQ(g_ArrayIndexError.rowCount, 0);
    EXPECT_EQ(RValueArrayElementForWrite(&empty, -5), nullptr);
    EXPECT_EQ(empty.pRefArray->rowCount, 0);
    RValue_Free(&empty);
}

// The flag, not the kind, says whether a ptr owns its object. The second release must find nothing
// left to own, or the object would be destroyed twice.
TEST_F(RValueTest, ReleasingAnOwningPtrDestroysItsObjectOnce)
{
    int deaths = 0;
    RValue owned{};
    owned.kind = VALUE_PTR;
    owned.flags = FLAG_OWNS_PTR;
    owned.pOwned = new CountedObject(&deaths);
    RValueRelease(&owned);
    EXPECT_EQ(deaths, 1);
    RValueRelease(&owned);
    EXPECT_EQ(deaths, 1);

    // This object lives on the stack, so a release that destroyed it would be an error in itself.
    // It adds its own death to the counter only when the test ends, after the last expectation.
    CountedObject kept(&deaths);
    RValue borrowed{};
    borrowed.kind = VALUE_PTR;
    borrowed.flags = 0;
    borrowed.pOwned = &kept;
    RValueRelease(&borrowed);
    EXPECT_EQ(deaths, 1) << "a ptr without flag bit 3 owns nothing";
}

// Covers three ways to copy a value: assignment, storing as an element, and the copy made when a
// shared array is written. Each must drop the owning flag while other flags stay, so freeing all
// the copies leaves the object alive until the owner is freed.
TEST_F(RValueTest, CopiesOfAnOwningPtrDoNotOwnIt)
{
    int deaths = 0;
    RValue owner{};
    owner.kind = VALUE_PTR;
    owner.flags = FLAG_OWNS_PTR | FLAG_WRITABLE;
    owner.pOwned = new CountedObject(&deaths);
    RValue copy = Undefined();
    RValueAssign(&copy, &owner);
    EXPECT_EQ(copy.ptr, owner.ptr);
    EXPECT_EQ(copy.flags, FLAG_WRITABLE);
    RValue array = Undefined();
    Store(&array, 0, 0);
    RefArray_SetElement(&array, &owner, 1);
    RValue other = Undefined();
    RValueAssign(&other, &array);
    Store(&other, 0, 1); // copy-on-write copies the element too
    RValue_Free(&copy);
    RValue_Free(&array);
    RValue_Free(&other);
    EXPECT_EQ(deaths, 0);
    RValue_Free(&owner);
    EXPECT_EQ(deaths, 1);
}

// The payload is compared as a 64-bit integer, so all its bits count whatever the kind. The ptr
// and object payloads are mere numbers that must be copied without being followed.
TEST_F(RValueTest, AssignmentCopiesKindFlagsAndPayload)
{
    const struct
    {
        uint32_t kind;
        uint32_t flags;
        int64_t payload;
    } cases[] = {{VALUE_REAL, 7, 0x4014000000000000},
                 {VALUE_INT64, 0, -5},
                 {VALUE_BOOL, 1, 0x3FF0000000000000},
                 {VALUE_INT32, 0, 1234},
                 {VALUE_PTR, 0, 0x123456789A},
                 {VALUE_OBJECT, 4, 0x7F0012345678},
                 {VALUE_KIND14, 0, 99},
                 {VALUE_REAL | KIND_MARKER_MAP, 0, 0}};
    for (const auto& c : cases)
    {
        RValue source{};
        source.kind = c.kind;
        source.flags = c.flags;
        source.v64 = c.payload;
        // Starting from a string makes the assignment release something; without that release
        // TearDown would report a leak.
        RValue destination = String("released");
        RValueAssign(&destination, &source);
        EXPECT_EQ(destination.kind, c.kind);
        EXPECT_EQ(destination.flags, c.flags);
        EXPECT_EQ(destination.v64, c.payload) << "kind 0x" << std::hex << c.kind;
    }
}

// A missing source is answered with null, not with a new empty array.
TEST_F(RValueTest, ArrayCopyOfNullIsNull)
{
    EXPECT_EQ(RefArray_Copy(nullptr, nullptr), nullptr);
}

using RValueDeathTest = RValueTest;

// Each read ends the process, so it runs in a child and the values here remain to be freed. The
// rows are checked before the columns: 96000 asks for row 3 of 2, 32007 for column 7 of the five
// in row 1, and index 0 for the first element of a row that exists but is empty.
TEST_F(RValueDeathTest, ElementReadsReportTheThreeIndexErrors)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    RValue a = Undefined();
    Store(&a, 32000 + 4, 1); // two rows; row 1 has five elements
    RValue r = Real(3);
    EXPECT_EXIT(RValueArrayRead(&r, 0), ::testing::ExitedWithCode(1), "trying to index variable that is not an array");
    EXPECT_EXIT(RValueArrayRead(&a, 3 * 32000), ::testing::ExitedWithCode(1),
                "first index out of bounds request 3 maximum size is 2");
    EXPECT_EXIT(RValueArrayRead(&a, 32000 + 7), ::testing::ExitedWithCode(1),
                "second index out of bounds request 1,7 maximum size is 5");
    EXPECT_EXIT(RValueArrayRead(&a, 0), ::testing::ExitedWithCode(1),
                "second index out of bounds request 0,0 maximum size is 0");
    RValue_Free(&a);
}

TEST_F(RValueTest, AnIndexErrorThatReturnsGivesASharedRealZero)
{
    RValue a = Undefined();
    Store(&a, 4, 1);
    RValue text = String("not an array");
    // During a watch evaluation an index error returns to the caller instead of ending the
    // process, and leaves a mark in g_WatchError.
    g_WatchEvaluation = true;
    g_WatchError = false;
    // One index for each way to miss: a negative column, the column just past the five elements,
    // the row just past the only one, and a row far beyond.
    const int32_t indices[] = {-1, 5, 32000, 3 * 32000};
    for (int32_t index : indices)
    {
        RValue* element = RValueArrayRead(&a, index);
        ASSERT_NE(element, nullptr) << "index " << index;
        EXPECT_EQ(element->kind, VALUE_REAL);
        EXPECT_EQ(element->val, 0.0);
        element->val = 9; // a caller that writes into it does not change the next answer
    }
    const RValue* fromString = RValueArrayRead(&text, 0);
    ASSERT_NE(fromString, nullptr);
    EXPECT_EQ(fromString->kind, VALUE_REAL);
    EXPECT_EQ(fromString->val, 0.0);
    EXPECT_TRUE(g_WatchError);
    // Both are globals, so they are put back; a later test that expects an index error to end the
    // process depends on it.
    g_WatchEvaluation = false;
    g_WatchError = false;
    EXPECT_EQ(a.pRefArray->pRows[0].length, 5) << "a failed read does not grow the array";
    RValue_Free(&a);
    RValue_Free(&text);
}

/*
 * Exercises script objects from creation to release: their slots and named properties, the pool
 * that reuses them, the global table that numbers them, the collector's mark, and the depth lists
 * and id map of instances. Taking an object from the pool also enters it in g_ZVObjectTable;
 * releasing it takes it out again and clears a plain object for reuse. The mark tests depend on
 * that entry: they raise g_ZVObjectMarkStamp, size a byte array by the table's capacity, mark from
 * a root and look up the byte at an object's m_TableIndex. Pool, table and stamp are global, so
 * the tests compare with counts read beforehand or empty the pool first, and give back what they
 * took.
 */
#include "Files/Base/ObjectBase.h"
#include "Files/Base/RValue_Convert.h"
#include "Platform/Assert.h"
#include "Platform/MemoryManager.h"
#include "tests/Code/VariableTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Several tests compare ZVObjectPool_Count() with plain numbers such as 0 and 1, which holds only
// when the pool starts out empty.
class ObjectBaseTest : public VariableWorld
{
protected:
    void SetUp() override
    {
        // The base set-up goes first, so that anything it might leave in the pool is emptied as
        // well.
        VariableWorld::SetUp();
        // Objects left in the pool by earlier tests would be reused; start from an empty pool.
        ZVObjectPool_Free();
    }
};

// An accessor record that tells when it is deleted.
class TrackedAccessor : public ZVObjectBase
{
public:
    // The flag is borrowed and must outlive the object, since the destructor writes through it.
    explicit TrackedAccessor(bool* deleted) : ZVObjectBase(2, VALUE_UNDEFINED), m_pDeleted(deleted)
    {
        // An object of this kind is expected to be deleted by ZVObjectPool_Release, where a plain
        // object would be kept for reuse.
        m_ObjectKind = OBJECT_KIND_ACCESSOR;
    }
    ~TrackedAccessor() override { *m_pDeleted = true; }
    bool* m_pDeleted;
};

// Makes a value that owns a new tracked object: with FLAG_OWNS_PTR set, releasing the value
// deletes the object and sets the flag. A plain assignment copies the ownership bit too, so the
// result must end up in one place only.
RValue OwnedPointer(bool* deleted)
{
    RValue value{};
    value.pOwned = new TrackedObject(deleted);
    value.flags = FLAG_OWNS_PTR;
    value.kind = VALUE_PTR;
    return value;
}

// The object is made with new rather than taken from the pool, so it is in no table (index -1) and
// delete is the right way to end it.
TEST_F(ObjectBaseTest, ConstructionFillsSlotsWithTheKindAndDestructionReleasesThem)
{
    auto* object = new ZVObjectBase(3, VALUE_UNSET);
    EXPECT_EQ(object->m_SlotCount, 3);
    EXPECT_EQ(object->m_TableIndex, -1);
    EXPECT_EQ(object->m_pVariables->m_Count, 0);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(object->m_pSlots[i].kind, VALUE_UNSET);

    RValue text = String("kept elsewhere");
    RValueAssign(&object->m_pSlots[0], &text);
    bool deleted = false;
    // A plain assignment hands the ownership to the slot; RValueAssign would leave a copy there
    // that owns nothing. The slot was still unset, so nothing is lost by overwriting it.
    object->m_pSlots[1] = OwnedPointer(&deleted);
    // One reference is the local's and one the slot's; deleting the object must give back just the
    // slot's, which leaves 1.
    EXPECT_EQ(text.pRefString->m_refCount, 2);
    delete object;
    EXPECT_EQ(text.pRefString->m_refCount, 1);
    EXPECT_TRUE(deleted) << "an owned pointer in a slot goes with the object";
    Drop(&text);

    // With no slots there is no array at all, so code that walks the slots must go by m_SlotCount
    // and not expect a pointer.
    ZVObjectBase empty(0, VALUE_REAL);
    EXPECT_EQ(empty.m_pSlots, nullptr);
    EXPECT_EQ(empty.m_SlotCount, 0);
}

// A slot may hold a pointer that its object owns (a script property stored under a variable's name); a read
// by id hands on a copy that owns nothing, whatever the result held before.
TEST_F(ObjectBaseTest, ReadingAnOwnedPointerBySlotLeavesTheOwnershipInTheSlot)
{
    // A user variable's slot is its id less VARIABLE_USER_BASE, which is how the test reaches the
    // same cell that the read by id uses.
    const int32_t id = UserVariable_FindOrAdd("handle");
    for (const uint32_t previous : {uint32_t(VALUE_REAL), uint32_t(VALUE_UNDEFINED)})
    {
        auto* object = new ZVObjectBase(kSlots, VALUE_UNSET);
        bool deleted = false;
        object->m_pSlots[id - VARIABLE_USER_BASE] = OwnedPointer(&deleted);
        RValue result = OfKind(previous);
        ASSERT_TRUE(Variable_GetValue(object, id, ARRAY_INDEX_NONE, &result));
        EXPECT_EQ(result.Kind(), VALUE_PTR);
        EXPECT_EQ(result.flags & FLAG_OWNS_PTR, 0u) << "read over kind " << previous;
        // Had the copy kept FLAG_OWNS_PTR, this would delete the tracked object and the later
        // delete of its holder would free it a second time.
        RValueRelease(&result);
        EXPECT_FALSE(deleted) << "releasing the copy destroyed the slot's object";
        delete object;
        EXPECT_TRUE(deleted);
    }
}

// Fills a slot, the property map and m_pAux, so that leftovers in any of them would show after the
// release.
TEST_F(ObjectBaseTest, ReleasedPlainObjectIsClearedAndTakenNext)
{
    ZVObjectBase* object = ZVObjectPool_Take(2, VALUE_REAL);
    EXPECT_GE(object->m_TableIndex, 0);
    object->m_pSlots[0] = Real(4.0);
    object->AddRealProperty("extra", 1.0, 0);
    object->m_pAux = object;
    // Read while the object is still registered, so the release must bring the count down by
    // exactly one.
    int32_t count = g_ZVObjectTable.m_Count;

    ZVObjectPool_Release(object);
    // The object can still be read here because a pooled object stays allocated; only its table
    // entry is gone.
    EXPECT_EQ(object->m_TableIndex, -1);
    EXPECT_EQ(g_ZVObjectTable.m_Count, count - 1);
    EXPECT_EQ(ZVObjectPool_Count(), 1);
    for (int32_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(object->m_pSlots[i].kind, VALUE_UNDEFINED);
        EXPECT_EQ(object->m_pSlots[i].v64, 0);
        EXPECT_EQ(object->m_pSlots[i].flags, 0u);
    }
    EXPECT_EQ(object->m_pVariables->m_Count, 0);
    EXPECT_EQ(object->m_pAux, nullptr);

    // The pooled object had 2 slots and 1 is asked for: the same object comes back with its slot
    // count set to the new request.
    EXPECT_EQ(ZVObjectPool_Take(1, VALUE_UNSET), object) << "the pool hands out its head first";
    EXPECT_EQ(object->m_SlotCount, 1);
    ZVObjectPool_Release(object);
}

// A global, because the assert handler is a plain function that can carry no state of its own.
int s_AssertCount = 0;
// Returns to the caller, so the release under test runs on past the failed assert and its effect
// on the pool can be checked.
void CountAssert(const char*, const char*, int, const char*)
{
    ++s_AssertCount;
}

// A second release of an object that is already in the pool would put it there twice: two later takes would both
// be handed the one object.
TEST_F(ObjectBaseTest, AnObjectReleasedTwiceIsRefusedAndHandedOutOnce)
{
    // Tried with the object alone in the pool and with others behind it. For 2, three objects are
    // taken and released and one is taken again, which leaves two in the pool; releasing that one
    // makes pooled 3.
    for (int32_t othersPooled : {0, 2})
    {
        std::vector<ZVObjectBase*> others;
        for (int32_t i = 0; i <= othersPooled; ++i)
            others.push_back(ZVObjectPool_Take(1, VALUE_UNSET));
        for (ZVObjectBase* other : others)
            ZVObjectPool_Release(other);
        ZVObjectBase* object = ZVObjectPool_Take(1, VALUE_UNSET);
        ZVObjectPool_Release(object);
        const int32_t pooled = ZVObjectPool_Count();
        s_AssertCount = 0;
        // The counting handler is in place for the second release only, so a failed assert
        // anywhere else still reaches the usual one.
        AssertHandler previous = Assert_SetHandler(CountAssert);
        ZVObjectPool_Release(object);
        Assert_SetHandler(previous);
        EXPECT_EQ(s_AssertCount, 1) << "the second release breaks an invariant";
        EXPECT_EQ(ZVObjectPool_Count(), pooled);

        // Takes one object more than the pool holds (4 when pooled is 3), so an object linked in
        // twice would have to turn up twice.
        std::vector<ZVObjectBase*> taken;
        for (int32_t i = 0; i <= pooled; ++i)
            taken.push_back(ZVObjectPool_Take(1, VALUE_UNSET));
        EXPECT_EQ(std::count(taken.begin(), taken.end(), object), 1) << othersPooled << " others pooled";
        for (ZVObjectBase* each : taken)
            ZVObjectPool_Release(each);
        // The next round counts on an empty pool again.
        ZVObjectPool_Free();
        EXPECT_EQ(ZVObjectPool_Count(), 0);
    }
}

// Release leaves slots undefined, so a reused object must have its old slots refilled with the
// kind asked for, as well as any slots added by growing.
TEST_F(ObjectBaseTest, TakingMoreSlotsThanPooledGrowsTheArray)
{
    struct Case
    {
        uint32_t kind;
        uint32_t expected;
    } cases[] = {{VALUE_UNSET, VALUE_UNSET}, {VALUE_REAL, VALUE_REAL}, {VALUE_UNDEFINED, VALUE_UNDEFINED}};
    for (const Case& c : cases)
    {
        // Puts an object in the pool for the next take to reuse.
        ZVObjectPool_Release(ZVObjectPool_Take(2, VALUE_REAL));
        ZVObjectBase* object = ZVObjectPool_Take(6, c.kind);
        EXPECT_EQ(object->m_SlotCount, 6);
        EXPECT_GE(object->m_SlotCapacity, 6);
        for (int32_t i = 0; i < 6; ++i)
        {
            EXPECT_EQ(object->m_pSlots[i].kind, c.expected) << "slot " << i;
            EXPECT_EQ(object->m_pSlots[i].v64, 0);
        }
        ZVObjectPool_Release(object);
    }
}

// The pool hands out its head first: a large object's slot array, pooled, would otherwise be cleared and
// released whole by each small object that passes through the pool after it (a script call's locals).
TEST_F(ObjectBaseTest, SmallObjectTakenAfterALargeOneDoesNotKeepItsSlotArray)
{
    for (int32_t small : {0, 4, 200})
    {
        // Leaves an object with 100000 slots at the head of the pool, where the next take finds
        // it.
        ZVObjectPool_Release(ZVObjectPool_Take(100000, VALUE_REAL));
        ZVObjectBase* object = ZVObjectPool_Take(small, VALUE_UNSET);
        EXPECT_EQ(object->m_SlotCount, small);
        // A bound rather than an exact size: even a request for 200 slots must not hold on to the
        // array of 100000.
        EXPECT_LT(object->m_SlotCapacity, 1000) << small << " slots asked";
        for (int32_t i = 0; i < small; ++i)
            EXPECT_EQ(object->m_pSlots[i].kind, VALUE_UNSET);
        ZVObjectPool_Release(object);
        ZVObjectPool_Free();
    }
    // Sizes that differ a little keep reusing the array.
    ZVObjectPool_Release(ZVObjectPool_Take(40, VALUE_REAL));
    // An array of 40 is close enough to a request for 30 to be kept, so the capacity stays 40.
    ZVObjectBase* object = ZVObjectPool_Take(30, VALUE_REAL);
    EXPECT_EQ(object->m_SlotCapacity, 40);
    ZVObjectPool_Release(object);
}

TEST_F(ObjectBaseTest, AccessorsAndInstancesAreDeletedNotPooled)
{
    bool deleted = false;
    auto* accessor = new TrackedAccessor(&deleted);
    // Construction alone does not register an object of this type, so the test does it and the
    // release has an entry to remove.
    ZVObjectTable_Add(accessor);
    // The accessor is gone after this call; only the flag outside it may still be read.
    ZVObjectPool_Release(accessor);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(ZVObjectPool_Count(), 0);

    int32_t count = g_ZVObjectTable.m_Count;
    // There is no ZVObjectTable_Add here, unlike for the accessor: the constructor has already
    // made the entry, and adding it again would give the instance two.
    auto* instance = new CInstance(0.0f, 0.0f, 100001, 0, false);
    EXPECT_EQ(instance->m_ObjectKind, OBJECT_KIND_INSTANCE);
    EXPECT_EQ(g_ZVObjectTable.m_Count, count + 1) << "an instance registers itself";
    ZVObjectPool_Release(instance);
    EXPECT_EQ(g_ZVObjectTable.m_Count, count);
    EXPECT_EQ(ZVObjectPool_Count(), 0);
}

TEST_F(ObjectBaseTest, TableGrowsByHalfAndSearchesFromTheLastFreedEntry)
{
    std::vector<ZVObjectBase*> objects;
    // Fills the table to its last entry. The null test keeps the loop going when the table has no
    // storage yet, since a count and capacity of 0 would otherwise look full.
    while (g_ZVObjectTable.m_Count < g_ZVObjectTable.m_Capacity || g_ZVObjectTable.m_pItems == nullptr)
        objects.push_back(ZVObjectPool_Take(0, VALUE_UNSET));
    int32_t capacity = g_ZVObjectTable.m_Capacity;
    ASSERT_GE(capacity, ZVOBJECT_TABLE_INITIAL);

    // Free one entry in the middle: the next registration takes exactly that one.
    ZVObjectBase* middle = objects[objects.size() / 2];
    // Read before the release, which resets the index to -1.
    int32_t freed = middle->m_TableIndex;
    ZVObjectPool_Release(middle);
    // The table has a single hole at this point, so this take must land in it and leaves the table
    // full again.
    ZVObjectBase* again = ZVObjectPool_Take(0, VALUE_UNSET);
    EXPECT_EQ(again->m_TableIndex, freed);

    // No entry is free now, so this take has to grow the table. A full table of 1000, for example,
    // would become 1500 and the new object would get index 1000, the first of the added entries.
    ZVObjectBase* grown = ZVObjectPool_Take(0, VALUE_UNSET);
    EXPECT_EQ(g_ZVObjectTable.m_Capacity, capacity * 3 / 2);
    EXPECT_GT(grown->m_TableIndex, freed) << "the search goes on from the last entry it filled";
    EXPECT_EQ(g_ZVObjectTable.m_pItems[capacity], grown) << "the first free entry after a full table is the new part";

    // There is no release for again: the pool handed back the same object as middle, which the
    // loop below releases.
    ZVObjectPool_Release(grown);
    for (ZVObjectBase* object : objects)
        ZVObjectPool_Release(object);
    ZVObjectPool_Free();
}

// Sets one property over and over and checks what becomes of its former value; an owned pointer is
// the case where the setters differ.
TEST_F(ObjectBaseTest, PropertySettersReleaseWhatTheCellHeld)
{
    ZVObjectBase* object = ZVObjectPool_Take(0, VALUE_UNSET);
    bool deletedByRValue = false;
    bool deletedByReal = false;
    RValue* cell = object->FindOrAddProperty("handle");
    *cell = OwnedPointer(&deletedByRValue);
    // AddRValueProperty overwrites the cell without deleting this object, so the test keeps the
    // pointer and deletes the object itself.
    CInstanceBase* survivor = cell->pOwned;
    RValue seven = Real(7.0);
    // The last argument ends up as the cell's flags, so the 5 also replaces the ownership bit that
    // was there.
    object->AddRValueProperty("handle", &seven, 5);
    EXPECT_FALSE(deletedByRValue) << "AddRValueProperty leaves an owned pointer's object alive";
    EXPECT_EQ(object->FindOrAddProperty("handle")->val, 7.0);
    EXPECT_EQ(object->FindOrAddProperty("handle")->flags, 5u);
    delete survivor;

    *object->FindOrAddProperty("handle") = OwnedPointer(&deletedByReal);
    object->AddRealProperty("handle", 1.0, 0);
    EXPECT_TRUE(deletedByReal) << "the other setters release as destruction does";

    // Bool and int properties are read back through val as the reals 1.0 and -3.0.
    object->AddStringProperty("title", "Skarn", 1);
    object->AddBoolProperty("open", true, 0);
    object->AddIntProperty("count", -3, 0);
    object->AddNullProperty("nothing", 0);
    object->AddObjectProperty("self", object, 0);
    EXPECT_EQ(Text(*object->FindOrAddProperty("title")), "Skarn");
    EXPECT_EQ(object->FindOrAddProperty("open")->val, 1.0);
    EXPECT_EQ(object->FindOrAddProperty("count")->val, -3.0);
    EXPECT_EQ(object->FindOrAddProperty("nothing")->Kind(), VALUE_NULL);
    EXPECT_EQ(object->FindOrAddProperty("self")->pObj, object);
    ZVObjectPool_Release(object);
}

// The value a setter is given may lie inside what the cell holds: an element of the cell's array, the cell's own
// text, or a borrowed copy of the cell's value. It is still the value stored, with the counts of a plain store.
TEST_F(ObjectBaseTest, PropertySettersTakeAValueFromWhatTheCellHolds)
{
    ZVObjectBase* object = ZVObjectPool_Take(0, VALUE_UNSET);
    // Makes the property an array whose element 2 is the given value and returns that element's
    // address inside the array. The element is copied plainly, so it takes over the caller's
    // reference. The address is good only until the cell is next overwritten.
    const auto cellArrayElement = [object](const RValue& element)
    {
        RValue* cell = object->FindOrAddProperty("p");
        // Lets go of whatever the previous step stored, or its reference would be lost when the
        // new array is made.
        RValue_Free(cell);
        *RValueArrayElementForWrite(cell, 2) = element; // the cell's array holds the only reference
        return &cell->pRefArray->pRows[0].pData[2];
    };

    // The setter has to secure the new value before it frees the old one: releasing the cell first
    // would destroy the array, and the text in it, while the argument still points there.
    object->AddRValueProperty("p", cellArrayElement(String("inside")), 3);
    // The setters overwrite this property in place, so the same cell pointer serves for the rest
    // of the test.
    RValue* cell = object->FindOrAddProperty("p");
    EXPECT_EQ(Text(*cell), "inside");
    // The old array's reference went with it, which leaves the cell's as the only one; 2 would be
    // a leak and 0 a text freed too early.
    EXPECT_EQ(cell->pRefString->m_refCount, 1);
    EXPECT_EQ(cell->flags, 3u);

    RValue nested{};
    *RValueArrayElementForWrite(&nested, 0) = Real(5.0);
    RValue* element = cellArrayElement(nested);
    // The array was copied plainly out of a local, so its owner is set to the element that really
    // holds it now.
    element->pRefArray->pOwner = element;
    object->AddRValueProperty("p", element, 0);
    ASSERT_EQ(cell->Kind(), VALUE_ARRAY);
    EXPECT_EQ(cell->pRefArray->refCount, 1);
    EXPECT_EQ(cell->pRefArray->pOwner, cell) << "the cell owns the array it now holds alone";
    EXPECT_EQ(cell->pRefArray->pRows[0].pData[0].val, 5.0);

    RValue other{};
    RValueAssign(&other, cell);
    object->AddRValueProperty("p", &other, 0);
    // One reference is the cell's and one is other's. Storing the same array again adds one and
    // gives one back, so the count stays at 2.
    EXPECT_EQ(cell->pRefArray->refCount, 2);
    EXPECT_EQ(cell->pRefArray->pOwner, cell) << "the same array given again stays the cell's";
    Drop(&other);

    object->AddStringProperty("p", "own text", 0);
    // The argument points at the cell's own characters, so the new text has to be made before the
    // old string is released.
    object->AddStringProperty("p", RValueStringPtr(cell), 1);
    EXPECT_EQ(Text(*cell), "own text");
    EXPECT_EQ(cell->Kind(), VALUE_STRING);
    EXPECT_EQ(cell->flags, 1u);

    // A borrowed copy of the cell's own value (the value given again with other attributes).
    const RValue borrowed = *cell;
    // The borrowed copy adds no reference: two values point at the string but its count is 1.
    // Freeing the cell first would destroy the text, and for the same reason borrowed must not be
    // dropped afterwards.
    object->AddRValueProperty("p", &borrowed, 2);
    EXPECT_EQ(Text(*cell), "own text");
    EXPECT_EQ(cell->pRefString->m_refCount, 1);
    EXPECT_EQ(cell->flags, 2u);
    ZVObjectPool_Release(object);
}

// A property named like a user variable must go to that variable's slot and leave the map empty; a
// second cell in the map would let access by id and by name drift apart.
TEST_F(ObjectBaseTest, PropertyOfAVariableNameUsesItsSlot)
{
    int32_t id = UserVariable_FindOrAdd("score");
    ZVObjectBase* object = ZVObjectPool_Take(kSlots, VALUE_UNSET);
    object->AddRealProperty("score", 12.0, 7);
    EXPECT_EQ(object->m_pSlots[id - VARIABLE_USER_BASE].val, 12.0);
    EXPECT_EQ(object->m_pVariables->m_Count, 0);
    ZVObjectPool_Release(object);
}

// The lock is itself an ordinary property. It stops additions from then on, while those made
// earlier stay.
TEST_F(ObjectBaseTest, NonExtensibleObjectTakesNoNewProperty)
{
    ZVObjectBase* object = ZVObjectPool_Take(0, VALUE_UNSET);
    EXPECT_TRUE(object->IsExtensible()) << "no [[Extensible]] property means extensible";
    object->AddRealProperty("before", 1.0, 0);
    object->AddBoolProperty("[[Extensible]]", false, 0);
    EXPECT_FALSE(object->IsExtensible());
    object->AddRealProperty("after", 1.0, 0);
    // Looked up in the map directly, because FindOrAddProperty is a call that may add what it does
    // not find.
    EXPECT_EQ(VariableMap_FindByName(object->m_pVariables, "after"), nullptr);
    EXPECT_NE(VariableMap_FindByName(object->m_pVariables, "before"), nullptr);
    ZVObjectPool_Release(object);
}

// Builds one link of each sort from the root: an object slot, an accessor slot, a ptr slot and a
// named property, plus a cycle. The ptr target is a registered object too, so its byte would be
// set if the mark followed it.
TEST_F(ObjectBaseTest, MarkReachesObjectsOnceThroughObjectReferencesOnly)
{
    ZVObjectBase* root = ZVObjectPool_Take(3, VALUE_UNDEFINED);
    ZVObjectBase* bySlot = ZVObjectPool_Take(1, VALUE_UNDEFINED);
    ZVObjectBase* byAccessor = ZVObjectPool_Take(0, VALUE_UNDEFINED);
    ZVObjectBase* byProperty = ZVObjectPool_Take(0, VALUE_UNDEFINED);
    ZVObjectBase* byPointer = ZVObjectPool_Take(0, VALUE_UNDEFINED);
    root->m_pSlots[0].pObj = bySlot;
    root->m_pSlots[0].kind = VALUE_OBJECT;
    root->m_pSlots[1].pObj = byAccessor;
    root->m_pSlots[1].kind = VALUE_ACCESSOR;
    root->m_pSlots[2].ptr = byPointer;
    root->m_pSlots[2].kind = VALUE_PTR;
    bySlot->m_pSlots[0].pObj = root; // a cycle back to the root
    bySlot->m_pSlots[0].kind = VALUE_OBJECT;
    root->AddObjectProperty("child", byProperty, 0);

    // Objects that carry the current stamp count as visited, so a new collection needs a new stamp
    // or it would skip them.
    g_ZVObjectMarkStamp += 1;
    // One byte for each table entry. The capacity is used and not the count, because entries in
    // use may lie beyond freed ones.
    std::vector<uint8_t> marks(size_t(g_ZVObjectTable.m_Capacity), 0);
    root->Mark(marks.data(), int32_t(marks.size()));
    EXPECT_EQ(marks[size_t(root->m_TableIndex)], 1);
    EXPECT_EQ(marks[size_t(bySlot->m_TableIndex)], 1);
    EXPECT_EQ(marks[size_t(byAccessor->m_TableIndex)], 1);
    EXPECT_EQ(marks[size_t(byProperty->m_TableIndex)], 1);
    EXPECT_EQ(marks[size_t(byPointer->m_TableIndex)], 0) << "a ptr value is not followed";

    // A second mark with the same stamp visits nothing.
    std::fill(marks.begin(), marks.end(), 0);
    // The root already carries this stamp, so the walk ends at once and not even the root's byte
    // is set again.
    root->Mark(marks.data(), int32_t(marks.size()));
    EXPECT_EQ(std::count(marks.begin(), marks.end(), 1), 0);

    for (ZVObjectBase* object : {root, bySlot, byAccessor, byProperty, byPointer})
    {
        for (int32_t i = 0; i < object->m_SlotCount; ++i)
            RValue_SetUndefined(&object->m_pSlots[i]);
        ZVObjectPool_Release(object);
    }
}

// The collector's mark and the text conversion each keep a visit stamp on the objects they pass; neither may take
// the other's stamp for a visit of its own: an object written as text is still reached by the next collection,
// and an object the collector marked is still written as text.
TEST_F(ObjectBaseTest, TextConversionAndTheCollectorsMarkDoNotHideObjectsFromEachOther)
{
    ZVObjectBase* root = ZVObjectPool_Take(1, VALUE_UNDEFINED);
    ZVObjectBase* child = ZVObjectPool_Take(0, VALUE_UNDEFINED);
    root->m_pSlots[0].pObj = child;
    root->m_pSlots[0].kind = VALUE_OBJECT;
    RValue value{};
    value.pObj = child;
    value.kind = VALUE_OBJECT;
    // Starts with no buffer and a capacity of 0, which leaves the allocation to RValueAppendText;
    // the buffer is then the caller's to free. A buffer that is still null means that nothing was
    // written.
    auto text = [&value]()
    {
        char* buffer = nullptr;
        char* write = nullptr;
        int32_t capacity = 0;
        RValueAppendText(&write, &buffer, &capacity, &value);
        std::string written = buffer != nullptr ? buffer : "";
        MemoryManager::Free(buffer);
        return written;
    };
    // The conversion calls this global hook, so it is replaced by one with a fixed answer and must
    // be put back at the end for the other tests.
    void (*saved)(ZVObjectBase*, RValue*) = g_pObjectToString;
    g_pObjectToString = [](ZVObjectBase*, RValue* result) { ZVCreateString(result, "obj"); };

    // More conversions than collections so far: the conversion's counter passes the collector's stamp.
    for (int32_t i = 0; i <= g_ZVObjectMarkStamp + 1; ++i)
        EXPECT_EQ(text(), "obj");
    // With the stamp at S, the loop above has made S + 2 conversions. Were the two visit marks one
    // field, child could already hold S + 1 and the mark would pass it by.
    g_ZVObjectMarkStamp += 1;
    std::vector<uint8_t> marks(size_t(g_ZVObjectTable.m_Capacity), 0);
    root->Mark(marks.data(), int32_t(marks.size()));
    EXPECT_EQ(marks[size_t(child->m_TableIndex)], 1) << "an object written as text was left unmarked";

    // Far more collections than conversions: the collector's stamp passes the conversion's counter.
    g_ZVObjectMarkStamp += 1 << 24;
    root->Mark(marks.data(), int32_t(marks.size()));
    EXPECT_EQ(text(), "obj") << "an object the collector marked was written as no text";

    g_pObjectToString = saved;
    RValue_SetUndefined(&root->m_pSlots[0]);
    ZVObjectPool_Release(child);
    ZVObjectPool_Release(root);
}

// Each object refers to the next in a chain of 200000; a mark that called itself once per link
// would need that many nested calls.
TEST_F(ObjectBaseTest, LongChainsMarkWithoutDeepRecursion)
{
    std::vector<ZVObjectBase*> chain;
    for (int32_t i = 0; i < 200000; ++i)
    {
        ZVObjectBase* object = ZVObjectPool_Take(1, VALUE_UNDEFINED);
        if (!chain.empty())
        {
            chain.back()->m_pSlots[0].pObj = object;
            chain.back()->m_pSlots[0].kind = VALUE_OBJECT;
        }
        chain.push_back(object);
    }
    g_ZVObjectMarkStamp += 1;
    std::vector<uint8_t> marks(size_t(g_ZVObjectTable.m_Capacity), 0);
    chain.front()->Mark(marks.data(), int32_t(marks.size()));
    // The last object is reached only by following every link, so its byte stands for the whole
    // chain.
    EXPECT_EQ(marks[size_t(chain.back()->m_TableIndex)], 1);
    for (ZVObjectBase* object : chain)
    {
        RValue_SetUndefined(&object->m_pSlots[0]);
        ZVObjectPool_Release(object);
    }
    ZVObjectPool_Free();
}

// Arrays nest in arrays and one array may be held in many places: the mark reaches an object behind arrays
// however many ways lead to them, and however deep they nest.
TEST_F(ObjectBaseTest, MarkReachesObjectsBehindSharedAndDeeplyNestedArrays)
{
    const auto newArray = []()
    {
        RValue array{};
        array.kind = VALUE_ARRAY;
        array.pRefArray = RefArray_Create(&array);
        return array;
    };
    struct Case
    {
        const char* shape;
        int32_t levels;
        int32_t copiesPerLevel;
    };
    // In the first shape each level doubles the ways down, so 24 levels give 16777216 paths to the
    // bottom, and a mark that walked every path would crawl. The second has one path but 150000
    // levels, too many for a call per level.
    for (const Case& c :
         {Case{"each level holds the one below twice", 24, 2}, Case{"a chain of single arrays", 150000, 1}})
    {
        ZVObjectBase* root = ZVObjectPool_Take(1, VALUE_UNDEFINED);
        ZVObjectBase* bottom = ZVObjectPool_Take(0, VALUE_UNDEFINED);
        RValue held = newArray();
        RValue element{};
        element.pObj = bottom;
        element.kind = VALUE_OBJECT;
        RefArray_SetElement(&held, &element, 0);
        for (int32_t level = 0; level < c.levels; ++level)
        {
            RValue above = newArray();
            for (int32_t copy = 0; copy < c.copiesPerLevel; ++copy)
                RefArray_SetElement(&above, &held, copy);
            // The level above now holds its own references, so the local one is given up here;
            // without that, no level would be freed with the root.
            RValue_Free(&held);
            held = above;
        }
        // A plain copy hands the reference to the slot. From here held is only borrowed and stays
        // usable until the root is released.
        root->m_pSlots[0] = held;

        g_ZVObjectMarkStamp += 1;
        std::vector<uint8_t> marks(size_t(g_ZVObjectTable.m_Capacity), 0);
        root->Mark(marks.data(), int32_t(marks.size()));
        EXPECT_EQ(marks[size_t(bottom->m_TableIndex)], 1) << c.shape;

        std::fill(marks.begin(), marks.end(), 0);
        g_ZVObjectMarkStamp += 1;
        // Marks from a bare value, with no object to start at. It needs the fresh stamp, as the
        // first mark has just visited the same bottom object.
        ZVObject_MarkValue(held, marks.data(), int32_t(marks.size()));
        EXPECT_EQ(marks[size_t(bottom->m_TableIndex)], 1) << c.shape << ", held outside any object";

        // The slot goes with the root and takes the whole nest along; bottom is released
        // separately, after nothing refers to it.
        ZVObjectPool_Release(root);
        ZVObjectPool_Release(bottom);
    }
}

// The value starts as a real with flags 5 to show that kind and pointer are replaced while the
// flags are not touched.
TEST_F(ObjectBaseTest, CreatedObjectValueHasOneUnsetSlotPerInstanceVariable)
{
    RValue value = Real(3.0);
    value.flags = 5;
    ZVCreateObject(&value);
    EXPECT_EQ(value.Kind(), VALUE_OBJECT);
    EXPECT_EQ(value.flags, 5u) << "flags are left as they were";
    ASSERT_NE(value.pObj, nullptr);
    EXPECT_EQ(value.pObj->m_SlotCount, g_VariableInstanceCount);
    EXPECT_EQ(value.pObj->m_pSlots[0].kind, VALUE_UNSET);
    // The value does not free the object by itself here; after this line its pointer must not be
    // used.
    ZVObjectPool_Release(value.pObj);

    ZVObjectBase* empty = ZVObject_NewEmpty(4);
    EXPECT_EQ(empty->m_SlotCount, 4);
    EXPECT_EQ(empty->m_pAux, nullptr);
    EXPECT_EQ(empty->m_pSlots[3].kind, VALUE_UNSET);
    ZVObjectPool_Release(empty);
}
} // namespace

namespace
{
// None of these tests looks at the pool, so the world set up by the base is enough.
class InstanceBaseTest : public VariableWorld
{
};

// The list is sorted by rising depth, and an equal depth goes behind those already there: first
// and third share a depth, so third is put after first but ahead of deep, although deep was
// inserted earlier.
TEST_F(InstanceBaseTest, DepthListKeepsEarlierInsertionsFirstAmongEqualDepths)
{
    int32_t object = AddObject("obj_any");
    CInstance first(0, 0, 100001, object, false);
    CInstance deep(0, 0, 100002, object, false);
    CInstance third(0, 0, 100003, object, false);
    // Set before the insertion, because the place in the list is found when the instance is
    // inserted.
    deep.m_Depth = 10.0f;
    InstanceList list;
    for (CInstance* instance : {&first, &deep, &third})
        list.InsertByDepth(instance);
    std::vector<int32_t> order;
    for (CInstance* i = list.m_pFirst; i != nullptr; i = i->m_pNext)
        order.push_back(i->m_ID);
    EXPECT_EQ(order, (std::vector<int32_t>{100001, 100003, 100002}));
    EXPECT_EQ(list.m_pLast, &deep);
    EXPECT_EQ(list.m_Count, 3);

    list.Remove(&third);
    // The second call must notice that third is no longer linked; otherwise it would lower the
    // count again or damage its former neighbours' links.
    list.Remove(&third);
    EXPECT_EQ(list.m_Count, 2) << "removing an instance that is not linked changes nothing";
    EXPECT_EQ(first.m_pNext, &deep);
    EXPECT_EQ(deep.m_pPrev, &first);
}

// An instance is counted in its own object's list and in its parent's recursive list, but not in
// the parent's plain list.
TEST_F(InstanceBaseTest, ObjectIndexSetsListsAndObjectFields)
{
    int32_t parent = AddObject("obj_parent");
    int32_t child = AddObject("obj_child", parent);
    CObject* childObject = FindObject(child);
    childObject->m_Depth = -5;
    // The visible flag is left out on purpose of the check below, where m_Visible must come out as
    // 0 while the other two are 1.
    childObject->m_Flags = OBJECT_FLAG_SOLID | OBJECT_FLAG_PERSISTENT;
    {
        CInstance instance(1, 2, 100001, child, true);
        EXPECT_EQ(instance.m_Depth, -5.0f);
        EXPECT_EQ(instance.m_Solid, 1);
        EXPECT_EQ(instance.m_Visible, 0);
        EXPECT_EQ(instance.m_Persistent, 1);
        EXPECT_EQ(childObject->m_Instances.m_Count, 1);
        EXPECT_EQ(FindObject(parent)->m_InstancesRecursive.m_Count, 1);
        EXPECT_EQ(FindObject(parent)->m_Instances.m_Count, 0);

        // The stored index 0 does not mean that the instance belongs to object 0: it has left the
        // lists, as both counts show.
        instance.SetObjectIndex(-1, true);
        EXPECT_EQ(instance.m_ObjectIndex, 0) << "object index -1 is stored as 0";
        EXPECT_EQ(childObject->m_Instances.m_Count, 0);
        EXPECT_EQ(FindObject(parent)->m_InstancesRecursive.m_Count, 0);
        // Linked again so that the destructor at the end of the block has lists to leave.
        instance.SetObjectIndex(child, true);
    }
    EXPECT_EQ(childObject->m_Instances.m_Count, 0) << "a deleted instance leaves its object's lists";
    EXPECT_EQ(FindObject(parent)->m_InstancesRecursive.m_Count, 0);
}

// The ids 100001 and 100613 differ by 512 and so agree in their low nine bits; a map that picks
// its bucket by those bits has to tell them apart by the whole id.
TEST_F(InstanceBaseTest, FreeAllDeletesEveryInstanceOfTheIdMap)
{
    int32_t object = AddObject("obj_any");
    for (int32_t id : {100001, 100001 + 512, 100002})
        g_InstanceIdMap.Insert(id, new CInstance(0, 0, id, object, true));
    EXPECT_EQ(FindInstance(100001 + 512)->m_ID, 100001 + 512);
    EXPECT_EQ(FindInstance(-4), nullptr);
    // Deletes the instances made with new above, so no pointer to them may be used afterwards; the
    // object's list must be empty too, not just the map.
    Instance_FreeAll();
    EXPECT_EQ(g_InstanceIdMap.Count(), 0);
    EXPECT_EQ(FindInstance(100001), nullptr);
    EXPECT_EQ(FindObject(object)->m_Instances.m_Count, 0);
}
} // namespace

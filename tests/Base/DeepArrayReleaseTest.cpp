#include "Files/Base/RValue.h"
#include "Files/Code/Code_Main.h"
#include "Platform/MemoryManager.h"

#include "tests/fixtures/Values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Fixture::Real;
using Fixture::Undefined;

class NamedObject : public CInstanceBase
{
public:
    NamedObject(std::vector<std::string>* log, std::string name) : m_log(log), m_name(std::move(name)) {}
    ~NamedObject() override { m_log->push_back(m_name); }
    std::vector<std::string>* m_log;
    std::string m_name;
};

RValue Owned(std::vector<std::string>* log, const char* name)
{
    RValue v{};
    v.kind = VALUE_PTR;
    v.flags = FLAG_OWNS_PTR;
    v.pOwned = new NamedObject(log, name);
    return v;
}

// Stores the value at the index, making the array if need be, and gives up the caller's reference to it.
void Put(RValue* array, int32_t index, RValue value)
{
    RValue* element = RValueArrayElementForWrite(array, index);
    RValue_Free(element);
    if (value.Kind() == VALUE_PTR)
    {
        // A stored copy of a pointer owns nothing; the element takes the object over in place.
        *element = value;
        return;
    }
    RValueAssign(element, &value);
    RValue_Free(&value);
}

// A new array holding the value as its only element; it takes over the caller's reference.
RValue Nest(RValue inner)
{
    RValue outer = Undefined();
    Put(&outer, 0, inner);
    RValue result = Undefined();
    RValueAssign(&result, &outer);
    RValue_Free(&outer);
    return result;
}

class DeepArrayRelease : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_bytes = MemoryManager::BytesInUse();
        m_blocks = MemoryManager::LiveBlocks();
    }
    void TearDown() override
    {
        EXPECT_EQ(MemoryManager::BytesInUse(), m_bytes) << "engine memory leaked";
        EXPECT_EQ(MemoryManager::LiveBlocks(), m_blocks) << "engine blocks leaked";
    }
    int32_t m_bytes = 0;
    int32_t m_blocks = 0;
};
} // namespace

// Game code can nest an array in an array as deep as it likes; letting go of the outermost one frees every
// level without running out of stack.
TEST_F(DeepArrayRelease, AChainOfOneMillionLevelsIsFreed)
{
    RValue chain = Nest(Real(1));
    for (int i = 0; i < 1000000; ++i)
        chain = Nest(chain);
    int depth = 0;
    for (const RValue* level = &chain; level->Kind() == VALUE_ARRAY; level = RValueArrayRead(const_cast<RValue*>(level), 0))
        ++depth;
    ASSERT_EQ(depth, 1000001);
    RValue_Free(&chain);
    EXPECT_EQ(chain.Kind(), VALUE_UNDEFINED);
}

// Elements go in index order, row by row, each nested array wholly before the next element; a nested array
// that someone else still holds stays, and forgets the element that owned it.
TEST_F(DeepArrayRelease, ElementsGoInOrderAndSharedArraysStay)
{
    std::vector<std::string> log;
    RValue kept = Undefined();
    Put(&kept, 0, Owned(&log, "kept"));

    RValue innermost = Undefined();
    Put(&innermost, 0, Owned(&log, "c"));
    RValue middle = Undefined();
    Put(&middle, 0, Owned(&log, "b"));
    Put(&middle, 1, innermost);
    Put(&middle, 2, Owned(&log, "d"));
    Put(&middle, 3, Nest(Nest(Undefined())));
    // Deep enough that its lower levels are not released on the call stack.
    RValue deep = Nest(Owned(&log, "deep"));
    for (int i = 0; i < 100; ++i)
    {
        if (i == 20) Put(&deep, 1, Owned(&log, "after deep"));
        deep = Nest(deep);
    }
    Put(&middle, 4, deep);
    Put(&middle, 5, Owned(&log, "d2"));

    RValue top = Undefined();
    Put(&top, 0, Owned(&log, "a"));
    Put(&top, 1, middle);
    RValue sharedCopy = Undefined();
    RValueAssign(&sharedCopy, &kept);
    RValue_Free(&kept);
    Put(&top, ARRAY_ROW_STRIDE + 1, Owned(&log, "f"));
    Put(&top, 3, Owned(&log, "e"));
    Put(&top, 2, sharedCopy);
    RValue* keptInTop = RValueArrayRead(&top, 2);
    ASSERT_EQ(keptInTop->pRefArray->pOwner, keptInTop) << "the element took the orphaned array over";
    RValue survivor = Undefined();
    RValueAssign(&survivor, keptInTop);
    RefArray* keptRecord = survivor.pRefArray;

    RValue_Free(&top);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "d", "deep", "after deep", "d2", "e", "f"}));
    EXPECT_EQ(keptRecord->refCount, 1);
    EXPECT_EQ(keptRecord->pOwner, nullptr) << "no pointer into the freed array is left behind";
    RValue_Free(&survivor);
    EXPECT_EQ(log.back(), "kept");
}

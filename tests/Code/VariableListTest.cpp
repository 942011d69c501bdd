/*
 * Checks CVariableList, a map whose nodes hang both in hash bucket chains and in one order list,
 * so inserting and removing must keep the two in step. Nodes are made for an id, a name or a value
 * key, then inserted; removed nodes go to a free list that supplies the next new ones. The save
 * tests write a list to an IBuffer, rewind it with Seek and load it into a second list. Entries
 * are stored under variable names, so a loaded value finds its id through the name table current
 * at that time.
 */
#include "Files/Base/RValue_Convert.h"
#include "Files/Code/VariableList.h"
#include "Files/Buffer/IBuffer.h"
#include "Platform/Assert.h"
#include "Platform/Crc32.h"
#include "Platform/MemoryManager.h"
#include "VariableTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

namespace
{
class VariableListTest : public VariableWorld
{
protected:
    CVariableList m_List;
};

// Two ids 64 apart share a bucket; the later one is at the head of the chain.
constexpr int32_t kIdA = 100001;
constexpr int32_t kIdB = 100001 + 64;
// This id has a bucket to itself: 100002 & 63 is 34, while the two above share bucket 33.
constexpr int32_t kIdC = 100002;

TEST_F(VariableListTest, NodeKindsAreFoundByTheirOwnKeys)
{
    RVariable* idNode = VariableMap_NewIdNode(kIdA);
    EXPECT_EQ(idNode->m_Key.Kind(), VALUE_INT32);
    // An id node keeps the id already reduced to its bucket, 100001 & 63 = 33, whereas a name node
    // keeps the full checksum of its name.
    EXPECT_EQ(idNode->m_Hash, uint32_t(kIdA) & 63u);
    // A new id node already reads as a number, unlike a value node, which starts unset.
    EXPECT_EQ(idNode->m_Value.Kind(), VALUE_REAL);
    VariableMap_Insert(&m_List, idNode);

    RVariable* nameNode = VariableMap_NewNameNode("speedBonus");
    EXPECT_EQ(nameNode->m_Key.Kind(), VALUE_STRING);
    EXPECT_EQ(nameNode->m_Hash, Crc32_String("speedBonus"));
    VariableMap_Insert(&m_List, nameNode);

    RValue key = String("lookup");
    RVariable* valueNode = VariableMap_NewValueNode(&key);
    EXPECT_EQ(valueNode->m_Value.Kind(), VALUE_UNSET) << "a value node starts unset";
    EXPECT_EQ(key.pRefString->m_refCount, 2) << "the node holds a counted copy of its key";
    VariableMap_Insert(&m_List, valueNode);

    EXPECT_EQ(m_List.m_Count, 3);
    // All three nodes are in the map by now, so each lookup must pick out its own kind of key.
    EXPECT_EQ(VariableMap_FindById(&m_List, kIdA), idNode);
    EXPECT_TRUE(VariableMap_HasId(&m_List, kIdA));
    EXPECT_FALSE(VariableMap_HasId(&m_List, kIdB));
    EXPECT_EQ(VariableMap_FindByName(&m_List, "speedBonus"), nameNode);
    EXPECT_EQ(VariableMap_FindByName(&m_List, "SpeedBonus"), nullptr) << "names are case-sensitive";
    // This is a second string record with the same text, so comparing pointers would not find the
    // node.
    RValue probe = String("lookup");
    EXPECT_EQ(VariableMap_FindByValue(&m_List, &probe), valueNode) << "value keys compare by value, not record";
    Drop(&probe);

    // Inserted nodes belong to the map, so clearing it is enough and the test frees none of them
    // itself.
    VariableMap_Clear(&m_List);
    EXPECT_EQ(key.pRefString->m_refCount, 1) << "clearing releases the map's reference of the key";
    Drop(&key);
}

TEST_F(VariableListTest, MissingIdReadsZeroOrTheFailureMarker)
{
    struct Case
    {
        bool missingFails;
        double value;
        bool answer;
    } cases[] = {{false, 0.0, true}, {true, VARIABLE_MISSING_VALUE, false}};
    // With the option off a missing variable reads as 0 and the call succeeds; with it on the
    // result is the marker value and the call answers false.
    for (const Case& c : cases)
    {
        g_Options.missingVariablesFail = c.missingFails;
        // The result starts as a string, so the read has to replace both kind and payload even
        // though no variable was found.
        RValue result = String("held before");
        EXPECT_EQ(VariableMap_GetById(&m_List, kIdA, ARRAY_INDEX_NONE, &result), c.answer);
        EXPECT_EQ(result.Kind(), VALUE_REAL);
        EXPECT_EQ(result.val, c.value);
    }
}

TEST_F(VariableListTest, SetByIdCreatesTheNodeAndWritesArraysInPlace)
{
    RValue seven = Real(7.0);
    VariableMap_SetById(&m_List, kIdA, ARRAY_INDEX_NONE, &seven);
    // Writing index 2 to an id that does not exist yet creates the node and an array of three
    // elements, of which 0 and 1 are gaps.
    VariableMap_SetById(&m_List, kIdC, 2, &seven);
    EXPECT_EQ(m_List.m_Count, 2);

    RValue result = Real(0.0);
    EXPECT_TRUE(VariableMap_GetById(&m_List, kIdA, ARRAY_INDEX_NONE, &result));
    EXPECT_EQ(result.val, 7.0);
    EXPECT_TRUE(VariableMap_GetById(&m_List, kIdC, 2, &result));
    EXPECT_EQ(result.val, 7.0);
    EXPECT_TRUE(VariableMap_GetById(&m_List, kIdC, 0, &result));
    EXPECT_EQ(result.val, 0.0) << "a gap made by growth reads as real 0";
    // Index 3 is one past the end. Such a read fails and sets g_ArrayIndexError, whereas a gap
    // below the end reads as 0.
    EXPECT_FALSE(VariableMap_GetById(&m_List, kIdC, 3, &result));
    EXPECT_TRUE(g_ArrayIndexError.set);
}

TEST_F(VariableListTest, RemovingAChainedNodeKeepsTheRestFindableAndRecyclesIt)
{
    // kIdA goes in first, so kIdB ends up ahead of it in their shared chain. Removing kIdA then
    // has to relink a predecessor, not just replace the bucket head.
    for (int32_t id : {kIdA, kIdB, kIdC})
        VariableMap_Insert(&m_List, VariableMap_NewIdNode(id));
    // The count is taken after the inserts, which may themselves have used up free nodes.
    int32_t freeBefore = VariableMap_FreeNodeCount();
    RVariable* removed = VariableMap_FindById(&m_List, kIdA);
    ASSERT_NE(m_List.m_pBuckets[kIdA & 63], removed) << "the removed node must not be the first of its bucket";

    VariableMap_Remove(&m_List, removed);
    EXPECT_EQ(m_List.m_Count, 2);
    EXPECT_EQ(VariableMap_FindById(&m_List, kIdA), nullptr);
    EXPECT_NE(VariableMap_FindById(&m_List, kIdB), nullptr);
    EXPECT_NE(VariableMap_FindById(&m_List, kIdC), nullptr);
    int32_t inOrder = 0;
    // The order list is linked separately from the bucket chains, so it is walked on its own.
    for (RVariable* node = m_List.m_pOrder; node != nullptr; node = node->m_pOrderNext)
        ++inOrder;
    EXPECT_EQ(inOrder, 2) << "the order list lost the node too";
    EXPECT_EQ(VariableMap_FreeNodeCount(), freeBefore + 1);

    EXPECT_EQ(VariableMap_NewIdNode(kIdA), removed) << "the next node comes from the free list";
    // This node was never inserted, so no map will free it and the test must.
    VariableMap_FreeNode(removed);
}

// A script object with a hundred thousand properties deleted one by one, oldest first (the far end of the order
// list each time), then grown and emptied again: every removal leaves the rest walkable in order.
TEST_F(VariableListTest, RemovingEveryNodeOfALargeListKeepsTheOrderListWhole)
{
    constexpr int32_t kNodes = 100000;
    std::vector<RVariable*> nodes;
    // The second round is built from nodes the first one gave back, so links left over from their
    // earlier use would show up here.
    for (int32_t round = 0; round < 2; ++round)
    {
        nodes.clear();
        for (int32_t i = 0; i < kNodes; ++i)
        {
            // The position in the vector equals the number in the name, which lets the walk below
            // work out which node it should meet.
            nodes.push_back(VariableMap_NewNameNode(("p" + std::to_string(i)).c_str()));
            VariableMap_Insert(&m_List, nodes.back());
        }
        // Every other node first, so that the order list keeps the survivors newest first.
        for (int32_t i = 0; i < kNodes; i += 2)
            VariableMap_Remove(&m_List, nodes[size_t(i)]);
        ASSERT_EQ(m_List.m_Count, kNodes / 2);
        // The even nodes are gone, so the walk should meet 99999, 99997 and so on down to 1. One
        // more step of 2 leaves expected at -1; a walk that ends early leaves it higher.
        int32_t expected = kNodes - 1;
        for (RVariable* node = m_List.m_pOrder; node != nullptr; node = node->m_pOrderNext, expected -= 2)
            ASSERT_EQ(node, nodes[size_t(expected)]) << "round " << round;
        EXPECT_EQ(expected, -1) << "the order list lost or kept a node";
        EXPECT_EQ(VariableMap_FindByName(&m_List, "p0"), nullptr);
        EXPECT_EQ(VariableMap_FindByName(&m_List, "p99999"), nodes[99999]);
        for (int32_t i = 1; i < kNodes; i += 2)
            VariableMap_Remove(&m_List, nodes[size_t(i)]);
        EXPECT_EQ(m_List.m_Count, 0);
        EXPECT_EQ(m_List.m_pOrder, nullptr);
        // A head left in an emptied bucket would still point at a node that is now on the free
        // list.
        EXPECT_TRUE(std::all_of(std::begin(m_List.m_pBuckets), std::end(m_List.m_pBuckets),
                                [](const RVariable* head) { return head == nullptr; }));
    }
}

int s_AssertCount = 0;
// Stands in for the assert handler, so that a broken invariant is counted and the test carries on.
void CountAssert(const char*, const char*, int, const char*)
{
    ++s_AssertCount;
}

TEST_F(VariableListTest, ANodeFreedTwiceIsRefusedAndHandedOutOnce)
{
    RVariable* node = VariableMap_NewNameNode("twice");
    // The node is still in use at this point, so the two frees together may raise the count by one
    // only.
    const int32_t freeBefore = VariableMap_FreeNodeCount();
    VariableMap_FreeNode(node);
    s_AssertCount = 0;
    AssertHandler previous = Assert_SetHandler(CountAssert);
    VariableMap_FreeNode(node);
    // The previous handler goes back before any check, so asserts outside the second free are
    // handled as usual.
    Assert_SetHandler(previous);
    EXPECT_EQ(s_AssertCount, 1) << "the second free breaks an invariant";
    EXPECT_EQ(VariableMap_FreeNodeCount(), freeBefore + 1);
    RVariable* first = VariableMap_NewIdNode(kIdA);
    RVariable* second = VariableMap_NewIdNode(kIdB);
    // If the free list held the node twice, both calls would return the same pointer and two
    // variables would share one node.
    EXPECT_NE(first, second);
    VariableMap_FreeNode(first);
    VariableMap_FreeNode(second);
}

TEST_F(VariableListTest, CopyFromMakesCountedCopiesWithTheSameHashes)
{
    RValue text = String("shared");
    VariableMap_SetById(&m_List, kIdA, ARRAY_INDEX_NONE, &text);
    VariableMap_Insert(&m_List, VariableMap_NewNameNode("named"));
    CVariableList copy;
    VariableMap_CopyFrom(&copy, &m_List);
    EXPECT_EQ(copy.m_Count, 2);
    // The three holders are text itself, the node in the original list and the node in the copy.
    EXPECT_EQ(text.pRefString->m_refCount, 3);
    RValue result = Real(0.0);
    EXPECT_TRUE(VariableMap_GetById(&copy, kIdA, ARRAY_INDEX_NONE, &result));
    EXPECT_EQ(Text(result), "shared");
    EXPECT_NE(VariableMap_FindByName(&copy, "named"), nullptr);
    // Reading the variable gave result a reference of its own. It must go too, or the count could
    // not come back to 1 below.
    Drop(&result);
    VariableMap_Clear(&copy);
    VariableMap_Clear(&m_List);
    EXPECT_EQ(text.pRefString->m_refCount, 1);
    Drop(&text);
}

TEST_F(VariableListTest, IteratorVisitsEveryNodeOnce)
{
    // kIdA and kIdB share bucket 33 while the others fall in buckets 34, 31 and 40, so the
    // iterator must both follow a chain and move on to later buckets.
    std::vector<int32_t> ids = {kIdA, kIdB, kIdC, 100063, 100200};
    for (int32_t id : ids)
        VariableMap_Insert(&m_List, VariableMap_NewIdNode(id));
    std::vector<int32_t> seen;
    VariableListIterator it;
    for (it.Begin(&m_List); it.m_pNode != nullptr; it.Next())
        seen.push_back(it.m_pNode->m_Key.v32);
    // Both sides are sorted because the test asks only that each node is met once, not in which
    // order.
    std::sort(seen.begin(), seen.end());
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(seen, ids);

    CVariableList empty;
    // On an empty list Begin finds no node, so a loop of the form used above does not run at all.
    it.Begin(&empty);
    EXPECT_EQ(it.m_pNode, nullptr);
}

class VariableListSaveTest : public VariableListTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, before any name is registered.
        VariableListTest::SetUp();
        // The order of these calls matters: the test of the saved entry order relies on this name
        // having the first id.
        m_Health = UserVariable_FindOrAdd("health");
        m_Name = UserVariable_FindOrAdd("playerName");
        m_Gone = UserVariable_FindOrAdd("removedLater");
    }

    int32_t m_Health = 0;
    int32_t m_Name = 0;
    int32_t m_Gone = 0;
};

TEST_F(VariableListSaveTest, RoundTripSkipsUnknownNamesWithOneWarningEach)
{
    RValue health = Real(75.5);
    RValue name = String("Edda");
    VariableMap_SetById(&m_List, m_Health, ARRAY_INDEX_NONE, &health);
    VariableMap_SetById(&m_List, m_Name, ARRAY_INDEX_NONE, &name);
    VariableMap_SetById(&m_List, m_Gone, ARRAY_INDEX_NONE, &health);
    // The map holds its own reference to the string, so the local one can go before the list is
    // saved.
    Drop(&name);
    IBuffer buffer(64, 1, 1);
    VariableMap_Serialise(&m_List, &buffer);

    // The loading game no longer has the third variable.
    Variable_FreeNames();
    // The names are registered in the opposite order this time: health2 holds the new id of
    // "playerName" and name2 that of "health". Only matching by the saved name puts the values
    // back in the right place.
    int32_t health2 = UserVariable_FindOrAdd("playerName");
    int32_t name2 = UserVariable_FindOrAdd("health");
    buffer.Seek(0, 0);
    CVariableList loaded;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(VariableMap_Deserialise(&loaded, &buffer));
    std::string log = testing::internal::GetCapturedStdout();
    // The whole output is compared, so the two names that are still known must not cause any
    // message.
    EXPECT_EQ(log, "WARNING: Load game failed to find variable \"removedLater\"\n");
    EXPECT_EQ(loaded.m_Count, 2);
    RValue result = Real(0.0);
    EXPECT_TRUE(VariableMap_GetById(&loaded, name2, ARRAY_INDEX_NONE, &result));
    EXPECT_EQ(result.val, 75.5);
    EXPECT_TRUE(VariableMap_GetById(&loaded, health2, ARRAY_INDEX_NONE, &result));
    EXPECT_EQ(Text(result), "Edda");
    // The stored hash of a loaded node therefore differs from that of a node made by
    // VariableMap_NewIdNode, which keeps only id & 63, yet lookup by id finds both.
    EXPECT_EQ(VariableMap_FindById(&loaded, name2)->m_Hash, uint32_t(name2)) << "a loaded node hashes by the whole id";
    Drop(&result);
}

// The saved entries run bucket by bucket from 0 to 63, each chain from its head (the newest node): neither
// the insertion order nor the order list. Ids from 100000 start in bucket 32, so 100031 lands in bucket 63
// and 100032 and 100096 share bucket 0.
TEST_F(VariableListSaveTest, EntriesAreSavedBucketByBucketInChainOrder)
{
    // The fixture's names hold the first ids; "health" is 100000.
    for (int32_t k = UserVariable_Count(); k <= 96; ++k)
        ASSERT_EQ(UserVariable_FindOrAdd(("v" + std::to_string(k)).c_str()), VARIABLE_USER_BASE + k);
    // The ids fall in buckets 63, 0, 32 and 0. In bucket 0 the later 100096 is at the head, so the
    // saved order is 100096, 100032, 100000, 100031.
    const int32_t inserted[] = {100031, 100032, 100000, 100096};
    for (int32_t id : inserted)
    {
        // Each value repeats the number in the variable's name, 31 for 100031, so a value saved
        // under the wrong name is noticed.
        RValue value = Real(id - VARIABLE_USER_BASE);
        VariableMap_SetById(&m_List, id, ARRAY_INDEX_NONE, &value);
    }
    IBuffer buffer(256, 1, 1);
    VariableMap_Serialise(&m_List, &buffer);
    buffer.Seek(0, 0);

    RValue count = Real(0.0);
    // The stream opens with the number of entries, stored as a real; after that come pairs of name
    // and value.
    ASSERT_EQ(buffer.Read(6, &count), 0);
    EXPECT_EQ(count.val, 4.0);
    const struct
    {
        const char* name;
        double value;
    } expected[] = {{"v96", 96}, {"v32", 32}, {"health", 0}, {"v31", 31}};
    for (const auto& entry : expected)
    {
        char* name = buffer.ReadString();
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, entry.name);
        // ReadString hands over an allocated copy, which the caller has to free.
        MemoryManager::Free(name);
        // None of the expected values is negative, so a read that leaves the value untouched fails
        // the check.
        RValue value = Real(-1.0);
        ASSERT_TRUE(RValue_Deserialise(&value, &buffer));
        EXPECT_EQ(value.val, entry.value) << entry.name;
    }
}

TEST_F(VariableListSaveTest, RemovedNodeIsNotSaved)
{
    RValue one = Real(1.0);
    VariableMap_SetById(&m_List, m_Health, ARRAY_INDEX_NONE, &one);
    VariableMap_SetById(&m_List, m_Name, ARRAY_INDEX_NONE, &one);
    VariableMap_Remove(&m_List, VariableMap_FindById(&m_List, m_Health));
    IBuffer buffer(64, 1, 1);
    VariableMap_Serialise(&m_List, &buffer);
    buffer.Seek(0, 0);
    RValue count = Real(0.0);
    ASSERT_EQ(buffer.Read(6, &count), 0);
    // The count in the stream must match the entries that follow it, so a removed node may not be
    // included.
    EXPECT_EQ(count.val, 1.0);
}

TEST_F(VariableListSaveTest, NameKeyedNodeSavesItsOwnName)
{
    // This node has a string key and no id, so the saved name has to come from the key itself.
    RVariable* node = VariableMap_NewNameNode("health");
    node->m_Value = Real(3.0);
    VariableMap_Insert(&m_List, node);
    IBuffer buffer(64, 1, 1);
    VariableMap_Serialise(&m_List, &buffer);
    buffer.Seek(0, 0);
    CVariableList loaded;
    ASSERT_TRUE(VariableMap_Deserialise(&loaded, &buffer));
    RValue result = Real(0.0);
    // Loading turns the name back into an id, so the value can now be found under m_Health.
    EXPECT_TRUE(VariableMap_GetById(&loaded, m_Health, ARRAY_INDEX_NONE, &result));
    EXPECT_EQ(result.val, 3.0);
}

// A map can hold one variable twice, as a property set by its name and as an id node of the same name: both
// are saved under that name. Loaded, they are one variable, so that removing it leaves no older value behind.
TEST_F(VariableListSaveTest, ANameSavedTwiceLoadsAsOneVariable)
{
    RVariable* node = VariableMap_NewNameNode("health");
    node->m_Value = Real(3.0);
    VariableMap_Insert(&m_List, node);
    RValue four = Real(4.0);
    VariableMap_SetById(&m_List, m_Health, ARRAY_INDEX_NONE, &four);
    IBuffer buffer(64, 1, 1);
    VariableMap_Serialise(&m_List, &buffer);
    buffer.Seek(0, 0);
    CVariableList loaded;
    ASSERT_TRUE(VariableMap_Deserialise(&loaded, &buffer));
    EXPECT_EQ(loaded.m_Count, 1);
    RValue result = Real(0.0);
    EXPECT_TRUE(VariableMap_GetById(&loaded, m_Health, ARRAY_INDEX_NONE, &result));
    const double kept = result.val;
    // Which of the two values wins is left open; the test asks only that a single one is kept.
    EXPECT_TRUE(kept == 3.0 || kept == 4.0) << kept;
    VariableMap_Remove(&loaded, VariableMap_FindById(&loaded, m_Health));
    // Had the load inserted a second node for the name, this lookup would now find it.
    EXPECT_EQ(VariableMap_FindById(&loaded, m_Health), nullptr);
    EXPECT_EQ(loaded.m_Count, 0);
}

// A property keyed by a number (an element the object runtime stored in the map) has no variable name: it is
// not saved under the name of whichever variable id the low word of its key spells.
TEST_F(VariableListSaveTest, APropertyKeyedByANumberIsNotSavedAsAVariable)
{
    // The upper half is that of 1.0 and the lower 32 bits are the id of "health", so the number is
    // just above 1. Reading only the low word of the key would take it for that variable.
    RValue key = Real(std::bit_cast<double>(0x3FF0000000000000ull | uint32_t(m_Health)));
    RVariable* node = VariableMap_NewValueNode(&key);
    node->m_Value = Real(9.0);
    VariableMap_Insert(&m_List, node);
    RValue name = Real(1.0);
    VariableMap_SetById(&m_List, m_Name, ARRAY_INDEX_NONE, &name);
    IBuffer buffer(64, 1, 1);
    VariableMap_Serialise(&m_List, &buffer);
    buffer.Seek(0, 0);
    CVariableList loaded;
    ASSERT_TRUE(VariableMap_Deserialise(&loaded, &buffer));
    // Only the real variable was saved; the entry with the number key is left out of the count as
    // well.
    EXPECT_EQ(loaded.m_Count, 1);
    EXPECT_EQ(VariableMap_FindById(&loaded, m_Health), nullptr);
    EXPECT_NE(VariableMap_FindById(&loaded, m_Name), nullptr);
}

TEST_F(VariableListSaveTest, ShortOrCorruptStreamsStopWithAnError)
{
    RValue value = String("a longer text value");
    VariableMap_SetById(&m_List, m_Health, ARRAY_INDEX_NONE, &value);
    VariableMap_SetById(&m_List, m_Name, ARRAY_INDEX_NONE, &value);
    Drop(&value);
    IBuffer whole(64, 1, 1);
    VariableMap_Serialise(&m_List, &whole);
    // After writing, the position is the length of the stream. The loop stops short of it, because
    // a cut there would be the whole stream and load properly.
    int32_t length = whole.m_Position;

    // Every cut of the stream either loads nothing wrong or stops with false; none reads past the end.
    for (int32_t cut = 0; cut < length; ++cut)
    {
        // The buffer is made with at least one byte, even for a cut at 0; the sizes set below then
        // tell the reader how much of it is data.
        IBuffer part(cut > 0 ? cut : 1, 0, 1);
        std::memcpy(part.m_pData, whole.m_pData, size_t(cut));
        part.m_UsedSize = cut;
        part.m_Size = cut;
        CVariableList loaded;
        testing::internal::CaptureStdout();
        // Even a cut inside the last value must give false, although the entries before it were
        // complete.
        EXPECT_FALSE(VariableMap_Deserialise(&loaded, &part)) << "cut at " << cut;
        testing::internal::GetCapturedStdout();
    }

    struct Case
    {
        // A negative count, the largest 32-bit one and a plausible one are tried, each larger or
        // smaller than what the stream holds.
        int32_t count;
    } counts[] = {{-1}, {0x7FFFFFFF}, {1000}};
    for (const Case& c : counts)
    {
        IBuffer bad(16, 1, 1);
        RValue count = Real(c.count);
        bad.Write(6, &count);
        // Only a name follows the count, with no value after it, so not even the first entry is
        // complete.
        bad.WriteString("health");
        bad.Seek(0, 0);
        CVariableList loaded;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(VariableMap_Deserialise(&loaded, &bad)) << "count " << c.count;
        std::string log = testing::internal::GetCapturedStdout();
        // A bad count must also be reported in the output, not only answered with false.
        EXPECT_NE(log.find("Load game failed"), std::string::npos) << log;
    }
}
} // namespace

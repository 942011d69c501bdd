// The engine hash map (collisions, duplicate keys, delete modes, iteration order) and the pointer list.
#include "Platform/Hash.h"
#include "Platform/List.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{
// Counts destructions in an integer owned by the test, which must outlive the object.
struct Tracked
{
    explicit Tracked(int* destroyed) : m_pDestroyed(destroyed) {}
    virtual ~Tracked() { ++*m_pDestroyed; }
    int* m_pDestroyed;
};

// Only the addresses serve as map values; the integers themselves are never read.
int g_Values[64];

// The loop ends at the first null value, so the map passed in must not store null.
std::vector<int32_t> Walk(const HashMap<int>& map)
{
    std::vector<int32_t> keys;
    HashIterator<int> it;
    for (int* v = it.Begin(&map); v != nullptr; v = it.Next())
        keys.push_back(it.Current()->m_Key);
    return keys;
}
} // namespace

TEST(HashMap, BucketCountIsAPowerOfTwo)
{
    EXPECT_EQ(HashMap<int>(512).Mask(), 511);
    // The mask is the bucket count less one. A request for 100 is rounded up to 128 and gives 127,
    // and 0 still gives one bucket.
    EXPECT_EQ(HashMap<int>(16).Mask(), 15);
    EXPECT_EQ(HashMap<int>(100).Mask(), 127);
    EXPECT_EQ(HashMap<int>(0).Mask(), 0);
    EXPECT_EQ(HashMap<int>().Mask(), 4095);
}

TEST(HashMap, CollidingKeysShareABucketAndAreFoundByKey)
{
    // The bucket is the key's low bits under the mask 15: 19 = 16 + 3, 35 = 32 + 3, and -13 ends
    // in the bits 0011, which is 3 again.
    HashMap<int> map(16);
    // 3, 19, 35 and -13 all land in bucket 3.
    const int32_t keys[] = {3, 19, 35, -13, 4};
    for (int i = 0; i < 5; ++i)
        map.Insert(keys[i], &g_Values[i]);
    EXPECT_EQ(map.Count(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(map.Find(keys[i]), &g_Values[i]) << keys[i];
    // 51 = 48 + 3 also belongs to bucket 3, so the search has to compare keys through the whole
    // chain before it gives null.
    EXPECT_EQ(map.Find(51), nullptr);

    // Insertion appends to the chain, which now reads 3, 19, 35, -13. Key 4 sits in the next
    // bucket.
    const HashBucket<int>& bucket = map.m_pBuckets[3];
    EXPECT_EQ(bucket.m_pFirst->m_Key, 3);
    EXPECT_EQ(bucket.m_pLast->m_Key, -13);

    // Unlinking the middle, the head and the tail keeps the chain consistent both ways.
    EXPECT_TRUE(map.Delete(19, HASH_KEEP_VALUE));
    // The chain goes from 3, 35, -13 to 35, -13, and then to 35 alone. The repeated delete finds
    // nothing and must not lower the count.
    EXPECT_TRUE(map.Delete(3, HASH_KEEP_VALUE));
    EXPECT_TRUE(map.Delete(-13, HASH_KEEP_VALUE));
    EXPECT_FALSE(map.Delete(-13, HASH_KEEP_VALUE));
    EXPECT_EQ(bucket.m_pFirst, bucket.m_pLast);
    EXPECT_EQ(bucket.m_pFirst->m_Key, 35);
    EXPECT_EQ(bucket.m_pFirst->m_pPrev, nullptr);
    EXPECT_EQ(bucket.m_pFirst->m_pNext, nullptr);
    EXPECT_EQ(map.Find(35), &g_Values[2]);
    EXPECT_EQ(map.Find(4), &g_Values[4]);
    EXPECT_EQ(map.Count(), 2);
}

TEST(HashMap, ADuplicateKeyKeepsTwoNodesFindGivesTheFirstAndDeleteRemovesIt)
{
    HashMap<int> map(8);
    map.Insert(5, &g_Values[0]);
    // Insert doesn't look for an existing key; the second node goes behind the first and is hidden
    // from Find until the first is deleted.
    map.Insert(5, &g_Values[1]);
    EXPECT_EQ(map.Count(), 2);
    EXPECT_EQ(map.Find(5), &g_Values[0]);
    EXPECT_TRUE(map.Delete(5, HASH_KEEP_VALUE));
    EXPECT_EQ(map.Find(5), &g_Values[1]);
    EXPECT_TRUE(map.Delete(5, HASH_KEEP_VALUE));
    EXPECT_EQ(map.Find(5), nullptr);
    EXPECT_EQ(map.Count(), 0);
}

TEST(HashMap, ManyKeysInFewBucketsAgreeWithAReferenceMap)
{
    // Four buckets for 1000 possible keys make long chains, so most of the work falls on linking
    // and unlinking.
    HashMap<int> map(4);
    std::multimap<int32_t, int*> reference;
    for (int32_t i = 0; i < 2000; ++i)
    {
        // 7919 shares no factor with 1000, so 2000 rounds insert each key from -500 to 499 exactly
        // twice. The multimap keeps both entries, where a plain map would keep one.
        const int32_t key = (i * 7919) % 1000 - 500;
        int* value = &g_Values[i % 64];
        map.Insert(key, value);
        reference.emplace(key, value);
        if (i % 3 == 0)
        {
            // Deletes hit and miss: round 0 removes the -500 it has just inserted, while round 3
            // asks for -407, which isn't there yet.
            const int32_t gone = (i * 31) % 1000 - 500;
            const auto found = reference.find(gone);
            EXPECT_EQ(map.Delete(gone, HASH_KEEP_VALUE), found != reference.end());
            if (found != reference.end()) reference.erase(found);
        }
    }
    EXPECT_EQ(map.Count(), int32_t(reference.size()));
    for (int32_t key = -500; key < 500; ++key)
    {
        const auto found = reference.find(key);
        EXPECT_EQ(map.Find(key), found == reference.end() ? nullptr : found->second) << key;
    }
}

TEST(HashMap, DeleteAndClearTreatValuesByMode)
{
    int destroyed = 0;
    // Taken before the map exists, so the check after the inner scope also covers the bucket
    // array.
    const int32_t liveBefore = MemoryManager::LiveBlocks();
    {
        HashMap<Tracked> map(4);
        map.Insert(1, new Tracked(&destroyed));
        EXPECT_TRUE(map.Delete(1, HASH_DELETE_VALUE));
        EXPECT_EQ(destroyed, 1);

        // The object is built in a block of the memory manager, so it needs the mode that runs the
        // destructor and then frees the block, rather than a delete.
        void* block = MemoryManager::Alloc(sizeof(Tracked), "test", 1, false);
        map.Insert(2, new (block) Tracked(&destroyed));
        EXPECT_TRUE(map.Delete(2, HASH_DESTRUCT_FREE));
        EXPECT_EQ(destroyed, 2);

        // This object lives on the stack, so the map must neither delete nor free it.
        Tracked kept(&destroyed);
        map.Insert(3, &kept);
        EXPECT_TRUE(map.Delete(3, HASH_KEEP_VALUE));
        EXPECT_EQ(destroyed, 2);

        for (int32_t key = 0; key < 10; ++key)
            map.Insert(key, new Tracked(&destroyed));
        map.Clear(HASH_DELETE_VALUE);
        // Two from the single deletes and ten from the clear; the kept object is still alive.
        EXPECT_EQ(destroyed, 12);
        EXPECT_EQ(map.Count(), 0);
        EXPECT_EQ(map.Find(0), nullptr);
    }
    EXPECT_EQ(MemoryManager::LiveBlocks(), liveBefore);

    // Characters have no destructor to run, so the mode that only frees the block fits these
    // values.
    HashMap<char> texts(4);
    texts.Insert(9, static_cast<char*>(MemoryManager::Alloc(10, "test", 2, true)));
    texts.Insert(10, static_cast<char*>(MemoryManager::Alloc(10, "test", 3, true)));
    EXPECT_TRUE(texts.Delete(9, HASH_FREE_VALUE));
    texts.Clear(HASH_FREE_VALUE);
    EXPECT_EQ(MemoryManager::LiveBlocks(), liveBefore + 1); // only the bucket array remains
}

TEST(HashMap, ClearDisposesFromTheLastBucketToTheFirstInChainOrder)
{
    struct Ordered
    {
        ~Ordered() { order->push_back(key); }
        std::vector<int32_t>* order;
        int32_t key;
    };
    std::vector<int32_t> order;
    // With four buckets the chains are 0: 0, 4; 1: 1, 5; 2: 2; 3: 3, 7. Reading them from bucket 3
    // down gives the expected order.
    HashMap<Ordered> map(4);
    for (int32_t key : {0, 1, 4, 2, 5, 3, 7})
        map.Insert(key, new Ordered{&order, key});
    map.Clear(HASH_DELETE_VALUE);
    EXPECT_EQ(order, (std::vector<int32_t>{3, 7, 2, 1, 5, 0, 4}));
}

TEST(HashMap, IteratorWalksBucketsInIndexOrderAndChainsInInsertionOrder)
{
    // Modulo 8, the keys 9, 1 and 17 share bucket 1, and 6 and 14 share bucket 6. Within a bucket
    // the keys are not sorted, so 9 comes before 1.
    HashMap<int> map(8);
    EXPECT_TRUE(Walk(map).empty());
    for (int32_t key : {9, 1, 17, 6, 0, 14, 7})
        map.Insert(key, &g_Values[key % 64]);
    EXPECT_EQ(Walk(map), (std::vector<int32_t>{0, 9, 1, 17, 6, 14, 7}));

    HashIterator<int> it;
    it.Begin(&map);
    while (it.Next() != nullptr)
    {
    }
    // A finished iterator stays finished: Next can be called again and still gives null.
    EXPECT_EQ(it.m_Bucket, -1);
    EXPECT_EQ(it.Current(), nullptr);
    EXPECT_EQ(it.Next(), nullptr);
}

TEST(PointerList, AddUniqueGivesTheFirstIndexAndDoublesWhenFull)
{
    int items[100];
    PointerList<int> list(2);
    EXPECT_EQ(list.AddUnique(&items[0]), 0);
    EXPECT_EQ(list.AddUnique(&items[1]), 1);
    EXPECT_EQ(list.m_Capacity, 2);
    EXPECT_EQ(list.AddUnique(&items[0]), 0);
    EXPECT_EQ(list.m_Capacity, 4); // doubles before looking, as the list always has
    EXPECT_EQ(list.Count(), 2);
    for (int i = 2; i < 100; ++i)
        EXPECT_EQ(list.AddUnique(&items[i]), i);
    // Capacity goes 4, 8, 16, 32, 64, 128; the last step comes when the 65th item meets a full
    // list of 64.
    EXPECT_EQ(list.m_Capacity, 128);
    EXPECT_TRUE(MemoryManager::IsManaged(list.m_pItems));
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(list[i], &items[i]);
    EXPECT_EQ(list.AddUnique(&items[57]), 57);
    list.Clear();
    EXPECT_EQ(list.AddUnique(&items[57]), 0);
}

TEST(PointerList, TheSharedListIsMadeOnceWith32Entries)
{
    PointerList<CInstance>* shared = PointerList_EnsureShared();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared, g_pSharedPointerList);
    EXPECT_EQ(PointerList_EnsureShared(), shared);
    // Not an exact 32, because the list is shared and other users in the same process may have
    // made it grow.
    EXPECT_GE(shared->m_Capacity, 32);
}

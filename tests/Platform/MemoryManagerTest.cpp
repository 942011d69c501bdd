/*
 * Checks the engine's block allocator through its return values, the header in front of a block
 * and its two usage counters. Most tests take a snapshot of the counters, allocate, grow or free,
 * and compare the counters with the snapshot, so they hold whatever else the process has
 * allocated. Blocks are freed within the test that made them, since the counters are shared by the
 * whole process. The later tests cover the printed usage line, a total past 2 GiB and allocation
 * from several threads at once.
 */
#include "Platform/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
const char* const kFile = "tests/Platform/MemoryManagerTest";

// The member initialisers read the counters when the object is created, so the place of its
// declaration decides what the snapshot includes.
struct Usage
{
    int64_t bytes = MemoryManager::BytesInUse();
    int32_t blocks = MemoryManager::LiveBlocks();
};
} // namespace

TEST(MemoryManager, AllocOfZeroBytesIsNullAndCountsNothing)
{
    Usage before;
    // An empty request gives null even with zero-filling asked for, and null may be handed to Free
    // without touching the counters.
    EXPECT_EQ(MemoryManager::Alloc(0, kFile, __LINE__, true), nullptr);
    MemoryManager::Free(nullptr);
    EXPECT_EQ(MemoryManager::BytesInUse(), before.bytes);
    EXPECT_EQ(MemoryManager::LiveBlocks(), before.blocks);
}

TEST(MemoryManager, BlockCarriesHeaderWithCheckWordsAndCountsUsage)
{
    Usage before;
    void* p = MemoryManager::Alloc(24, kFile, __LINE__, true);
    ASSERT_NE(p, nullptr);
    // The header lies directly in front of the caller's bytes, so one step back from the block,
    // counted in headers, reaches it.
    const auto* header = static_cast<const MemoryBlockHeader*>(p) - 1;
    EXPECT_EQ(header->size, 24u);
    EXPECT_EQ(header->check1, 0xDEADC0DEu);
    EXPECT_EQ(header->check2, 0xBAADB00Bu);
    EXPECT_EQ(header->interior, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << "blocks keep the heap's 16-byte alignment";
    const auto* bytes = static_cast<const unsigned char*>(p);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(bytes[i], 0) << "zero-filled byte " << i;
    // Usage grows by the 24 bytes requested; the header isn't counted.
    EXPECT_EQ(MemoryManager::BytesInUse(), before.bytes + 24);
    EXPECT_EQ(MemoryManager::LiveBlocks(), before.blocks + 1);
    MemoryManager::Free(p);
    EXPECT_EQ(MemoryManager::BytesInUse(), before.bytes);
    EXPECT_EQ(MemoryManager::LiveBlocks(), before.blocks);
}

TEST(MemoryManager, RecognisesItsBlocksInteriorPointersAndNothingElse)
{
    auto* block = static_cast<unsigned char*>(MemoryManager::Alloc(256, kFile, __LINE__, true));
    EXPECT_TRUE(MemoryManager::IsManaged(block));
    EXPECT_FALSE(MemoryManager::IsManaged(nullptr));

    // An interior pointer: bit 31 and the offset back to the block in the word just in front of it.
    const uint32_t offset = 64;
    const uint32_t marker = 0x80000000u | offset;
    // The marker 0x80000040 goes into bytes 60 to 63, just in front of block + 64. Its low bits,
    // 64, lead back to the start of the block.
    std::memcpy(block + offset - 4, &marker, 4);
    EXPECT_TRUE(MemoryManager::IsManaged(block + offset));
    Usage before;
    MemoryManager::Free(block + offset); // releases nothing
    EXPECT_EQ(MemoryManager::LiveBlocks(), before.blocks);
    // Realloc hands an interior pointer back unchanged even for 1000 bytes, so the block behind it
    // keeps its 256. Only the Free of the block itself, at the end, releases it.
    EXPECT_EQ(MemoryManager::Realloc(block + offset, 1000, kFile, __LINE__, false), block + offset);

    const uint32_t tooFar = 0x80000000u | 8192u;
    // 8192 is the first offset out of range, so this word isn't taken for a marker although bit 31
    // is set.
    std::memcpy(block + 96 - 4, &tooFar, 4);
    EXPECT_FALSE(MemoryManager::IsManaged(block + 96)) << "offsets of 8192 and more are not interior";
    MemoryManager::Free(block);

    // Memory of the C heap is not engine memory, and Free hands it back to the C heap.
    void* foreign = std::malloc(64);
    std::memset(foreign, 0, 64);
    EXPECT_FALSE(MemoryManager::IsManaged(foreign));
    MemoryManager::Free(foreign);
}

TEST(MemoryManager, ReallocNeverShrinks)
{
    auto* p = static_cast<char*>(MemoryManager::Alloc(16, kFile, __LINE__, false));
    // Fifteen characters and the zero fill the block exactly, so a lost byte at its end would show
    // in the string comparison.
    std::memcpy(p, "fifteen chars..", 16);
    Usage before;
    for (size_t size : {size_t{0}, size_t{8}, size_t{16}})
    {
        // A size of 0 doesn't free the block either: the pointer stays valid and still needs its
        // own Free.
        EXPECT_EQ(MemoryManager::Realloc(p, size, kFile, __LINE__, false), p) << "size " << size;
        EXPECT_STREQ(p, "fifteen chars..");
        EXPECT_EQ((reinterpret_cast<MemoryBlockHeader*>(p) - 1)->size, 16u);
    }
    EXPECT_EQ(MemoryManager::BytesInUse(), before.bytes);
    MemoryManager::Free(p);
}

TEST(MemoryManager, GrowingKeepsOldBytesAndZeroFillsTheRest)
{
    auto* p = static_cast<unsigned char*>(MemoryManager::Alloc(10, kFile, __LINE__, false));
    // A distinct non-zero value in each byte tells kept bytes from zero-filled and from misplaced
    // ones.
    for (int i = 0; i < 10; ++i)
        p[i] = static_cast<unsigned char>(0xA0 + i);
    Usage before;
    // The old pointer must not be used after this call, since the block may have moved. The added
    // bytes are zero although the last argument is false.
    auto* q = static_cast<unsigned char*>(MemoryManager::Realloc(p, 20, kFile, __LINE__, false));
    ASSERT_NE(q, nullptr);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(q[i], 0xA0 + i);
    for (int i = 10; i < 20; ++i)
        EXPECT_EQ(q[i], 0) << "byte " << i;
    // Only the difference, 20 - 10, is added, and the block count stays because one block takes
    // the place of another.
    EXPECT_EQ(MemoryManager::BytesInUse(), before.bytes + 10);
    EXPECT_EQ(MemoryManager::LiveBlocks(), before.blocks);
    MemoryManager::Free(q);
}

TEST(MemoryManager, ReallocOfNullIsZeroFilledAndSetLengthStoresTheBlock)
{
    // With null there is no old block, so the call works as an allocation, and all eight bytes
    // count as new and are zeroed.
    auto* p = static_cast<unsigned char*>(MemoryManager::Realloc(nullptr, 8, kFile, __LINE__, false));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(p[i], 0);
    EXPECT_EQ(MemoryManager::Realloc(nullptr, 0, kFile, __LINE__, false), nullptr);
    MemoryManager::Free(p);

    int32_t* table = nullptr;
    // SetLength takes the address of the pointer and writes the block back through it. The length
    // is in bytes, hence the element size in the product.
    MemoryManager::SetLength(&table, 4 * sizeof(int32_t), kFile, __LINE__);
    ASSERT_NE(table, nullptr);
    table[3] = 7;
    // Growing from 16 to 400 bytes keeps the last old element, 7, and zeroes up to the last new
    // one.
    MemoryManager::SetLength(&table, 100 * sizeof(int32_t), kFile, __LINE__);
    EXPECT_EQ(table[3], 7);
    EXPECT_EQ(table[99], 0);
    MemoryManager::Free(table);
}

TEST(MemoryManager, CodeShorthandsUseTheManager)
{
    Usage before;
    void* p = ZVAlloc(32);
    EXPECT_TRUE(MemoryManager::IsManaged(p));
    p = ZVRealloc(p, 64);
    // The resized block counts once with its new size, 64, and not as 32 + 64.
    EXPECT_EQ(MemoryManager::BytesInUse(), before.bytes + 64);
    ZVFree(p);
    // VMFree takes a block from ZVAlloc just as ZVFree does.
    VMFree(ZVAlloc(5));
    EXPECT_EQ(MemoryManager::BytesInUse(), before.bytes);
    EXPECT_EQ(MemoryManager::LiveBlocks(), before.blocks);
}

TEST(MemoryManager, LogLineShowsBytesInUseInDecimalAndHexadecimal)
{
    // Other tests of this executable may hold engine memory: count from what is in use now.
    const int32_t before = MemoryManager::BytesInUse();
    void* a = MemoryManager::Alloc(100, kFile, __LINE__, false);
    void* b = MemoryManager::Alloc(28, kFile, __LINE__, false);
    char expected[64];
    // The two blocks add 100 + 28 = 128 bytes, which is 0x80, padded to eight digits.
    std::snprintf(expected, sizeof(expected), "Total memory used = %d(0x%08x) bytes\n", before + 128,
                  static_cast<unsigned>(before + 128));
    // The fixed text can only match when nothing else was in use; it then checks the expected
    // string itself against a literal.
    if (before == 0)
    {
        EXPECT_STREQ(expected, "Total memory used = 128(0x00000080) bytes\n");
    }
    ::testing::internal::CaptureStdout();
    MemoryManager_LogUsage();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), expected);
    MemoryManager::Free(a);
    MemoryManager::Free(b);
}

// A 64-bit process may hold more than 2 GiB of engine memory: the count and its log line go on past it.
TEST(MemoryManager, UsagePastTwoGigabytesIsCountedAndLoggedWhole)
{
    const int64_t before = MemoryManager::BytesInUse();
    // Zero-filled, so the system maps the pages only when they are touched: nothing here touches them.
    const size_t size = (size_t(1) << 31) + 16;
    // The size is 2^31 + 16 = 2147483664, which is 17 more than a signed 32-bit count can hold.
    void* p = MemoryManager::Alloc(size, kFile, __LINE__, true);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(MemoryManager::BytesInUse(), before + int64_t(size));
    char expected[80];
    // The 64-bit formats print the sum whole; starting from zero usage the hexadecimal part would
    // be 0x80000010.
    std::snprintf(expected, sizeof(expected), "Total memory used = %lld(0x%08llx) bytes\n",
                  static_cast<long long>(before + int64_t(size)), static_cast<unsigned long long>(before + int64_t(size)));
    ::testing::internal::CaptureStdout();
    MemoryManager_LogUsage();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), expected);
    MemoryManager::Free(p);
    EXPECT_EQ(MemoryManager::BytesInUse(), before);
}

// The audio, HTTP and loader threads allocate beside the main thread: no update of the counters may be lost.
TEST(MemoryManager, CountersStayExactUnderAllocationFromManyThreads)
{
    // Read before the first thread starts, so it includes none of their blocks.
    const Usage before;
    constexpr int kThreads = 4, kRounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [t]
            {
                for (int i = 0; i < kRounds; ++i)
                {
                    // Sizes run from 8 to 31 and are shifted by the thread's number, so a lost
                    // update tends to leave a difference in the byte total. Each thread frees what
                    // it allocated, so the 80000 pairs must cancel out.
                    void* p = MemoryManager::Alloc(size_t(8 + (i + t) % 24), kFile, __LINE__, false);
                    MemoryManager::Free(p);
                }
            });
    // All threads must be joined before the second snapshot, or blocks still in use would be
    // counted.
    for (std::thread& thread : threads)
        thread.join();
    const Usage after;
    EXPECT_EQ(after.bytes, before.bytes);
    EXPECT_EQ(after.blocks, before.blocks);
}

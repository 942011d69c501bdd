/*
 * Checks how the process ends when memory runs out: a message with the size on standard output,
 * then exit code -1, which the parent sees as 255 because only the low eight bits survive. Each
 * case runs in a child process, since the routine under test does not return. The report is
 * reached by a direct call, by a failing operator new, by the engine's allocator and by a refused
 * large page block.
 */
#include "Files/Base/RunConfig.h"
#include "Platform/MemoryManager.h"
#include "Platform/Sanitizers.h"
#include "Win32/OutOfMemory.h"

#include "tests/fixtures/ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <new>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace
{
using Fixture::ChildResult;
using Fixture::RunChild;

TEST(OutOfMemory, HeadlessPrintsTheSizeAndExitsWithMinusOne)
{
    ChildResult result = RunChild(
        []
        {
            g_HeadlessNoDialogs = true;
            // The size needs more than 32 bits, so a count cut to 32 bits on its way to the
            // message would show.
            Run_OutOfMemory(123456789012ull);
        });
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_EQ(result.out, "Out of Memory allocating 123456789012 bytes\n");
}

TEST(OutOfMemory, AFailingNewEndsTheProcessThroughTheHandler)
{
#if SKARNHOLD_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address sanitizer reports impossible allocations itself";
#else
    ChildResult result = RunChild(
        []
        {
            g_HeadlessNoDialogs = true;
            Run_InstallOutOfMemoryHandler();
            // Volatile keeps the compiler from working with a known size. 2^62 is still below the
            // largest object size of a 64-bit build, so the request reaches the allocator instead
            // of being refused as a bad array length.
            volatile size_t huge = static_cast<size_t>(1) << 62;
            char* p = new char[huge];
            std::printf("allocated %p\n", static_cast<void*>(p));
        });
    EXPECT_EQ(result.exitCode, 255);
    // A new-handler is called without arguments, so only the start of the message is compared
    // here, not the number.
    EXPECT_EQ(result.out.rfind("Out of Memory allocating ", 0), 0u) << result.out;
#endif
}

TEST(OutOfMemory, AFailingEngineAllocationReportsTheSizeItAskedFor)
{
#if SKARNHOLD_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address sanitizer reports impossible allocations itself";
#else
    ChildResult result = RunChild(
        []
        {
            g_HeadlessNoDialogs = true;
            Run_InstallOutOfMemoryHandler();
            volatile size_t huge = static_cast<size_t>(1) << 62;
            void* p = MemoryManager::Alloc(huge, __FILE__, __LINE__, false);
            std::printf("allocated %p\n", p);
        });
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_EQ(result.out, "Out of Memory allocating 4611686018427387904 bytes\n");
#endif
}
// The large blocks that instances are carved from come from the system directly, not through operator new: when
// the system has none to give, the process still ends through the handler, not through an exception nothing
// catches.
TEST(OutOfMemory, ALargePageBlockTheSystemCannotGiveEndsTheProcessThroughTheHandler)
{
#if SKARNHOLD_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address sanitizer needs address space of its own beyond any limit set here";
#else
    ChildResult result = RunChild(
        []
        {
            g_HeadlessNoDialogs = true;
            Run_InstallOutOfMemoryHandler();
            // The address space in use, and 1 MiB more: a mapping of two large pages cannot be had.
            unsigned long pages = 0;
            if (FILE* statm = std::fopen("/proc/self/statm", "r"))
            {
                if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
                std::fclose(statm);
            }
            // The first field of statm is the total size in pages. With 5000 pages of 4096 bytes
            // the limit is 20480000 + 1048576 = 21528576 bytes, which leaves too little room for
            // the 4194304 bytes of the block.
            const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(1) << 20);
            const rlimit space = {limit, limit};
            if (pages == 0 || setrlimit(RLIMIT_AS, &space) != 0)
            {
                std::printf("no limit\n");
                return;
            }
            void* block = MemoryManager::AllocLargePageBlock();
            std::printf("allocated %p\n", block);
        });
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_EQ(result.out, "Out of Memory allocating 4194304 bytes\n");
#endif
}
} // namespace

#include "Files/Base/RunConfig.h"
#include "Platform/MemoryManager.h"
#include "Platform/Sanitizers.h"
#include "Win32/OutOfMemory.h"

#include "tests/fixtures/ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <new>
#include <string>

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
            volatile size_t huge = static_cast<size_t>(1) << 62;
            char* p = new char[huge];
            std::printf("allocated %p\n", static_cast<void*>(p));
        });
    EXPECT_EQ(result.exitCode, 255);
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
} // namespace

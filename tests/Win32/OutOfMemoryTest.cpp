#include "Win32/OutOfMemory.h"
#include "Win32/RunConfig.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <new>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
struct ChildResult
{
    int exitCode = -1;
    std::string out;
};

template <typename Body> ChildResult RunChild(Body body)
{
    ChildResult result;
    int fds[2];
    if (pipe(fds) != 0) return result;
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0)
    {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        body();
        _exit(0);
    }
    close(fds[1]);
    char buffer[512];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        result.out.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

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
#if defined(__SANITIZE_ADDRESS__)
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
} // namespace

#include "Host/Win32/CrashHandler.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
struct ChildResult
{
    int exitCode = -1;
    bool signalled = false;
    std::string out;
};

// Runs body in a child process with its standard output captured.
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
    result.signalled = WIFSIGNALED(status);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

void Hook(int type, const char* file, int line, const char* text)
{
    std::printf("Error type %d at %s line %d in %s", type, file, line, text);
    std::fflush(stdout);
    _exit(1);
}

TEST(ProcessCrash, AFaultPrintsTheLineAndExitsWithOne)
{
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
    {
        ChildResult result = RunChild(
            [signal]
            {
                Host_InstallFaultHandler("Exception detected during the unit tests!\n");
                raise(signal);
            });
        EXPECT_FALSE(result.signalled) << signal;
        EXPECT_EQ(result.exitCode, 1) << signal;
        EXPECT_EQ(result.out, "Exception detected during the unit tests!\n") << signal;
    }
}

// Deep enough to overflow any default stack; the bound keeps the compiler from calling it endless.
int Recurse(int depth)
{
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (depth > (1 << 30)) return frame[0];
    return Recurse(depth + 1) + frame[0];
}

TEST(ProcessCrash, AStackOverflowStillReachesTheHandler)
{
    ChildResult result = RunChild(
        []
        {
            Host_InstallFaultHandler("fault\n");
            std::printf("%d", Recurse(0));
        });
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "fault\n");
}

TEST(ProcessCrash, AnAbortOrUncaughtExceptionGoesToTheRuntimeErrorHook)
{
    ChildResult aborted = RunChild(
        []
        {
            Host_InstallRuntimeErrorHook(Hook);
            std::abort();
        });
    EXPECT_EQ(aborted.exitCode, 1);
    EXPECT_EQ(aborted.out.rfind("Error type 1 at ", 0), 0u) << aborted.out;

    ChildResult thrown = RunChild(
        []
        {
            Host_InstallRuntimeErrorHook(Hook);
            throw std::runtime_error("broken invariant");
        });
    EXPECT_EQ(thrown.exitCode, 1);
    EXPECT_NE(thrown.out.find("broken invariant"), std::string::npos) << thrown.out;
}
} // namespace

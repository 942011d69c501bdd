/*
 * Runs each crash in a child process, because the handlers under test end the process they run in.
 * The child installs a handler and then fails on purpose, while the parent judges it by exit code,
 * captured output and, for raised signals, whether a signal killed it. Faults must print a fixed
 * line, whereas an abort or an uncaught exception must arrive at Hook.
 */
#include "Host/Win32/CrashHandler.h"

#include "tests/fixtures/ChildProcess.h"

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
using Fixture::ChildResult;
using Fixture::RunChild;

// Flushes by hand because _exit leaves stdio buffers unwritten, and the parent looks for this
// text.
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

// Standard output a pipe whose reader has gone: the line is lost, but the run still ends with its code.
TEST(ProcessCrash, AFaultWithStandardOutputUnreadStillExitsWithOne)
{
    ChildResult result = RunChild(
        []
        {
            int ends[2];
            if (pipe(ends) != 0) _exit(3);
            // With the only read end closed, writing to the pipe raises SIGPIPE, whose default
            // action would kill the child before it could exit with 1.
            close(ends[0]);
            dup2(ends[1], STDOUT_FILENO);
            Host_InstallFaultHandler("fault\n");
            raise(SIGSEGV);
        });
    EXPECT_FALSE(result.signalled);
    EXPECT_EQ(result.exitCode, 1);
}

// Deep enough to overflow any default stack; the bound keeps the compiler from calling it endless.
int Recurse(int depth)
{
    // Each call takes at least 1 KiB, so a stack of 8 MiB is gone within 8192 calls, long before
    // the bound.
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

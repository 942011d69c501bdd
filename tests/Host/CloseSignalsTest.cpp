// Close requests by signal: the first asks the game to close, and once the frame loop has taken it a second
// one ends the process at once instead of queueing another request.
#include "Host/Win32/CloseSignals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Runs the steps in a child process; how it ended.
int InChild(void (*steps)())
{
    const pid_t child = fork();
    if (child == 0)
    {
        steps();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}
} // namespace

TEST(CloseSignals, TheFirstSignalIsAQuietRequestTakenOnce)
{
    const int status = InChild([] {
        Host_InstallCloseSignals();
        if (Host_TakeCloseRequest()) _exit(2);
        raise(SIGTERM);
        if (!Host_TakeCloseRequest()) _exit(3);
        if (Host_TakeCloseRequest()) _exit(4);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(CloseSignals, ASecondSignalEndsTheProcessAtOnce)
{
    static int s_Signal;
    for (const int signal : {SIGTERM, SIGINT})
    {
        s_Signal = signal;
        // Taken by the frame loop, then asked again while the game's end runs.
        int status = InChild([] {
            Host_InstallCloseSignals();
            raise(s_Signal);
            Host_TakeCloseRequest();
            raise(s_Signal);
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << "signal " << signal << ": the process went on to end normally";
        EXPECT_EQ(WTERMSIG(status), signal);
        // Two before the frame loop looked end it as well.
        status = InChild([] {
            Host_InstallCloseSignals();
            raise(s_Signal);
            raise(s_Signal);
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << "signal " << signal;
        EXPECT_EQ(WTERMSIG(status), signal);
    }
}

// Programs started from the game: waited for or not, and never left behind once they have ended.
#include "Host/Win32/SafeFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>

#include <time.h>
#include <unistd.h>

TEST(Spawn, ProgramsStartWaitedOrCollectedOnceEnded)
{
    EXPECT_TRUE(Host_SpawnProcess("true", "", nullptr, true, nullptr));
    EXPECT_FALSE(Host_SpawnProcess("no-such-program-anywhere", "", nullptr, true, nullptr));
    EXPECT_FALSE(Host_SpawnProcess("", "", nullptr, false, nullptr));

    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Host_SpawnProcess("true", "", nullptr, false, nullptr));
    // The three end at once; wait for that (a bounded wait: a few seconds at most).
    int32_t left = Host_UnwaitedChildren();
    for (int tries = 0; tries < 500 && left > 0; ++tries)
    {
        struct timespec pause{0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
        left = Host_UnwaitedChildren();
    }
    EXPECT_EQ(left, 0) << "ended programs are collected";
}

// A program started from the game begins with the default handling of every signal, whatever the game's process
// chose for its own: the game ignores the broken-pipe signal once its networking starts, and a program that
// inherited that would write on for ever into a pipe nobody reads.
TEST(Spawn, AProgramStartsWithTheDefaultSignalHandling)
{
    const std::string mark = ::testing::TempDir() + "spawn-survived-" + std::to_string(getpid());
    std::remove(mark.c_str());
    void (*saved)(int) = std::signal(SIGPIPE, SIG_IGN);
    // The shell sends itself the signal: with the default handling it ends there and writes nothing.
    const std::string script = "\"kill -PIPE $$; echo survived > " + mark + "\"";
    Host_SpawnProcess("sh", ("-c " + script).c_str(), nullptr, true, nullptr);
    std::signal(SIGPIPE, saved);
    EXPECT_NE(access(mark.c_str(), F_OK), 0) << "the program ignored the broken-pipe signal as the game does";
    std::remove(mark.c_str());
}

// Programs started from the game: waited for or not, and never left behind once they have ended.
#include "Host/Win32/SafeFile.h"

#include <gtest/gtest.h>

#include <time.h>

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

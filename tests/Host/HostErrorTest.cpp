/*
 * Sets, reads and clears the host's error text from two threads, showing that a thread reads back
 * only its own text until that is replaced or cleared.
 */
#include "Host/System/HostError.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

TEST(HostError, AFailureKeepsItsTextForItsOwnThreadUntilCleared)
{
    Host_ClearError();
    EXPECT_STREQ(Host_GetError(), "");
    EXPECT_FALSE(Host_SetError("context creation failed: %s (%04x)", "no display", 0x8cd6u))
        << "a failing call can end with return Host_SetError(...)";
    EXPECT_STREQ(Host_GetError(), "context creation failed: no display (8cd6)");

    std::string seenElsewhere = "unset";
    // The worker is joined at once, so seenElsewhere is filled before it is read, and the worker's
    // own failure is already set when this thread's text is checked again.
    std::thread(
        [&]
        {
            seenElsewhere = Host_GetError();
            Host_SetError("a worker's own failure");
        })
        .join();
    EXPECT_EQ(seenElsewhere, "") << "another thread's failure is not this one's";
    EXPECT_STREQ(Host_GetError(), "context creation failed: no display (8cd6)");

    // A log longer than any fixed buffer is kept whole.
    const std::string log(5000, 'x');
    Host_SetError("program failed to link:\n%s", log.c_str());
    EXPECT_EQ(std::string(Host_GetError()), "program failed to link:\n" + log);

    Host_ClearError();
    EXPECT_STREQ(Host_GetError(), "");
}

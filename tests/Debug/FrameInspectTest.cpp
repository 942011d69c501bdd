// The frame list of "-inspectat": whole decimal frame numbers separated by commas, and nothing else.
#include "Files/Debug/FrameInspect.h"
#include "tests/fixtures/ContainerFixtures.h"
#include "tests/fixtures/ContainerRun.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// Feeds the parser a table of lists directly, then starts the built runner with a bad list to see
// the refusal reach the exit code and the error output.
TEST(FrameInspect, FrameListsAreWholeNumbersAndABadItemIsNamed)
{
    struct Case
    {
        const char* list;
        bool ok;
        std::set<int64_t> frames;
        // Compared only when ok is false: the first refused item exactly as written, so "1,,2" and
        // "1," both give an empty one.
        const char* bad;
    };
    // 9223372036854775807 is the largest int64_t, so one more must be refused, not wrapped; the
    // repeated 12 collapses in the set.
    const Case cases[] = {
        {"", true, {}, ""},
        {"0", true, {0}, ""},
        {"12,3,12,9223372036854775807", true, {3, 12, 9223372036854775807}, ""},
        {"1e2,2.5", false, {}, "1e2"},
        {"1,2.5", false, {}, "2.5"},
        {"1,,2", false, {}, ""},
        {"1,", false, {}, ""},
        {"-1", false, {}, "-1"},
        {"+4", false, {}, "+4"},
        {" 4", false, {}, " 4"},
        {"9223372036854775808", false, {}, "9223372036854775808"},
        {"x", false, {}, "x"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.list);
        // The 77 must be gone after every call, failures included: "1,2.5" may not leave even its
        // valid 1 behind.
        std::set<int64_t> frames = {77};
        std::string bad = "unset";
        EXPECT_EQ(FrameInspect_ParseFrames(c.list, &frames, &bad), c.ok);
        EXPECT_EQ(frames, c.frames);
        if (!c.ok)
        {
            EXPECT_EQ(bad, c.bad);
        }
    }
}

TEST(FrameInspect, ABadFrameListEndsTheStartWithTheItemNamed)
{
    if (!Fixture::RunnerBuilt()) GTEST_SKIP() << "skarnhold-runner is not built beside the tests";
    // Both items are bad, and the message must quote the first.
    const Fixture::RunResult run =
        Fixture::RunRunnerOn(Fixture::MinimalContainer(), "-inspect inspect.txt -inspectat 1e2,2.5");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("-inspectat: \"1e2\" is not a frame number"), std::string::npos) << run.err;
}

// The debug-data container beside the game file: its three tables, and broken files that are refused.
#include "Files/Runner/LoadGame.h"
#include "tests/fixtures/ContainerFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Builds small debug containers and checks what the loader keeps in g_DebugData and what it
// prints. Load clears that shared state before each call, so a table found afterwards comes from
// the bytes just given, and it captures standard output so that tests can compare the log.
bool Load(std::vector<uint8_t>& bytes, std::string* log = nullptr)
{
    testing::internal::CaptureStdout();
    g_DebugData = {};
    const bool ok = DebugFile_Load(bytes.data(), static_cast<uint32_t>(bytes.size()));
    const std::string out = testing::internal::GetCapturedStdout();
    if (log) *log = out;
    return ok;
}
} // namespace

TEST(DebugData, KeepsTheTablesAfterTheirCountsAndSkipsAnEmptyDbgi)
{
    Pack::CContainerWriter w;
    w.AddRaw("DBGI", {});
    // The first word is the count 2, so pSCPT must start at the word after it, 8.
    w.AddRaw("SCPT", {2, 0, 0, 0, 8, 0, 0, 0, 12, 0, 0, 0});
    w.AddRaw("INST", {5, 0, 0, 0, 1, 2});
    std::vector<uint8_t> bytes = w.Finish();
    std::string log;
    ASSERT_TRUE(Load(bytes, &log));
    EXPECT_EQ(g_DebugData.pDBGI, nullptr);
    ASSERT_NE(g_DebugData.pSCPT, nullptr);
    EXPECT_EQ(g_DebugData.scptCount, 2u);
    EXPECT_EQ(g_DebugData.pSCPT[0], 8);
    EXPECT_EQ(g_DebugData.instCount, 5u);
    EXPECT_EQ(g_DebugData.pINST[1], 2);
    EXPECT_EQ(log, "Process Chunk: DBGI   0\nProcess Chunk: SCPT   12\nProcess Chunk: INST   6\n");
    g_DebugData = {};
}

TEST(DebugData, BrokenFilesKeepNothing)
{
    Pack::CContainerWriter w;
    // A count of 9 cannot fit in the 4 bytes that follow. The second file ends one byte before its
    // stated size, and the third has 2 bytes where a 4-byte count is needed.
    w.AddRaw("DBGI", {9, 0, 0, 0, 1, 0, 0, 0});
    std::vector<uint8_t> tooMany = w.Finish();
    std::vector<uint8_t> cut = tooMany;
    cut.pop_back();
    Pack::CContainerWriter w2;
    w2.AddRaw("SCPT", {1, 0});
    std::vector<uint8_t> tiny = w2.Finish();
    for (std::vector<uint8_t>* b : {&tooMany, &cut, &tiny})
    {
        std::string log;
        EXPECT_FALSE(Load(*b, &log));
        EXPECT_EQ(g_DebugData.pDBGI, nullptr);
        EXPECT_EQ(g_DebugData.pSCPT, nullptr);
        EXPECT_NE(log.find("Corrupt debug data: "), std::string::npos) << log;
    }
}

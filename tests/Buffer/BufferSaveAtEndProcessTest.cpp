// Asynchronous saves in a real run: a save the game asked for is written even when the game ends, or hands over
// to another game, before the frame that would have finished it.
#include "tests/fixtures/CallsGame.h"
#include "tests/fixtures/ContainerRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(BufferSaveAtEndProcess, ASaveAskedForBeforeTheGameEndsIsWritten)
{
    if (!Fixture::TestRunnerBuilt()) GTEST_SKIP() << "skarnhold-testrunner is not built beside the tests";
    Fixture::CProcessSaveArea save;
    // "abcd" as a little-endian 32-bit number.
    const std::vector<std::string> calls = {
        "Create 0 buffer_create 4 0 1 > b",
        "Create 0 buffer_poke $b 0 5 1684234849",
        "Create 0 buffer_save_async $b \"last.bin\" 0 4",
        "Create 0 buffer_async_group_begin \"slot\"",
        "Create 0 buffer_save_async $b \"grouped.bin\" 1 2",
        "Create 0 buffer_async_group_end",
        "Create 0 buffer_load_async $b \"last.bin\" 0 -1",
        "Create 0 game_end",
    };
    Fixture::RunOptions options;
    options.files = {{"calls.txt", Fixture::CallsFile(calls)}};
    const Fixture::RunResult run = Fixture::RunProcessOn(Fixture::CallsGame(Fixture::CallsScene{}), options);
    EXPECT_EQ(run.exitCode, 0) << run.err << run.output;
    auto text = [&](const char* name) {
        const std::vector<uint8_t> bytes = save.Read(name);
        return std::string(bytes.begin(), bytes.end());
    };
    EXPECT_EQ(text("default/last.bin"), "abcd") << run.output;
    EXPECT_EQ(text("slot/grouped.bin"), "bc") << run.output;
}

// Data structures across whole runs of the runner with the test link: a machine-bound map file written by
// one run and read by the next, and a grid resized to nothing ending the run.
#include "Files/Object/Event_Class.h"
#include "tests/Frame/FrameScenes.h"
#include "tests/fixtures/ContainerRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace FrameScene;
using Fixture::RunOptions;
using Fixture::RunProcessOn;
using Fixture::RunResult;

namespace
{
namespace fs = std::filesystem;

class DsProcess : public ::testing::Test
{
protected:
    // A skip here leaves m_Data empty, and TearDown still runs after it.
    void SetUp() override
    {
        if (!Fixture::TestRunnerBuilt()) GTEST_SKIP() << "skarnhold-testrunner is not built beside the tests";
        // The runs share a save area of their own, which the child processes inherit.
        m_Data = fs::temp_directory_path() / ("ds-process-" + std::to_string(::getpid()));
        // The process id keeps test processes running side by side apart; tests within one process
        // reuse the path, which TearDown has emptied by then.
        fs::create_directories(m_Data);
        // The old value is copied before setenv, which may invalidate the pointer getenv gave.
        // m_HadData tells a variable that was unset from one that was set but empty.
        const char* old = std::getenv("XDG_DATA_HOME");
        m_HadData = old != nullptr;
        if (m_HadData) m_OldData = old;
        setenv("XDG_DATA_HOME", m_Data.c_str(), 1);
    }
    void TearDown() override
    {
        if (m_Data.empty()) return;
        if (m_HadData)
            setenv("XDG_DATA_HOME", m_OldData.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        fs::remove_all(m_Data);
    }

    // Searches every level below the save area, so the test need not know which subfolder the
    // runner picks. The path is empty when nothing matches.
    fs::path FindSaved(const char* name) const
    {
        for (const auto& entry : fs::recursive_directory_iterator(m_Data))
            if (entry.path().filename() == name) return entry.path();
        return {};
    }

    // One room with one instance, 100001, whose Step runs the given test code.
    static std::vector<uint8_t> OneStep(int32_t code)
    {
        return Container({Object("obj_ds", {{EVENT_STEP, EVENT_STEP_NORMAL, code}})}, {Room("rm", {Place(0, 100001)})});
    }

    fs::path m_Data;
    bool m_HadData = false;
    std::string m_OldData;
};
} // namespace

// Each run reports what it loaded and saves a higher count: the first finds nothing, the second
// reads 1 and leaves 2.
TEST_F(DsProcess, ASecureMapSavedInOneRunLoadsInTheNextButNotAfterItsFirstByteChanged)
{
    const std::vector<uint8_t> container = OneStep(TEST_CODE_SECURE_MAP);
    RunResult first = RunProcessOn(container, RunOptions{});
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_NE(first.output.find("secure none"), std::string::npos) << first.output;
    const fs::path saved = FindSaved("secure.dat");
    ASSERT_FALSE(saved.empty()) << "the first run saves secure.dat in the save area";

    RunResult second = RunProcessOn(container, RunOptions{});
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_NE(second.output.find("secure runs 1"), std::string::npos) << second.output;

    // The file now holds runs 2; one changed byte at the front and it no longer loads.
    {
        // Opening for both reading and writing keeps the rest of the file, where writing alone
        // would truncate it. The block closes the stream, so the byte is on disk before the third
        // run starts.
        std::fstream file(saved, std::ios::in | std::ios::out | std::ios::binary);
        char first_byte = 0;
        file.read(&first_byte, 1);
        // Picks a byte that surely differs: 'A' becomes 'B', anything else becomes 'A'.
        first_byte = first_byte == 'A' ? 'B' : 'A';
        // The read moved the position to 1, and a file stream needs a seek between reading and
        // writing.
        file.seekp(0);
        file.write(&first_byte, 1);
    }
    RunResult third = RunProcessOn(container, RunOptions{});
    EXPECT_EQ(third.exitCode, 0) << third.err;
    EXPECT_NE(third.output.find("secure none"), std::string::npos) << third.output;
    EXPECT_EQ(third.output.find("secure runs"), std::string::npos) << third.output;
}

TEST_F(DsProcess, ResizingAGridToNothingEndsTheRunWithItsMessageAndExitCodeOne)
{
    RunResult run = RunProcessOn(OneStep(TEST_CODE_GRID_RESIZE_0), RunOptions{});
    EXPECT_EQ(run.exitCode, 1) << run.err << run.output;
    // The message is accepted from whichever stream or log carries it.
    const std::string all = run.out + run.err + run.output + run.debugLog;
    EXPECT_NE(all.find("Error: Can not resize a grid with a dimension of <=0"), std::string::npos) << all;
    // With a single instance, two Step lines in a row would mean that a second frame had begun.
    EXPECT_EQ(run.output.find("event Step obj_ds 100001\nevent Step"), std::string::npos) << "the run ends in its first Step";
}

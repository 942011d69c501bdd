#include "tests/fixtures/ContainerFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
struct RunResult
{
    int exitCode = -1;
    std::string out;
    std::string err;
    std::string log; // "log.txt" of the run's folder, for -debugoutput and -output
};

// The build folder: SKARNHOLD_BUILD_DIR, else the folder above this test executable's own.
fs::path BuildDir()
{
    if (const char* dir = std::getenv("SKARNHOLD_BUILD_DIR")) return dir;
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : self.parent_path().parent_path();
}

// Runs the built runner in a fresh folder with its standard output and error captured in files; environment,
// when given, holds assignments that come after the offscreen video driver's and so win over it.
RunResult RunRunner(const std::string& arguments, const std::vector<uint8_t>* container = nullptr,
                    const std::string& environment = "")
{
    std::string buildDir = BuildDir().string();
    RunResult result;
    char pattern[] = "/tmp/entryXXXXXX";
    if (mkdtemp(pattern) == nullptr) return result;
    fs::path folder = pattern;
    if (container != nullptr && !Fixture::WriteFile((folder / "game.win").string(), *container)) return result;
    std::string command = "cd '" + folder.string() + "' && SDL_VIDEODRIVER=offscreen " + environment + " '" +
                          buildDir + "/skarnhold-runner' " + arguments + " >out.txt 2>err.txt";
    int status = std::system(command.c_str());
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    auto read = [&](const char* name)
    {
        std::string text;
        if (FILE* file = std::fopen((folder / name).c_str(), "rb"))
        {
            char buffer[4096];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
                text.append(buffer, n);
            std::fclose(file);
        }
        return text;
    };
    result.out = read("out.txt");
    result.err = read("err.txt");
    result.log = read("log.txt");
    fs::remove_all(folder);
    return result;
}

class ProcessEntry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!fs::exists(BuildDir() / "skarnhold-runner"))
            GTEST_SKIP() << "skarnhold-runner is not built beside the tests";
    }
};

TEST_F(ProcessEntry, HeadlessRunWithoutAContainerReportsOnStandardErrorAndExitsWithOne)
{
    RunResult run = RunRunner("-headless");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Unable to find game!!: "), std::string::npos) << run.err;
    // Headless: the console says nothing on standard output.
    EXPECT_EQ(run.out, "");
}

TEST_F(ProcessEntry, MissingGameFileIsNamedInTheMessage)
{
    RunResult run = RunRunner("-headless -game \"no such game.win\"");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Unable to find game!!: /"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("/no such game.win"), std::string::npos) << run.err;
}

TEST_F(ProcessEntry, WithoutHeadlessTheRunnerConsoleLogsTheStartUp)
{
    RunResult run = RunRunner("-game missing.win");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("*     Zuvo Works Runner v1.0(999)[r32908]    *"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("Unable to find game!!: "), std::string::npos) << run.err;
}

TEST_F(ProcessEntry, DebugOutputFileReceivesTheRunnerConsoleEvenWhenHeadless)
{
    RunResult run = RunRunner("-headless -debugoutput log.txt -game missing.win");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.log.find("*     Zuvo Works Runner v1.0(999)[r32908]    *"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("RunnerLoadGame: "), std::string::npos) << run.log;
}
TEST_F(ProcessEntry, AGraphicsStartThatFailsIsReportedOnceByTheDeviceLayer)
{
    // No video driver to run on: the display reports no usable colour depth, and the device layer says so.
    std::vector<uint8_t> container = Fixture::MinimalContainer();
    RunResult run = RunRunner("-headless -debugoutput log.txt -game game.win", &container,
                              "SDL_VIDEODRIVER=no-such-driver");
    EXPECT_EQ(run.exitCode, 1);
    const std::string reason = "This program requires 16-bit (High Color) or 32-bit (Full Color) mode.";
    const size_t first = run.err.find(reason);
    EXPECT_NE(first, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(reason, first + 1), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Failed to initialise the graphics device"), std::string::npos) << run.err;
    EXPECT_EQ(run.log.find("IO Init\n"), std::string::npos) << run.log;
}

TEST_F(ProcessEntry, AFixtureContainerRunsTheStartUpStepsInOrder)
{
    std::vector<uint8_t> container = Fixture::MinimalContainer();
    RunResult run = RunRunner("-headless -debugoutput log.txt -game game.win", &container);
    EXPECT_EQ(run.out, "");
    const char* steps[] = {
        "Zuvo Works Runner v1.0(999)[r32908]",
        "RunnerLoadGame: /",
        "Get Resolution\n",
        // Reading the high-score file finds the save area first, which logs it once.
        "HighScore..",
        "Game..Math..Graphic..Action..File..Resource..Interaction..3D..Particle..Misc..DS..Sound..Physics..Gamepad..",
        // The four pads announce themselves while the gamepad built-ins register.
        "GAMEPAD: 4 axis values (last) at 0x",
        // The service group reads its achievement cache, naming the save folder on the way.
        "Buffers..Networking..Shaders..InitPushFunctions...Zuvo..",
        "Fini\n",
        "Create Window\n",
        "Init Graphics\n",
        "IO Init\n",
        "Process Messages\n",
        "Splash!\n",
        "Start Frame\n",
        "Part Create Textures\n",
        "Debug Init Remote Interface\n",
        "VM Init\n",
        "Create Score Form\n",
        "Create Load Form\n",
        "Create Error Form\n",
        "Do The Work\n",
        "LoadGameData()\n"};
    size_t at = 0;
    for (const char* step : steps)
    {
        size_t found = run.log.find(step, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << step << "\nlog:\n" << run.log;
        at = found + 1;
    }
}
} // namespace

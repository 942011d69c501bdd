#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
struct RunResult
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// The build folder: SKARNHOLD_BUILD_DIR, else the folder above this test executable's own.
fs::path BuildDir()
{
    if (const char* dir = std::getenv("SKARNHOLD_BUILD_DIR")) return dir;
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : self.parent_path().parent_path();
}

// Runs the built runner in a fresh folder with its standard output and error captured in files.
RunResult RunRunner(const std::string& arguments)
{
    std::string buildDir = BuildDir().string();
    RunResult result;
    char pattern[] = "/tmp/entryXXXXXX";
    if (mkdtemp(pattern) == nullptr) return result;
    fs::path folder = pattern;
    std::string command = "cd '" + folder.string() + "' && SDL_VIDEODRIVER=offscreen '" + buildDir +
                          "/skarnhold-runner' " + arguments + " >out.txt 2>err.txt";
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

} // namespace

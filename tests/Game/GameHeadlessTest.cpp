// skarnhold itself, headless: the master controller walks from start-up into the logo and notes each entry
// state on the debug console, in order.
#include "tests/fixtures/ContainerRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
std::string ReadAll(const std::string& path)
{
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "r"))
    {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}
} // namespace

TEST(GameHeadless, ControllerWalksIntoTheLogoAndLogsEachState)
{
    const std::string exe = Fixture::BuildFolder() + "/skarnhold";
    if (!std::filesystem::exists(exe)) GTEST_SKIP() << "skarnhold is not built";
    const std::string folder = testing::TempDir() + "skarnhold_fsm_" + std::to_string(getpid());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The game's debug console goes to the -output file.
    const std::string log = folder + "/game.txt";
    pid_t child = fork();
    if (child == 0)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // Nothing here looks at pixels: the null graphics device plays the game without drawing it.
        setenv("SKARNHOLD_GRAPHICS", "null", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
        execl(exe.c_str(), exe.c_str(), "-headless", "-output", log.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(child, 0);
    const std::string last = "FSM_GAME: LOGO [INI] -> LOGO [EXE]";
    // Start-up decodes the music first, which takes a while on a busy machine.
    std::string text;
    for (int i = 0; i < 2400 && text.find(last) == std::string::npos; ++i)
    {
        usleep(50000);
        text = ReadAll(log);
    }
    kill(child, SIGTERM);
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 600 && !ended; ++i)
    {
        ended = waitpid(child, &status, WNOHANG) == child;
        if (!ended) usleep(50000);
    }
    if (!ended)
    {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    std::vector<std::string> states;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("FSM_GAME: ", 0) == 0) states.push_back(line);
    const std::vector<std::string> expected = {"FSM_GAME: STARTUP [INI] -> LOGO [INI]", last};
    EXPECT_EQ(states, expected) << text;
    EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "closes cleanly on a close request";
}

// skarnhold itself, headless, with our local Steam client running: once the client reports statistics
// ready and the user logged on, the master controller brings the platform's achievements in step with its
// own table, and the client stores them in its folder. Without the client the game plays on.
#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/ContainerRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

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

TEST(GameSteam, AchievementSyncLandsInTheClientFolder)
{
    const std::string exe = Fixture::BuildFolder() + "/skarnhold";
    if (!std::filesystem::exists(exe)) GTEST_SKIP() << "skarnhold is not built";
    const std::string folder = testing::TempDir() + "skarnhold_steam_" + std::to_string(getpid());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder + "/client");
    const std::string client = std::filesystem::absolute(folder + "/client").string();
    pid_t child = fork();
    if (child == 0)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // Nothing here looks at pixels: the null graphics device plays the game without drawing it.
        setenv("SKARNHOLD_GRAPHICS", "null", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
        setenv("SKARNHOLD_STEAM_DIR", client.c_str(), 1);
        execl(exe.c_str(), exe.c_str(), "-headless", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(child, 0);
    std::string calls;
    for (int i = 0; i < 2400 && calls.find("StoreStats") == std::string::npos; ++i)
    {
        usleep(50000);
        calls = ReadAll(client + "/calls.log");
    }
    Fixture::StopChild(child);
    // A fresh player holds none of the 17: each is cleared, then one store for all of them.
    EXPECT_NE(calls.find("ClearAchievement ACHIEVEMENT_DESTRUCTION\n"), std::string::npos) << calls;
    EXPECT_NE(calls.find("ClearAchievement ACHIEVEMENT_GLOBAL_COMPLETION\nStoreStats\n"), std::string::npos) << calls;
    EXPECT_EQ(ReadAll(client + "/achievements.txt"), "");
    EXPECT_TRUE(std::filesystem::exists(client + "/stats.txt"));
    std::filesystem::remove_all(folder);
}

TEST(GameSteam, WithoutTheClientTheGamePlaysOn)
{
    const std::string exe = Fixture::BuildFolder() + "/skarnhold";
    if (!std::filesystem::exists(exe)) GTEST_SKIP() << "skarnhold is not built";
    const std::string folder = testing::TempDir() + "skarnhold_nosteam_" + std::to_string(getpid());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string game = folder + "/game.txt", runner = folder + "/runner.txt";
    pid_t child = fork();
    if (child == 0)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // Nothing here looks at pixels: the null graphics device plays the game without drawing it.
        setenv("SKARNHOLD_GRAPHICS", "null", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
        unsetenv("SKARNHOLD_STEAM_DIR");
        execl(exe.c_str(), exe.c_str(), "-headless", "-output", game.c_str(), "-debugoutput", runner.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(child, 0);
    const std::string playing = "FSM_GAME: LOGO [INI] -> LOGO [EXE]";
    std::string text;
    for (int i = 0; i < 2400 && text.find(playing) == std::string::npos; ++i)
    {
        usleep(50000);
        text = ReadAll(game);
    }
    Fixture::StopChild(child);
    EXPECT_NE(text.find(playing), std::string::npos) << text;
    const std::string log = ReadAll(runner);
    EXPECT_NE(log.find("SteamAPI_InitSafe() failed\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("g_bSteamInitialised being set to true"), std::string::npos) << log;
    std::filesystem::remove_all(folder);
}

// The end of a run by a fatal error of compiled code, as a real process: it ends at once with exit code 1, and
// what the player made before it is kept as the shut-down of a game that ends keeps it.
#include "tests/fixtures/CallsGame.h"
#include "tests/fixtures/ContainerRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::string Text(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The platform client's stand-in keeps its files in a folder of the test's own while it lives.
class CClientFolder
{
public:
    CClientFolder()
    {
        if (const char* old = std::getenv("SKARNHOLD_STEAM_DIR"))
        {
            m_Had = true;
            m_Old = old;
        }
        char pattern[] = "/tmp/skarnhold-fatal-steam-XXXXXX";
        if (mkdtemp(pattern) != nullptr) path = pattern;
        setenv("SKARNHOLD_STEAM_DIR", path.c_str(), 1);
    }
    ~CClientFolder()
    {
        if (m_Had)
            setenv("SKARNHOLD_STEAM_DIR", m_Old.c_str(), 1);
        else
            unsetenv("SKARNHOLD_STEAM_DIR");
        std::error_code error;
        if (!path.empty()) std::filesystem::remove_all(path, error);
    }
    CClientFolder(const CClientFolder&) = delete;
    CClientFolder& operator=(const CClientFolder&) = delete;

    std::filesystem::path path;

private:
    std::string m_Old;
    bool m_Had = false;
};
} // namespace

// A type error in a built-in's argument is fatal; in the same frame the game had added a high score, asked for a
// save and unlocked an achievement, whose store waits for the next frame's platform tick.
TEST(FatalExitProcess, TheHighScoresTheSavesAskedForAndTheAchievementsAreKept)
{
    if (!Fixture::TestRunnerBuilt()) GTEST_SKIP() << "skarnhold-testrunner is not built beside the tests";
    if (!std::filesystem::exists(Fixture::BuildFolder() + "/libskarnhold_steam.so"))
        GTEST_SKIP() << "the platform client's stand-in is not built beside the runners";
    Fixture::CProcessSaveArea save;
    CClientFolder client;
    ASSERT_FALSE(client.path.empty());
    // "abcd" as a little-endian 32-bit number.
    const std::vector<std::string> calls = {
        "Create 0 buffer_create 4 0 1 > b",
        "Create 0 buffer_poke $b 0 5 1684234849",
        "Step 10 steam_stats_ready",
        "Step 10 highscore_add \"kept\" 77",
        "Step 10 buffer_save_async $b \"last.bin\" 0 4",
        "Step 10 steam_set_achievement \"ACH_KEPT\"",
        "Step 10 ds_list_size undefined",
    };
    Fixture::CallsScene scene;
    scene.steamAppId = 424242;
    Fixture::RunOptions options;
    options.files = {{"calls.txt", Fixture::CallsFile(calls)}};
    const Fixture::RunResult run = Fixture::RunProcessOn(Fixture::CallsGame(scene), options);
    EXPECT_EQ(run.exitCode, 1) << run.err << run.output;
    EXPECT_NE(run.output.find("call 10 steam_stats_ready = 1"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("FATAL ERROR"), std::string::npos) << run.output;
    EXPECT_EQ(Text(save.Read("default/last.bin")), "abcd") << run.output;
    EXPECT_NE(Text(save.Read("hiscore.dat")).find("kept"), std::string::npos) << run.debugLog;
    EXPECT_EQ(ReadFile(client.path / "achievements.txt"), "ACH_KEPT\n") << run.debugLog;
}

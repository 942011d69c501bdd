// The loader in a real runner process: the start-up lines in order, "options.ini" and the debug data
// beside the game, and a clear error with exit code 1 for every broken container.
#include "tests/fixtures/ContainerFixtures.h"
#include "tests/fixtures/ContainerRun.h"

#include <gtest/gtest.h>

#include <cstring>

using Fixture::RunResult;

namespace
{
class LoadGameProcess : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!Fixture::RunnerBuilt()) GTEST_SKIP() << "skarnhold-runner is not built beside the tests";
    }
};

// Each line must follow the one before it in the log.
void ExpectInOrder(const std::string& log, const std::vector<std::string>& lines)
{
    size_t at = 0;
    for (const std::string& line : lines)
    {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << "\"" << line << "\" missing after offset " << at << " in\n" << log;
        at = found + line.size();
    }
}
} // namespace

TEST_F(LoadGameProcess, FixtureContainerStartsWithTheLoadingLinesInOrder)
{
    RunResult run = Fixture::RunRunnerOn(Fixture::MinimalContainer());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    ExpectInOrder(run.debugLog, {"RunnerLoadGame: ",
                                 "RunnerLoadGame() - ",
                                 "/game.win\n",
                                 "Checking if INIFile ",
                                 "/options.ini Exists\n",
                                 "!!!!No INI File ",
                                 "Reading File ",
                                 "Loaded File ",
                                 "Get Resolution\n",
                                 "Get Header Information\n",
                                 "InitVTLFunctions\n",
                                 "ID_STRG\n",
                                 "Create Window\n",
                                 "Init Graphics\n",
                                 "GR_D3D_Init()\n",
                                 "Background_InitTextures()\n",
                                 "Sprite_InitTextures()\n",
                                 "Font_InitTextures()\n",
                                 "Do The Work\n",
                                 "LoadGameData()\n",
                                 "initialise everything!\n",
                                 "Process Chunk: GEN8   ",
                                 "Process Chunk: OPTN   ",
                                 "Process Chunk: DAFL   0\n",
                                 "Process Chunk: STRG   ",
                                 "PrepareGame()\n",
                                 "Extension_Prepare() \n",
                                 "Code_Constant_Prepare() \n",
                                 "Script_Prepare() \n",
                                 "TimeLine_Prepare() \n",
                                 "Object_Prepare() \n",
                                 "Room_Prepare() \n",
                                 "Sound_Prepare() \n",
                                 "InitGraphics() \n",
                                 "Finished PrepareGame() \n",
                                 "Run_Start\n"});
}

TEST_F(LoadGameProcess, OptionsIniAndDebugDataBesideTheGameAreRead)
{
    Pack::CContainerWriter debug;
    debug.AddRaw("DBGI", {1, 0, 0, 0, 0, 0, 0, 0});
    const std::string ini = "[Windows]\nSleepMargin=3\n";
    RunResult run = Fixture::RunRunnerOn(
        Fixture::MinimalContainer(), "",
        {{"options.ini", std::vector<uint8_t>(ini.begin(), ini.end())}, {"game.zvdebug", debug.Finish()}});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.debugLog.find("!!!!No INI File"), std::string::npos) << run.debugLog;
    ExpectInOrder(run.debugLog, {"Checking if INIFile ", "Process Chunk: DBGI   8\n", "Reading File "});
}

TEST_F(LoadGameProcess, BrokenContainersEndWithAClearErrorAndExitCodeOne)
{
    const std::vector<uint8_t> good = Fixture::MinimalContainer();
    std::vector<uint8_t> truncated(good.begin(), good.end() - 3);
    std::vector<uint8_t> oversized = good;
    oversized.insert(oversized.end(), 16, 0xEE);
    Pack::CContainerWriter w;
    w.Add(Pack::Options{});
    w.Add(Fixture::MinimalHeader());
    const std::vector<uint8_t> misordered = w.Finish();
    std::vector<uint8_t> garbage(300);
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<uint8_t>(i * 37 + 11);
    Pack::CContainerWriter u;
    u.Add(Fixture::MinimalHeader());
    u.AddRaw("WHAT", {1, 2, 3, 4});
    const std::vector<uint8_t> unknown = u.Finish();

    const std::pair<const char*, const std::vector<uint8_t>*> cases[] = {
        {"truncated", &truncated}, {"oversized", &oversized},   {"misordered", &misordered},
        {"garbage", &garbage},     {"unknown chunk", &unknown},
    };
    for (auto [name, bytes] : cases)
    {
        RunResult run = Fixture::RunRunnerOn(*bytes);
        EXPECT_EQ(run.exitCode, 1) << name << "\n" << run.err;
        EXPECT_NE(run.err.find("Failed to load the game"), std::string::npos) << name << "\n" << run.err;
        EXPECT_NE(run.debugLog.find("Failed to load the game\n"), std::string::npos) << name;
        EXPECT_EQ(run.debugLog.find("PrepareGame()"), std::string::npos) << name;
        if (std::strcmp(name, "unknown chunk") != 0)
        {
            EXPECT_NE(run.err.find("Corrupt game data: "), std::string::npos) << name << "\n" << run.err;
        }
    }
}

TEST_F(LoadGameProcess, EmptyGameFileIsNoGame)
{
    RunResult run = Fixture::RunRunnerOn({});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Unable to find game!!: "), std::string::npos) << run.err;
    EXPECT_NE(run.debugLog.find("FAILED to load File "), std::string::npos) << run.debugLog;
}

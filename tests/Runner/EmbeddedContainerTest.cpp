// A link record that carries a container: the loader uses it instead of any game file, the game file
// becomes the executable's own path, and the container is not the loader's to free.
#include "Files/Base/RunConfig.h"
#include "Files/Code/Code_Compiled.h"
#include "Files/Runner/LoadGame.h"
#include "Files/Runtime/Paths.h"
#include "Platform/MemoryManager.h"
#include "tests/fixtures/ContainerFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
std::vector<uint8_t> s_Embedded;
}

// These tests' link record: a container when a test sets one, otherwise none.
void EmbeddedLink_Init(CompiledGameLink* link)
{
    std::memset(link, 0, sizeof *link);
    link->pContainer = s_Embedded.empty() ? nullptr : s_Embedded.data();
    link->containerSize = static_cast<uint32_t>(s_Embedded.size());
    link->codeCount = 3;
}

TEST(EmbeddedContainer, LinkRecordContainerWinsOverTheGameFile)
{
    s_Embedded = Fixture::MinimalContainer();
    g_pCompiledGameLinkInit = EmbeddedLink_Init;
    Run_SetText(&g_pGameFile, "/nonexistent/data.win");
    // The first game file is the process's: only a first load sets it.
    const std::string firstBefore = LoadGame_FirstGameFile() != nullptr ? LoadGame_FirstGameFile() : "";
    testing::internal::CaptureStdout();
    RunnerLoadGame();
    const bool headers = LoadGameHeaders(LoadGame_Container(), LoadGame_ContainerSize());
    const bool data = LoadGameData();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(LoadGame_Container(), s_Embedded.data());
    EXPECT_EQ(LoadGame_ContainerSize(), s_Embedded.size());
    EXPECT_STREQ(g_pGameFile, Run_GetExePath());
    EXPECT_TRUE(headers && data) << log;
    EXPECT_EQ(log.find("RunnerLoadGame() - "), std::string::npos) << log;
    EXPECT_NE(log.find("Reading File "), std::string::npos);
    EXPECT_EQ(log.find("Loaded File "), std::string::npos);
    EXPECT_STREQ(LoadGame_FirstGameFile(), firstBefore.empty() ? Run_GetExePath() : firstBefore.c_str());

    testing::internal::CaptureStdout();
    RunnerUnloadGame();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(LoadGame_Container(), nullptr);
    EXPECT_EQ(g_pCompiledGameLink, nullptr);
    // The embedded bytes are still the test's own, untouched by the unload.
    EXPECT_EQ(std::memcmp(s_Embedded.data(), "FORM", 4), 0);
    s_Embedded.clear();
    g_pCompiledGameLinkInit = nullptr;
    Run_SetText(&g_pGameFile, nullptr);
}

TEST(EmbeddedContainer, WithoutOneTheGameFileIsReadIntoEngineMemory)
{
    const std::vector<uint8_t> bytes = Fixture::MinimalContainer();
    char folder[] = "/tmp/embeddedXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/some.dir.name";
    ASSERT_TRUE(Fixture::WriteFile(path, bytes));
    Run_SetText(&g_pGameFile, path.c_str());
    testing::internal::CaptureStdout();
    RunnerLoadGame();
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_NE(LoadGame_Container(), nullptr);
    EXPECT_TRUE(MemoryManager::IsManaged(LoadGame_Container()));
    EXPECT_EQ(std::memcmp(LoadGame_Container(), bytes.data(), bytes.size()), 0);
    EXPECT_NE(log.find("RunnerLoadGame() - " + path + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Loaded File " + path + "(" + std::to_string(bytes.size()) + ")\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Checking if INIFile " + std::string(folder) + "/options.ini Exists\n"), std::string::npos);
    testing::internal::CaptureStdout();
    RunnerUnloadGame();
    testing::internal::GetCapturedStdout();
    std::remove(path.c_str());
    std::remove(folder);
    Run_SetText(&g_pGameFile, nullptr);
}

/*
 * Checks how save and game folder paths are built from environment variables and from g_pGameFile.
 * Both are state of the whole process: the fixture saves XDG_DATA_HOME and HOME and puts them
 * back, and the tests that set g_pGameFile clear it again at their end. After a change of
 * g_pGameFile, Run_ResetGameDirectory is called before the game directory is asked for. The last
 * test creates real folders under /tmp and removes them.
 */
#include "Files/Base/RunConfig.h"
#include "Files/Runtime/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace
{
class SavePaths : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Save("XDG_DATA_HOME", m_Xdg);
        Save("HOME", m_Home);
    }
    void TearDown() override
    {
        Restore("XDG_DATA_HOME", m_Xdg);
        Restore("HOME", m_Home);
    }
    static void Save(const char* name, std::optional<std::string>& slot)
    {
        // An unset variable leaves the slot empty, which Restore needs to tell it from one set to
        // an empty string: the first is unset again, the second set to "".
        if (const char* value = std::getenv(name)) slot = value;
    }
    static void Restore(const char* name, const std::optional<std::string>& slot)
    {
        if (slot)
            setenv(name, slot->c_str(), 1);
        else
            unsetenv(name);
    }
    static std::string Make(const char* name, bool roaming = false)
    {
        char out[4096];
        if (!Run_MakeSaveDirectory(name, roaming, out, sizeof out)) return "<none>";
        return out;
    }
    std::optional<std::string> m_Xdg, m_Home;
};

TEST_F(SavePaths, UsesXdgDataHomeWhenSet)
{
    setenv("XDG_DATA_HOME", "/data/home/", 1);
    EXPECT_EQ(Make("Skarnhold"), "/data/home/Skarnhold/");
    EXPECT_EQ(Make("Skarnhold", true), "/data/home/Skarnhold/");
}

TEST_F(SavePaths, FallsBackToLocalShareUnderHome)
{
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(Make("Skarnhold"), "/home/player/.local/share/Skarnhold/");
    // A relative XDG_DATA_HOME is invalid and ignored.
    setenv("XDG_DATA_HOME", "relative/dir", 1);
    EXPECT_EQ(Make("Skarnhold"), "/home/player/.local/share/Skarnhold/");
    setenv("XDG_DATA_HOME", "", 1);
    EXPECT_EQ(Make("Skarnhold"), "/home/player/.local/share/Skarnhold/");
}

TEST_F(SavePaths, AGameNameMustBeOneFolderName)
{
    setenv("XDG_DATA_HOME", "/data", 1);
    for (const char* name : {"", ".", "..", "../escape", "a/b", "a\\b", "/abs"})
        EXPECT_EQ(Make(name), "<none>") << name;
    EXPECT_EQ(Make("My Game 2"), "/data/My Game 2/");
}

TEST_F(SavePaths, ResultThatDoesNotFitIsRefused)
{
    setenv("XDG_DATA_HOME", "/data", 1);
    // "/data/Skarnhold/" takes 16 characters and a terminating null, 17 bytes against 10. The
    // buffer must come back as an empty string, not as a path cut short.
    char out[10];
    EXPECT_FALSE(Run_MakeSaveDirectory("Skarnhold", false, out, sizeof out));
    EXPECT_STREQ(out, "");
}

TEST(GamePaths, GameDirectoryIsTheGameFilesFolder)
{
    Run_SetText(&g_pGameFile, "/games/one/data.win");
    Run_ResetGameDirectory();
    EXPECT_STREQ(Run_GetGameDirectory(), "/games/one/");
    // The last separator, here a backslash, is where the folder ends; it comes back as a forward
    // slash while the ones before it stay.
    Run_SetText(&g_pGameFile, "C:\\games\\two\\data.win");
    Run_ResetGameDirectory();
    EXPECT_STREQ(Run_GetGameDirectory(), "C:\\games\\two/");
    Run_SetText(&g_pGameFile, nullptr);
    Run_ResetGameDirectory();
}

TEST(GamePaths, RelativeGameFileBecomesAbsolute)
{
    Run_SetText(&g_pGameFile, "sub/../game.win");
    Run_MakeGameFileAbsolute();
    ASSERT_EQ(g_pGameFile[0], '/');
    EXPECT_EQ(std::string(g_pGameFile).find(".."), std::string::npos);
    EXPECT_EQ(std::string(g_pGameFile).substr(std::string(g_pGameFile).size() - 9), "/game.win");
    Run_SetText(&g_pGameFile, "");
    Run_MakeGameFileAbsolute();
    EXPECT_STREQ(g_pGameFile, "");
    Run_SetText(&g_pGameFile, nullptr);
}

TEST(GamePaths, EnvironmentVariablesAreCopiedOrNull)
{
    setenv("SKARNHOLD_TEST_VARIABLE", "value", 1);
    char* value = Run_GetEnvUtf8("SKARNHOLD_TEST_VARIABLE");
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "value");
    Run_SetText(&value, nullptr);
    unsetenv("SKARNHOLD_TEST_VARIABLE");
    EXPECT_EQ(Run_GetEnvUtf8("SKARNHOLD_TEST_VARIABLE"), nullptr);
}
} // namespace

TEST(SaveFolder, StartUpMakesTheWholeFolderWithOrWithoutItsTrailingSeparator)
{
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/skarnhold-savefolderXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    // Neither a nor changed exists yet, so the parents have to be made as well as the last folder.
    for (const std::string& folder : {root + "/a/b/", root + "/changed/save"})
    {
        Run_SetSaveDirectory(folder.c_str());
        EXPECT_TRUE(Run_PrepareSaveDirectory()) << folder;
        EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
    }
    Run_SetSaveDirectory(nullptr);
    std::filesystem::remove_all(root);
}

/*
 * Checks how file names whose parts are joined by '@' are turned back into paths, first as text
 * and then on disk. Run_FlattenedNameToPath sees a name alone and either yields a relative path or
 * refuses. Run_RestoreFlattenedFiles works on a real folder and returns how many files it moved.
 * The disk tests get a new temporary folder each and check both that count and where the files
 * ended up.
 */
#include "Win32/FlattenedFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
TEST(FlattenedFiles, NamesBecomeRelativePathsOnlyWhenEveryPartIsPlain)
{
    const std::pair<const char*, const char*> accepted[] = {
        {"levels@a@b", "levels/a/b"},
        {"save@slot 1.dat", "save/slot 1.dat"},
        {"a@b", "a/b"},
    };
    for (const auto& [name, expected] : accepted)
    {
        std::string path;
        EXPECT_TRUE(Run_FlattenedNameToPath(name, path)) << name;
        EXPECT_EQ(path, expected) << name;
    }
    // A name without '@' has nothing to restore. The others would give an empty part, a "." or
    // ".." part, or a part with a colon or backslash: "@etc@passwd" starts with an empty part and
    // would become the absolute "/etc/passwd".
    const char* refused[] = {"plain.txt", "@etc@passwd", "a@@b", "a@", "..@..@x", "a@..@b", ".@x",
                             "C:@x",      "a@b\\c",      "a@.",  "@",  "x@..",    "a@C:x"};
    for (const char* name : refused)
    {
        std::string path;
        EXPECT_FALSE(Run_FlattenedNameToPath(name, path)) << name;
    }
}

class FlattenedFilesFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/flattenedXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
    }
    void TearDown() override { fs::remove_all(m_Folder); }

    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // restore runs.
    void Write(const std::string& name, const std::string& text) { std::ofstream(m_Folder / name) << text; }
    std::string Read(const fs::path& path)
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path m_Folder;
};

TEST_F(FlattenedFilesFolder, MovesFilesIntoTheFoldersTheirNamesDescribe)
{
    Write("levels@a@b", "level");
    Write("plain.txt", "stays");
    EXPECT_EQ(Run_RestoreFlattenedFiles(m_Folder.c_str()), 1);
    EXPECT_EQ(Read(m_Folder / "levels/a/b"), "level");
    EXPECT_FALSE(fs::exists(m_Folder / "levels@a@b"));
    EXPECT_TRUE(fs::exists(m_Folder / "plain.txt"));
}

TEST_F(FlattenedFilesFolder, HostileNamesStayWhereTheyAre)
{
    // Taken literally, all three names lead to the same place, "escaped" in /tmp beside the test's
    // folder, which is why one check there covers them.
    Write("..@escaped", "x");
    Write("a@..@..@escaped", "x");
    Write("@tmp@escaped", "x");
    EXPECT_EQ(Run_RestoreFlattenedFiles(m_Folder.c_str()), 0);
    EXPECT_TRUE(fs::exists(m_Folder / "..@escaped"));
    EXPECT_TRUE(fs::exists(m_Folder / "a@..@..@escaped"));
    EXPECT_TRUE(fs::exists(m_Folder / "@tmp@escaped"));
    EXPECT_FALSE(fs::exists(m_Folder.parent_path() / "escaped"));
}

TEST_F(FlattenedFilesFolder, NeverOverwritesAnExistingFile)
{
    fs::create_directory(m_Folder / "cfg");
    Write("cfg/settings.ini", "original");
    Write("cfg@settings.ini", "replacement");
    EXPECT_EQ(Run_RestoreFlattenedFiles(m_Folder.c_str()), 0);
    EXPECT_EQ(Read(m_Folder / "cfg/settings.ini"), "original");
    EXPECT_EQ(Read(m_Folder / "cfg@settings.ini"), "replacement");
}

TEST_F(FlattenedFilesFolder, DoesNotFollowALinkedFolderOutOfTheWorkingFolder)
{
    fs::path outside = m_Folder / "outside";
    fs::path inside = m_Folder / "work";
    fs::create_directories(outside);
    fs::create_directories(inside);
    // "link/planted" is a plain path as text, so only a look at the folders on disk can tell that
    // it leads elsewhere.
    fs::create_directory_symlink(outside, inside / "link");
    std::ofstream(inside / "link@planted") << "x";
    EXPECT_EQ(Run_RestoreFlattenedFiles(inside.c_str()), 0);
    EXPECT_FALSE(fs::exists(outside / "planted"));
    EXPECT_TRUE(fs::exists(inside / "link@planted"));
}

TEST_F(FlattenedFilesFolder, AFolderPartThatIsAFileStopsTheMove)
{
    Write("levels", "a file, not a folder");
    Write("levels@one", "x");
    EXPECT_EQ(Run_RestoreFlattenedFiles(m_Folder.c_str()), 0);
    EXPECT_EQ(Read(m_Folder / "levels"), "a file, not a folder");
    EXPECT_TRUE(fs::exists(m_Folder / "levels@one"));
}
} // namespace

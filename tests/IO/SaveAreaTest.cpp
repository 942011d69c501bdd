// The save area as a sandbox: where game-supplied names map to, what is refused, and the whole-file
// helpers on top of the mappings.
#include "Files/Base/RunConfig.h"
#include "Files/IO/LoadSaveFile.h"
#include "Files/Runtime/LoadSave.h"
#include "Files/Runtime/Paths.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"
#include "tests/fixtures/SaveArea.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using Fixture::CSaveArea;

namespace
{
std::string SaveName(const std::string& name)
{
    char out[LOADSAVE_PATH_SIZE];
    return LoadSave_SaveFileName(out, sizeof out, name.c_str());
}

std::string BundleName(const std::string& name)
{
    char out[LOADSAVE_PATH_SIZE];
    return LoadSave_BundleFileName(out, sizeof out, name.c_str());
}
} // namespace

TEST(SaveArea, GameNamesMapInsideTheSaveAreaOrAreRefused)
{
    CSaveArea area;
    std::filesystem::create_directory_symlink(area.outside, area.save + "link");
    struct Case
    {
        std::string name;
        std::string expected; // "" when refused
    };
    const Case cases[] = {
        {"a.txt", area.save + "a.txt"},
        {"sub/b.txt", area.save + "sub/b.txt"},
        {"sub\\c.txt", area.save + "sub/c.txt"},
        {area.game + "d.txt", area.save + "d.txt"},
        {area.save + "deep/e.txt", area.save + "deep/e.txt"},
        {"../save/f.txt", area.save + "f.txt"},
        {"../outside/g.txt", ""},
        {"..\\..\\..\\etc\\passwd", ""},
        {"/etc/passwd", ""},
        {"C:\\h.txt", ""},
        {"c:/h.txt", ""},
        {area.root + "/save2/i.txt", ""},
        {area.root + "/save", area.root + "/save"},
        {"link/j.txt", ""},
        {std::string(2100, 'x'), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SaveName(c.name), c.expected) << c.name.substr(0, 80);
}

TEST(SaveArea, NothingIsWrittenOutsideThroughRefusedNamesOrPlantedLinks)
{
    CSaveArea area;
    std::filesystem::create_directory_symlink(area.outside, area.save + "link");
    CSaveArea::Write(area.outside + "secret", "keep");
    std::filesystem::create_symlink(area.outside + "secret", area.save + "planted");

    EXPECT_FALSE(LoadSave_WriteFile("link/new.txt", "x", 1));
    EXPECT_FALSE(LoadSave_WriteFile("../outside/secret", "x", 1));
    EXPECT_FALSE(LoadSave_WriteFile((area.root + "/save2/x").c_str(), "x", 1));
    int32_t size = -1;
    EXPECT_EQ(LoadSave_ReadSaveFile("planted", &size), nullptr) << "a link as the last component is not followed";
    EXPECT_FALSE(LoadSave_SaveFileExists("planted"));

    // Writing replaces the planted link itself.
    EXPECT_TRUE(LoadSave_WriteFile("planted", "new", 3));
    EXPECT_EQ(CSaveArea::Read(area.outside + "secret"), "keep");
    EXPECT_EQ(CSaveArea::Read(area.save + "planted"), "new");
    EXPECT_FALSE(std::filesystem::is_symlink(area.save + "planted"));
    EXPECT_FALSE(std::filesystem::exists(area.outside + "new.txt"));
    EXPECT_FALSE(std::filesystem::exists(area.root + "/save2/x"));
}

// A folder the game was given (a downloaded item's) is written and read beneath it only: a link planted in it
// leads neither a write nor a read elsewhere, as one planted in the save area does not.
TEST(SaveArea, AGivenFolderIsNotLeftThroughALinkPlantedInIt)
{
    CSaveArea area;
    const std::string given = area.outside + "item/";
    std::filesystem::create_directories(given + "data");
    std::filesystem::create_directories(area.root + "/elsewhere");
    std::filesystem::create_directory_symlink(area.root + "/elsewhere", given + "away");
    CSaveArea::Write(area.root + "/elsewhere/secret", "keep");
    std::filesystem::create_symlink(area.root + "/elsewhere/secret", given + "planted");
    AllowList_Add(&SaveAllowList, given.c_str(), true);

    EXPECT_EQ(SaveName(given + "data/ok.txt"), given + "data/ok.txt");
    EXPECT_TRUE(LoadSave_WriteFile((given + "data/ok.txt").c_str(), "x", 1));
    EXPECT_EQ(SaveName(given + "away/new.txt"), "");
    EXPECT_FALSE(LoadSave_WriteFile((given + "away/new.txt").c_str(), "x", 1));
    EXPECT_FALSE(std::filesystem::exists(area.root + "/elsewhere/new.txt"));
    EXPECT_EQ(LoadSave_ReadSaveFile((given + "away/secret").c_str(), nullptr), nullptr);
    int32_t size = -1;
    EXPECT_EQ(LoadSave_ReadSaveFile((given + "planted").c_str(), &size), nullptr)
        << "a link as the last component is not followed";
    EXPECT_FALSE(LoadSave_SaveFileExists((given + "planted").c_str()));
    EXPECT_EQ(CSaveArea::Read(area.root + "/elsewhere/secret"), "keep");
}

TEST(SaveArea, BundleNamesResolveAgainstTheGameFolder)
{
    CSaveArea area;
    EXPECT_EQ(BundleName("options.ini"), area.game + "options.ini");
    EXPECT_EQ(SaveName("options.ini"), area.save + "options.ini");
    EXPECT_EQ(BundleName(area.save + "x"), "") << "the save area is not part of the bundle";
    EXPECT_EQ(BundleName("/etc/passwd"), "");

    AllowList_Add(&BundleAllowList, (area.outside + "picked.txt").c_str(), false);
    EXPECT_EQ(BundleName(area.outside + "picked.txt"), area.outside + "picked.txt");
    EXPECT_EQ(BundleName(area.outside + "Picked.txt"), "") << "whole-name entries compare exactly";
}

// The game names its files inside its own folder (the working directory). Wherever it is started from (that
// folder, the one above it, the one above that, or somewhere unrelated) the files are one save-area file.
TEST(SaveArea, TheGamesFilesLandInOneFolderWhereverTheGameIsStarted)
{
    CSaveArea area;
    const std::string program = area.game + "build/";
    std::filesystem::create_directories(program);
    MemoryManager::Free(g_pGameFile);
    g_pGameFile = ZVStrDup((program + "data.win").c_str());
    WorkingDirectory_Free();
    WorkingDirectory_Init();
    ASSERT_EQ(std::string(WorkingDirectory_Get()), program);
    for (const std::string& start : {program, area.game, area.root + "/", area.outside})
    {
        std::filesystem::current_path(start);
        EXPECT_EQ(SaveName(program + "CONFIG.QLM"), area.save + "CONFIG.QLM") << start;
        EXPECT_EQ(SaveName(program + "sub/DATA.QLM"), area.save + "sub/DATA.QLM") << start;
        EXPECT_EQ(SaveName(area.save + "CONFIG.QLM"), area.save + "CONFIG.QLM") << start;
    }
    // A plain relative name still means a file of the current directory's place in the save area.
    std::filesystem::current_path(program + "..");
    EXPECT_EQ(SaveName("notes.txt"), area.save + "notes.txt");
    WorkingDirectory_Free();
}

// The folder the game was started from may be removed while it runs, and the current directory then can no
// longer be read: the game's names still map where they did, taken from the game's folder, so its settings and
// saves are still written and read.
TEST(SaveArea, ARemovedCurrentDirectoryLeavesTheNamesWhereTheyWere)
{
    CSaveArea area;
    WorkingDirectory_Free();
    WorkingDirectory_Init();
    const std::string gone = area.root + "/gone";
    std::filesystem::create_directories(gone);
    std::filesystem::current_path(gone);
    const std::string saved = SaveName("sub/a.txt"), bundled = BundleName("level.txt"), climbing = SaveName("../x");
    std::filesystem::remove(gone);
    EXPECT_EQ(SaveName("sub/a.txt"), saved);
    EXPECT_EQ(saved, area.save + "sub/a.txt");
    EXPECT_EQ(BundleName("level.txt"), bundled);
    EXPECT_EQ(bundled, area.game + "level.txt");
    EXPECT_EQ(SaveName("../x"), climbing);
    EXPECT_EQ(climbing, "");
    EXPECT_TRUE(LoadSave_WriteFile("sub/a.txt", "kept", 4));
    EXPECT_EQ(CSaveArea::Read(area.save + "sub/a.txt"), "kept");
    WorkingDirectory_Free();
}

TEST(SaveArea, AllowListsWidenTheSandboxOnlyWhereTheUserChose)
{
    CSaveArea area;
    const std::string picked = area.outside + "picked.txt";
    EXPECT_EQ(SaveName(picked), "");
    AllowList_Add(&SaveAllowList, picked.c_str(), false);
    EXPECT_EQ(SaveName(picked), picked);
    EXPECT_EQ(SaveName(area.outside + "PICKED.txt"), "");

    AllowList_Add(&SaveAllowList, (area.root + "/work").c_str(), true);
    EXPECT_EQ(SaveName(area.root + "/work/a/b"), area.root + "/work/a/b");
    EXPECT_EQ(SaveName(area.root + "/workshop/a"), "") << "a prefix entry ends at a separator";
    EXPECT_TRUE(AllowList_ContainsPrefix(SaveAllowList, (area.root + "/work/x").c_str()));
    EXPECT_FALSE(AllowList_ContainsPrefix(SaveAllowList, picked.c_str()));

    // A file picked inside the current directory is still written into the save area.
    AllowList_Add(&SaveAllowList, (area.game + "in.txt").c_str(), false);
    EXPECT_EQ(SaveName(area.game + "in.txt"), area.save + "in.txt");
}

TEST(SaveArea, WholeFileHelpersReadTheSaveAreaFirstAndWriteWholeFiles)
{
    CSaveArea area;
    CSaveArea::Write(area.game + "both.txt", "bundle");
    CSaveArea::Write(area.save + "both.txt", "save");
    CSaveArea::Write(area.game + "only.txt", "bundle only");
    CSaveArea::Write(area.save + "empty.txt", "");

    int32_t size = -1;
    void* bytes = LoadSave_ReadFile("both.txt", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(static_cast<char*>(bytes), size_t(size)), "save");
    MemoryManager::Free(bytes);
    bytes = LoadSave_ReadFile("only.txt", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(size, 11);
    MemoryManager::Free(bytes);
    bytes = LoadSave_ReadSaveFile("empty.txt", &size);
    ASSERT_NE(bytes, nullptr) << "an empty file is a 1-byte block";
    EXPECT_EQ(size, 0);
    MemoryManager::Free(bytes);
    EXPECT_EQ(LoadSave_ReadFile("none.txt", &size), nullptr);

    EXPECT_TRUE(LoadSave_WriteFile("deep/er/file.bin", "abc", 3));
    EXPECT_EQ(CSaveArea::Read(area.save + "deep/er/file.bin"), "abc");
    EXPECT_TRUE(LoadSave_WriteFile("deep/er/file.bin", "", 0));
    EXPECT_EQ(CSaveArea::Read(area.save + "deep/er/file.bin"), "");
    for (const auto& entry : std::filesystem::directory_iterator(area.save + "deep/er"))
        EXPECT_EQ(entry.path().filename(), "file.bin") << "no temporary file is left behind";

    EXPECT_TRUE(LoadSave_DeleteFile("deep/er/file.bin"));
    EXPECT_FALSE(LoadSave_DeleteFile("deep/er/file.bin"));
    EXPECT_FALSE(LoadSave_DeleteFile("only.txt")) << "bundle files are never deleted";
    EXPECT_EQ(CSaveArea::Read(area.game + "only.txt"), "bundle only");
}

// A data folder named with a doubled separator or a "." (XDG_DATA_HOME="$HOME/.data" of a HOME that ends in
// "/", or a HOME of "/") still gives a save area that the paths the mappings hand out lead back into: a file
// opened through its mapped path is saved at its close, and the save area's own path names its files.
TEST(SaveArea, ADataFolderNamedWithDoubledSeparatorsIsTheSameSaveArea)
{
    CSaveArea area;
    // The variable is given back however the test ends.
    struct KeptVariable
    {
        const bool was = std::getenv("XDG_DATA_HOME") != nullptr;
        const std::string kept = was ? std::getenv("XDG_DATA_HOME") : "";
        ~KeptVariable()
        {
            if (was)
                setenv("XDG_DATA_HOME", kept.c_str(), 1);
            else
                unsetenv("XDG_DATA_HOME");
        }
    } variable;
    for (const std::string& data : {area.root + "//xdg", area.root + "/./xdg/", area.root + "/outside/../xdg"})
    {
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        char folder[LOADSAVE_PATH_SIZE];
        ASSERT_TRUE(Run_MakeSaveDirectory("Game", false, folder, sizeof folder)) << data;
        Run_SetSaveDirectory(folder);
        ASSERT_TRUE(Run_PrepareSaveDirectory()) << data;
        const std::string save = area.root + "/xdg/Game/";

        LoadSaveFile* file = LoadSave_fopen(SaveName("slot.txt").c_str(), "w");
        ASSERT_NE(file, nullptr) << data;
        LoadSave_fputs(file, "saved");
        EXPECT_TRUE(LoadSave_fclose(file)) << data;
        EXPECT_EQ(CSaveArea::Read(save + "slot.txt"), "saved") << data;
        EXPECT_EQ(SaveName(std::string(folder) + "other.txt"), SaveName("other.txt")) << data;
        std::filesystem::remove_all(area.root + "/xdg");
    }
}

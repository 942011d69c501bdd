// The file-system built-ins: file-name parts, existence, deletion, renaming, copying, folders, the file
// search and the command-line parameters, each where the save-area and bundle mappings lead.
#include "Files/Function/Function_File.h"
#include "Files/Runtime/CommandLine.h"
#include "tests/fixtures/SaveArea.h"
#include "tests/fixtures/Values.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

using Fixture::Arg;
using Fixture::CallBuiltin;
using Fixture::CSaveArea;

namespace
{
// Calls the file built-ins by name through CallBuiltin and checks both what they answer and what
// is left on disk. The tests that touch files make their own CSaveArea, whose save, game and
// outside folders are set up with Write and looked at again with Read, which gives "<missing>" for
// a file that is not there. SetUp and TearDown reset the file tables around each test. Real, Text
// and Found wrap the calls, and Found runs a whole search from first name to close.
class FileSystemBuiltins : public testing::Test
{
protected:
    void SetUp() override
    {
        // A function-local static is initialised once per process, so the registration runs for
        // the first test only, while the reset below runs for every test. The comma expression
        // gives the static a value to hold.
        static const bool registered = (Function_File_Init(), true);
        (void)registered;
        File_ResetTables();
    }
    void TearDown() override { File_ResetTables(); }

    // Reads the number field of the result without looking at its kind, so a built-in that answers
    // text has to go through Text instead. The default empty list serves built-ins called without
    // arguments.
    static double Real(const char* name, std::vector<RValue> args = {}) { return CallBuiltin(name, args).real; }
    static std::string Text(const char* name, std::vector<RValue> args = {}) { return CallBuiltin(name, args).text; }
    // The names one search finds, in any order (at most ten).
    static std::set<std::string> Found(const char* mask, double attributes)
    {
        // A set drops the order and would hide a name listed twice; the test about listing each
        // name once collects into a vector for that reason.
        std::set<std::string> names;
        // An empty text ends the search, whether it comes from the first call or a later one. The
        // limit stops a search that keeps giving new names.
        for (std::string name = Text("file_find_first", {Arg(mask), Arg(attributes)});
             !name.empty() && names.size() < 10; name = Text("file_find_next"))
            names.insert(name);
        // Reached from either way out of the loop, so a search cut off by the limit is closed too.
        Real("file_find_close");
        return names;
    }
};
} // namespace

TEST_F(FileSystemBuiltins, FileNamePartsAndChangedExtensions)
{
    struct Case
    {
        const char* builtin;
        const char* name;
        const char* extension; // null for the one-argument built-ins
        const char* expected;
    };
    // Either separator splits a name, and the last one counts whichever kind it is. The path keeps
    // that separator and the dir drops it. An extension starts at a dot after the last separator,
    // so "dir.d/file" has none. Changing an extension replaces from the dot on: "a/b.txt" with
    // "ini" becomes "a/bini", no dot being added, whereas "a/b" has nothing to replace and gets
    // one, "a/b.ini". The dots of a leading "../" or "./" are no extension.
    const Case cases[] = {
        {"filename_name", "dir/sub\\file.txt", nullptr, "file.txt"},
        {"filename_name", "dir\\sub/file.txt", nullptr, "file.txt"},
        {"filename_name", "dir/sub\\", nullptr, ""},
        {"filename_path", "dir\\sub/file.txt", nullptr, "dir\\sub/"},
        {"filename_dir", "dir\\sub/file.txt", nullptr, "dir\\sub"},
        {"filename_dir", "dir/sub\\file.txt", nullptr, "dir/sub"},
        {"filename_name", "file.txt", nullptr, "file.txt"},
        {"filename_ext", "dir.d/file.tar.gz", nullptr, ".gz"},
        {"filename_ext", "dir.d/file", nullptr, ""},
        {"filename_ext", "dir\\sub.d/file", nullptr, ""},
        {"filename_ext", "dir\\sub.d/file.txt", nullptr, ".txt"},
        {"filename_ext", "dir/sub.d\\file", nullptr, ""},
        {"filename_drive", "C:\\games\\x.ini", nullptr, "C:"},
        {"filename_drive", "/games/x.ini", nullptr, ""},
        {"filename_dir", "saves/slot1.sav", nullptr, "saves"},
        {"filename_path", "saves/slot1.sav", nullptr, "saves/"},
        {"filename_path", "missing.sav", nullptr, ""},
        {"filename_change_ext", "a/b.txt", ".ini", "a/b.ini"},
        {"filename_change_ext", "a/b", "ini", "a/b.ini"},
        {"filename_change_ext", "a/b", ".ini", "a/b.ini"},
        {"filename_change_ext", "a/b", "", "a/b"},
        {"filename_change_ext", "a/b.txt", "ini", "a/bini"},
        {"filename_change_ext", "a.d/b", ".ini", "a.d/b.ini"},
        {"filename_change_ext", "a.d\\b.txt", ".ini", "a.d\\b.ini"},
        {"filename_change_ext", "../saves/slot", ".bak", "../saves/slot.bak"},
        {"filename_change_ext", "./slot", "bak", "./slot.bak"},
        {"filename_change_ext", "..\\slot", ".bak", "..\\slot.bak"},
    };
    // Needed before the loop: "missing.sav" is a bare name and so is looked up in the folders, and
    // its path is empty because neither holds the file.
    CSaveArea area;
    for (const Case& c : cases)
    {
        // The pointer decides, not the content: the row with the extension "" is still a call with
        // two arguments.
        const std::string text = c.extension != nullptr ? Text(c.builtin, {Arg(c.name), Arg(c.extension)})
                                                        : Text(c.builtin, {Arg(c.name)});
        EXPECT_EQ(text, c.expected) << c.builtin << "(" << c.name << ")";
    }
    // A number passed as the name gives the empty text, not its digits.
    EXPECT_EQ(Text("filename_name", {Arg(3)}), "") << "no name";

    // A bare name is looked for: the save area first, then the program folder.
    CSaveArea::Write(area.save + "slot.sav", "s");
    CSaveArea::Write(area.game + "level.txt", "b");
    std::string save = area.save;
    EXPECT_EQ(Text("filename_path", {Arg("slot.sav")}), save);
    EXPECT_EQ(Text("filename_path", {Arg("level.txt")}), area.game);
    // Takes off the trailing separator, which filename_path keeps and filename_dir leaves out.
    save.pop_back();
    EXPECT_EQ(Text("filename_dir", {Arg("slot.sav")}), save);
}

TEST_F(FileSystemBuiltins, DeletingRenamingAndCopyingStayInTheSaveArea)
{
    CSaveArea area;
    CSaveArea::Write(area.game + "bundled.txt", "from the game");
    CSaveArea::Write(area.save + "mine.txt", "saved");

    // Existence is answered for both folders, while the deletion and renaming below act on the
    // save area only.
    EXPECT_EQ(Real("file_exists", {Arg("bundled.txt")}), 1);
    EXPECT_EQ(Real("file_exists", {Arg("mine.txt")}), 1);
    EXPECT_EQ(Real("file_exists", {Arg("none.txt")}), 0);

    EXPECT_EQ(Real("file_delete", {Arg("bundled.txt")}), 0) << "a file only in the program folder";
    EXPECT_EQ(CSaveArea::Read(area.game + "bundled.txt"), "from the game");

    EXPECT_EQ(Real("file_rename", {Arg("bundled.txt"), Arg("other.txt")}), 0);
    EXPECT_EQ(Real("file_rename", {Arg("mine.txt"), Arg("renamed.txt")}), 1);
    EXPECT_EQ(CSaveArea::Read(area.save + "renamed.txt"), "saved");

    // Here 0 means the copy was made and -1 that the source was not found, unlike deletion and
    // renaming, where 1 is success. The source may lie in the program folder; the copy lands in
    // the save area.
    EXPECT_EQ(Real("file_copy", {Arg("bundled.txt"), Arg("copies/c.txt")}), 0);
    EXPECT_EQ(CSaveArea::Read(area.save + "copies/c.txt"), "from the game") << "folders are made";
    EXPECT_EQ(Real("file_copy", {Arg("none.txt"), Arg("d.txt")}), -1);

    EXPECT_EQ(Real("file_delete", {Arg("renamed.txt")}), 1);
    EXPECT_EQ(CSaveArea::Read(area.save + "renamed.txt"), "<missing>");
    // The same call again answers 0, since there is no longer a file to remove.
    EXPECT_EQ(Real("file_delete", {Arg("renamed.txt")}), 0);

    EXPECT_EQ(Real("directory_exists", {Arg("deep/er")}), 0);
    EXPECT_EQ(Real("directory_create", {Arg("deep/er")}), 1);
    EXPECT_TRUE(std::filesystem::is_directory(area.save + "deep/er"));
    EXPECT_EQ(Real("directory_exists", {Arg("deep/er")}), 1);
    // A file two levels down, so destroying "deep" has to work through the nested folder as well.
    CSaveArea::Write(area.save + "deep/er/f.txt", "x");
    Real("directory_destroy", {Arg("deep")});
    EXPECT_FALSE(std::filesystem::exists(area.save + "deep")) << "with its contents";

    EXPECT_EQ(Real("file_attributes", {Arg("copies")}), 0) << "a folder is no file to open";
    // A file that only the program folder holds still answers 32; a folder and an unknown name
    // both answer 0.
    EXPECT_EQ(Real("file_attributes", {Arg("bundled.txt")}), 32);
    EXPECT_EQ(Real("file_attributes", {Arg("none.txt")}), 0);
}

TEST_F(FileSystemBuiltins, ARenameOntoAFileThatExistsFailsAndKeepsBothFiles)
{
    CSaveArea area;
    CSaveArea::Write(area.save + "new.sav", "new");
    CSaveArea::Write(area.save + "old.sav", "old");
    // A plain POSIX rename replaces an existing target silently, so the answer alone proves little
    // and both files are read back.
    EXPECT_EQ(Real("file_rename", {Arg("new.sav"), Arg("old.sav")}), 0);
    EXPECT_EQ(CSaveArea::Read(area.save + "old.sav"), "old") << "the file renamed over is not lost";
    EXPECT_EQ(CSaveArea::Read(area.save + "new.sav"), "new");

    EXPECT_EQ(Real("file_delete", {Arg("old.sav")}), 1);
    // The call that failed above now succeeds, which shows that the existing target was the only
    // obstacle.
    EXPECT_EQ(Real("file_rename", {Arg("new.sav"), Arg("old.sav")}), 1) << "once the name is free";
    EXPECT_EQ(CSaveArea::Read(area.save + "old.sav"), "new");
    EXPECT_EQ(CSaveArea::Read(area.save + "new.sav"), "<missing>");
}

// Only "*" and "?" stand for other characters in a search mask: a bracket is a character of the name.
TEST_F(FileSystemBuiltins, ASearchMaskWithBracketsFindsTheNameWithBrackets)
{
    CSaveArea area;
    CSaveArea::Write(area.save + "slot[1].sav", "1");
    // The decoy: with brackets read as a character set, "slot[1].sav" would match this name and
    // miss the one that really has brackets.
    CSaveArea::Write(area.save + "slot1.sav", "1");
    CSaveArea::Write(area.save + "slot[2].sav", "2");
    // "slot?.sav" finds only "slot1.sav", because the other names have three characters, such as
    // "[1]", where the mask allows one.
    const struct
    {
        const char* mask;
        std::set<std::string> names;
    } cases[] = {
        {"slot[1].sav", {"slot[1].sav"}},
        {"slot[?].sav", {"slot[1].sav", "slot[2].sav"}},
        {"slot[*", {"slot[1].sav", "slot[2].sav"}},
        {"slot?.sav", {"slot1.sav"}},
        {"slot]*", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Found(c.mask, 0), c.names) << c.mask;
}

// A "?" in a search mask stands for one character of the name, whatever its length in bytes: "?.sav" finds
// "é.sav", and "??.sav" does not take the two bytes of that one character for two characters.
TEST_F(FileSystemBuiltins, AQuestionMarkInASearchMaskIsOneCharacterOfTheName)
{
    CSaveArea area;
    CSaveArea::Write(area.save + "é.sav", "1");
    CSaveArea::Write(area.save + "ab.sav", "2");
    CSaveArea::Write(area.save + "slot€😀.sav", "3");
    const struct
    {
        const char* mask;
        std::set<std::string> names;
    } cases[] = {
        {"?.sav", {"é.sav"}},
        {"??.sav", {"ab.sav"}},
        {"slot??.sav", {"slot€😀.sav"}},
        {"slot???.sav", {}},
        {"*😀.sav", {"slot€😀.sav"}},
        {"é.*", {"é.sav"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Found(c.mask, 0), c.names) << c.mask;
}

TEST_F(FileSystemBuiltins, FileSearchesListEachNameOnceAndFoldersOnlyWhenAsked)
{
    CSaveArea area;
    CSaveArea::Write(area.save + "a.dat", "1");
    CSaveArea::Write(area.save + "b.dat", "1");
    // The same name in both folders, which the search must give once.
    CSaveArea::Write(area.game + "b.dat", "2");
    CSaveArea::Write(area.game + "c.dat", "2");
    CSaveArea::Write(area.game + "c.txt", "2");
    // A folder whose name fits the mask, so only the attributes can keep it out of the list.
    std::filesystem::create_directories(area.save + "d.dat");

    // Keeps order and repeats, both of which the checks below depend on.
    auto search = [&](double attributes) {
        std::vector<std::string> names;
        for (std::string name = Text("file_find_first", {Arg("*.dat"), Arg(attributes)}); !name.empty() && names.size() < 10;
             name = Text("file_find_next"))
            names.push_back(name);
        EXPECT_EQ(Text("file_find_next"), "") << "after the last name";
        Real("file_find_close");
        return names;
    };
    const std::vector<std::string> files = search(0);
    // The order within one folder is left open, but a multiset still fails if "b.dat" comes twice.
    EXPECT_EQ(std::multiset<std::string>(files.begin(), files.end()),
              (std::multiset<std::string>{"a.dat", "b.dat", "c.dat"}));
    // Stops the test here on a wrong count, since back() on an empty vector is undefined.
    ASSERT_EQ(files.size(), 3u);
    // Of the expected names, only "c.dat" is found in the program folder alone, so it has to be
    // last.
    EXPECT_EQ(files.back(), "c.dat") << "the save area's names come first";
    // A fractional attribute value is accepted, and with 16 in it the folder joins the files
    // instead of replacing them.
    const std::vector<std::string> withFolders = search(16.7);
    EXPECT_EQ(std::multiset<std::string>(withFolders.begin(), withFolders.end()),
              (std::multiset<std::string>{"a.dat", "b.dat", "c.dat", "d.dat"}));
    EXPECT_TRUE(search(2).empty()) << "only hidden files asked for";
    EXPECT_EQ(Text("file_find_next"), "") << "no search is active";
}

TEST_F(FileSystemBuiltins, ParametersOutsideTheListAreEmpty)
{
    const int32_t count = int32_t(Real("parameter_count"));
    EXPECT_EQ(count, Run_GetArgumentCount());
    // Valid indices run from 0 to count - 1, so count and -1 below are the nearest ones outside on
    // either side.
    for (int32_t i = 0; i < count; ++i)
        EXPECT_EQ(Text("parameter_string", {Arg(i)}), Run_GetArgument(i));
    EXPECT_EQ(Text("parameter_string", {Arg(count)}), "");
    EXPECT_EQ(Text("parameter_string", {Arg(-1)}), "");
}

TEST_F(FileSystemBuiltins, DirectoryDestroyOfALinkPlantedInTheSaveAreaRemovesNothingItPointsAt)
{
    CSaveArea area;
    CSaveArea::Write(area.save + "keep.txt", "k");
    CSaveArea::Write(area.save + "sub/s.txt", "s");
    // One link leads to the save area itself, so following it would delete everything here, and
    // the other to a folder beside it.
    std::filesystem::create_directory_symlink(area.save, area.save + "loop");
    std::filesystem::create_directory_symlink(area.save + "sub", area.save + "alias");
    // On POSIX a trailing "/" or "/." makes a path resolve to the link's target, so a link test on
    // the name as given would see an ordinary folder. Each spelling has to be recognised as the
    // link.
    for (const char* name : {"loop", "loop/", "loop//", "loop\\", "loop/.", "alias/", "alias\\"})
    {
        // The answer is not checked, nor what becomes of "loop"; what counts is that the files and
        // "alias" survive each round.
        Real("directory_destroy", {Arg(name)});
        EXPECT_EQ(CSaveArea::Read(area.save + "keep.txt"), "k") << name;
        EXPECT_EQ(CSaveArea::Read(area.save + "sub/s.txt"), "s") << name;
        EXPECT_TRUE(std::filesystem::is_symlink(area.save + "alias")) << name;
    }
    // The counterpart: a trailing separator alone must not stop a real folder from being removed.
    Real("directory_destroy", {Arg("sub/")});
    EXPECT_FALSE(std::filesystem::exists(area.save + "sub")) << "a folder named with a separator is removed";
    EXPECT_EQ(CSaveArea::Read(area.save + "keep.txt"), "k");
}

TEST_F(FileSystemBuiltins, ParameterIndicesThatAreNoWholeNumberOfTheListAreEmpty)
{
    // Replaces the parameter list, and the call at the end of the test replaces it again with an
    // empty line. The program name counts as parameter 0, hence three.
    Run_ParseCommandLine("skarnhold -first second");
    ASSERT_EQ(Real("parameter_count"), 3);
    EXPECT_EQ(Text("parameter_string", {Arg(1.9)}), "-first") << "a fraction is cut";
    EXPECT_EQ(Text("parameter_string", {Arg(-0.5)}), "skarnhold") << "cut towards 0";
    // The last one's low 32 bits are 1.
    const RValue outside[] = {
        Arg(std::nan("")),
        Arg(INFINITY),
        Arg(-INFINITY),
        Arg(4294967296.0),
        Arg("first"),
        Fixture::Kind(VALUE_INT64, int64_t(1) << 32),
        Fixture::Kind(VALUE_INT64, 1 - (int64_t(1) << 32)),
    };
    for (const RValue& index : outside)
        EXPECT_EQ(Text("parameter_string", {index}), "") << "kind " << index.kind << " value " << index.val;
    Run_ParseCommandLine("");
}

TEST_F(FileSystemBuiltins, UnzipIntoAFolderThatIsALinkOutOfTheSaveAreaWritesNothingThere)
{
    CSaveArea area;
    const std::string archive = area.save + "pack.zip";
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(zip, nullptr);
    // The final 0 tells libzip not to free the buffer, which is a string literal here. The data
    // has to stay valid until zip_close.
    ASSERT_GE(zip_file_add(zip, "a.txt", zip_source_buffer(zip, "alpha", 5, 0), ZIP_FL_ENC_RAW), 0);
    // Closing is what writes the archive to disk, so it must come before any call to zip_unzip.
    ASSERT_EQ(zip_close(zip), 0);
    std::filesystem::create_directory_symlink(area.outside, area.save + "out");

    // The same link in several spellings, since a trailing separator or "/." can make a path lead
    // past the link to its target.
    for (const char* destination : {"out", "out/", "out\\", "out/."})
    {
        Real("zip_unzip", {Arg("pack.zip"), Arg(destination)});
        EXPECT_EQ(CSaveArea::Read(area.outside + "a.txt"), "<missing>") << destination;
    }
    // The same archive does unpack into an ordinary folder, so the missing files above are not due
    // to a bad archive.
    EXPECT_EQ(Real("zip_unzip", {Arg("pack.zip"), Arg("in")}), 1);
    EXPECT_EQ(CSaveArea::Read(area.save + "in/a.txt"), "alpha") << "a folder of the save area is written";
}

TEST_F(FileSystemBuiltins, UnzipOfAnArchiveThatIsALinkInTheSaveAreaReadsNothing)
{
    CSaveArea area;
    // The real archive lies outside the save area and is first reachable only through the link.
    const std::string archive = area.outside + "pack.zip";
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(zip, nullptr);
    ASSERT_GE(zip_file_add(zip, "a.txt", zip_source_buffer(zip, "alpha", 5, 0), ZIP_FL_ENC_RAW), 0);
    ASSERT_EQ(zip_close(zip), 0);
    std::filesystem::create_symlink(archive, area.save + "link.zip");

    EXPECT_EQ(Real("zip_unzip", {Arg("link.zip"), Arg("out")}), 0);
    EXPECT_EQ(CSaveArea::Read(area.save + "out/a.txt"), "<missing>");
    // The same bytes as an ordinary file in the save area: the link is the only difference between
    // the refused call and this one.
    std::filesystem::copy_file(archive, area.save + "pack.zip");
    EXPECT_EQ(Real("zip_unzip", {Arg("pack.zip"), Arg("out")}), 1) << "the archive itself is read";
    EXPECT_EQ(CSaveArea::Read(area.save + "out/a.txt"), "alpha");
}

TEST_F(FileSystemBuiltins, EnvironmentNamesThatAreNoVariableAnswerTheEmptyText)
{
    // The value has a "=" of its own, so it must come back whole and not be split at its last "=".
    ASSERT_EQ(setenv("SKARNHOLD_ENV_PROBE", "key=value", 1), 0);
    EXPECT_EQ(Text("environment_get_variable", {Arg("SKARNHOLD_ENV_PROBE")}), "key=value");
    // An environment entry has the form "NAME=value", so a careless prefix comparison could accept
    // the probe's name with "=key" added. The last entry is the name cut short by one letter,
    // which must not match either.
    for (const char* name : {"", "SKARNHOLD_ENV_PROBE=key", "SKARNHOLD_ENV_PROBE=", "=", "SKARNHOLD_ENV_PROB"})
        EXPECT_EQ(Text("environment_get_variable", {Arg(name)}), "") << name;
    EXPECT_EQ(Text("environment_get_variable", {Arg(1)}), "") << "no name";
    // The environment belongs to the whole process, so the probe is taken out for the tests that
    // follow.
    unsetenv("SKARNHOLD_ENV_PROBE");
}

// A name beginning with a dot is a hidden file: the mask's wildcards match it as any other name, and the
// attributes choose whether it is listed.
TEST_F(FileSystemBuiltins, HiddenFilesAreFoundByWildcardsAndChosenByTheirAttribute)
{
    CSaveArea area;
    CSaveArea::Write(area.save + ".hidden.dat", "h");
    CSaveArea::Write(area.save + "shown.dat", "s");
    // With 2 only the hidden file is listed, even for "*", while 0 lists hidden and ordinary files
    // together. The "?" row shows that a single-character wildcard can stand for the leading dot.
    const struct
    {
        const char* mask;
        double attributes;
        std::set<std::string> names;
    } cases[] = {
        {"*", 2, {".hidden.dat"}},
        {"*.dat", 2, {".hidden.dat"}},
        {"*.dat", 0, {".hidden.dat", "shown.dat"}},
        {"?hidden.dat", 0, {".hidden.dat"}},
        {".*", 32, {".hidden.dat"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Found(c.mask, c.attributes), c.names) << c.mask << " " << c.attributes;
}

// A mask ending in ".*" takes names without an extension as well: "*.*" is every name, as the game's own
// platform reads it, and "slot.*" the name "slot" with the rest.
TEST_F(FileSystemBuiltins, AMaskEndingInDotStarTakesNamesWithoutAnExtension)
{
    CSaveArea area;
    CSaveArea::Write(area.save + "slot", "1");
    CSaveArea::Write(area.save + "slot.sav", "2");
    CSaveArea::Write(area.save + "notes.txt", "3");
    std::filesystem::create_directories(area.save + "profiles");
    // The folder "profiles" has no extension, so it fits "*.*", yet it appears only when 16 is
    // asked for. "*.sav" still needs its extension: the looser reading belongs to a mask's ending
    // ".*" and not to every dot.
    const struct
    {
        const char* mask;
        double attributes;
        std::set<std::string> names;
    } cases[] = {
        {"*.*", 0, {"slot", "slot.sav", "notes.txt"}},
        {"*.*", 16, {"slot", "slot.sav", "notes.txt", "profiles"}},
        {"slot.*", 0, {"slot", "slot.sav"}},
        {"*.sav", 0, {"slot.sav"}},
        {"s*", 0, {"slot", "slot.sav"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Found(c.mask, c.attributes), c.names) << c.mask << " " << c.attributes;
}

// A game started by another names its save area without a trailing separator; the save area is still never
// removed, however the name reaches it.
TEST_F(FileSystemBuiltins, DirectoryDestroyNeverRemovesTheSaveAreaItself)
{
    CSaveArea area;
    std::string bare = area.save;
    bare.pop_back();
    // One round for each form of the save folder's name, with and without the trailing separator.
    for (const std::string& folder : {area.save, bare})
    {
        Run_SetSaveDirectory(folder.c_str());
        // Written anew in each round, through the full path, so it does not depend on the folder
        // just set.
        CSaveArea::Write(area.save + "keep.txt", "k");
        // Relative and absolute spellings are mixed, so comparing the text of two paths is not
        // enough: bare + "/sub/.." leads back to the save area by its parts, though no "sub" is
        // made here.
        for (const std::string& name : {std::string("."), std::string("./"), std::string(""), area.save, bare,
                                        area.save + ".", area.game, bare + "/sub/.."})
        {
            // The answer is ignored; the surviving file is the proof, and it is checked after each
            // name so a failure tells which spelling caused it.
            Real("directory_destroy", {Arg(name.c_str())});
            EXPECT_EQ(CSaveArea::Read(area.save + "keep.txt"), "k") << "save area " << folder << ", name " << name;
        }
    }
}

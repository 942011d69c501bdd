// The link generator on small asset folders: fonts are named by their place in fonts.json and texts by the
// ids written in texts.tsv, so that a text added anywhere leaves every other name on its text; a description
// or a text table it cannot use stops it with the file and what is wrong, never a crash.
#include "tests/fixtures/ContainerRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// A small set of descriptions that the generator takes without complaint. LinkGenerate copies the
// map and overwrites entries by file name, so a test passes just the file it changes. The text ids
// leave out 2 on purpose of the checks below, and the last row ends in a carriage return and a
// newline, so the plain run covers both line endings.
const std::map<std::string, std::string> kLinkAssets = {
    {"scripts.json", R"({"scripts":[{"name":"scr_a","code":0}]})"},
    {"objects.json", R"({"objects":[{"name":"obj_a","events":[{"name":"vtl_Object_obj_a_Create_0","code":1}]}]})"},
    {"link.json", R"({"instanceSlots":8,"globalSlots":8})"},
    {"rooms.json", R"({"rooms":[{"name":"rm_a"}]})"},
    {"sounds.json", R"({"sounds":[{"name":"snd_a"}]})"},
    {"sprites.json", R"({"sprites":[{"name":"spr_a"}]})"},
    {"fonts.json", R"({"fonts":[{"name":"fnt_large","size":48},{"name":"fnt_small","size":12}]})"},
    {"texts.tsv", "# id\tshown\tname\twhat\n0\tno\tlanguage_name\tthe file's language\n1\tyes\tmenu_title\ttitle\n"
                  "3\tyes\tmenu_back\tback button\r\n"},
};

struct LinkRun
{
    // Stays -1 when the pipe cannot be opened or the command did not exit normally, so neither an
    // expected 0 nor an expected 1 can match by accident.
    int status = -1;
    // The first holds what the generator printed on both streams; the second is the text of
    // Indices.h, empty when no such file was written.
    std::string out, header;
};

// Writes the assets (the defaults with the given files replaced) and the two game sources into a fresh folder
// and runs the generator on them.
LinkRun LinkGenerate(const std::map<std::string, std::string>& replaced = {})
{
    // The process id keeps test processes running at the same time apart. Calls within one process
    // share the path, so the folder is cleared before each use as well as after it.
    const fs::path root = fs::temp_directory_path() / ("linkgen-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "assets");
    std::map<std::string, std::string> files = kLinkAssets;
    for (const auto& [name, text] : replaced)
        files[name] = text;
    // Binary mode keeps the line endings exactly as the test wrote them. Each stream is a
    // temporary that closes at the end of its statement, so the files are complete before the
    // generator starts.
    for (const auto& [name, text] : files)
        std::ofstream(root / "assets" / name, std::ios::binary) << text;
    // The two sources carry the names of the script and the event in the default descriptions; a
    // single newline is all they contain.
    std::ofstream(root / "scr_a.cpp") << "\n";
    std::ofstream(root / "vtl_Object_obj_a_Create_0.cpp") << "\n";
    LinkRun run;
    // The order of arguments is the assets folder, the two files to write, then the game sources.
    // The error stream is joined to the output because popen reads standard output alone.
    const std::string command = Fixture::BuildFolder() + "/skarnhold-linkgen " + (root / "assets").string() + " " +
                                (root / "Link.cpp").string() + " " + (root / "Indices.h").string() + " " +
                                (root / "scr_a.cpp").string() + " " +
                                (root / "vtl_Object_obj_a_Create_0.cpp").string() + " 2>&1";
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[512];
        // A line longer than 511 characters arrives in pieces and is joined again by the
        // appending. Reading to the end before pclose keeps the generator from blocking on a full
        // pipe.
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            run.out += buffer;
        const int status = pclose(pipe);
        // The wait status is not the exit code itself: exit code 1 has to be unpacked from it, and
        // it holds one just when the command exited normally.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The header must be read before the folder is removed. If the generator stopped without
    // writing it, the stream does not open and the text stays empty.
    std::ifstream in(root / "Indices.h");
    std::stringstream text;
    text << in.rdbuf();
    run.header = text.str();
    fs::remove_all(root);
    return run;
}

// The generator is a program of its own that the tests start from the build folder; where it is
// absent they are skipped instead of failing.
bool LinkGenBuilt()
{
    return fs::exists(Fixture::BuildFolder() + "/skarnhold-linkgen");
}

TEST(GameLinkGen, FontsAreNamedByPlaceAndTextsByTheirWrittenIds)
{
    if (!LinkGenBuilt()) GTEST_SKIP() << "skarnhold-linkgen is not built";
    const LinkRun run = LinkGenerate();
    ASSERT_EQ(run.status, 0) << run.out;
    // Fonts count from 0 in list order, while texts keep the number in their row. The expected
    // size is the highest id plus one, 3 + 1 = 4, not the three rows, so that an array of that
    // size can be indexed by each id.
    for (const char* line : {"constexpr int32_t fnt_large = 0;", "constexpr int32_t fnt_small = 1;",
                             "constexpr int32_t language_name = 0;", "constexpr int32_t menu_title = 1;",
                             "constexpr int32_t menu_back = 3;", "constexpr int32_t size = 4;"})
        EXPECT_NE(run.header.find(line), std::string::npos) << line << "\n" << run.header;
    // The search above would find a constant in whatever namespace it stood; these two tie the
    // first font and the first text to theirs.
    EXPECT_NE(run.header.find("namespace Font\n{\nconstexpr int32_t fnt_large"), std::string::npos);
    EXPECT_NE(run.header.find("namespace TextId\n{\nconstexpr int32_t language_name"), std::string::npos);

    // A text put in the middle of the table with a new id leaves every other name on its id.
    const LinkRun inserted = LinkGenerate({{"texts.tsv", "0\tno\tlanguage_name\tx\n1\tyes\tmenu_title\tx\n"
                                                         "4\tyes\tmenu_new\tx\n3\tyes\tmenu_back\tx\n"}});
    ASSERT_EQ(inserted.status, 0) << inserted.out;
    for (const char* line :
         {"constexpr int32_t menu_title = 1;", "constexpr int32_t menu_new = 4;", "constexpr int32_t menu_back = 3;"})
        EXPECT_NE(inserted.header.find(line), std::string::npos) << line;
}

TEST(GameLinkGen, AnUnusableDescriptionOrTextTableStopsItWithTheFileAndTheName)
{
    if (!LinkGenBuilt()) GTEST_SKIP() << "skarnhold-linkgen is not built";
    const struct
    {
        const char* file;
        const char* text;
        const char* message;
    } cases[] = {
        {"texts.tsv", "0\tno\ta\tx\n1\tyes\ta\tx\n", "texts.tsv:2: text name a is used twice"},
        {"texts.tsv", "0\tno\ta\tx\n0\tyes\tb\tx\n", "texts.tsv:2: text id 0 is listed twice"},
        {"texts.tsv", "# header\n0\tno\t2nd\tx\n", "texts.tsv:2: the text name is not an identifier: 2nd"},
        {"texts.tsv", "0\tno\n", "texts.tsv:1: a text needs an id, a shown flag and a name"},
        {"texts.tsv", "-1\tno\ta\n", "texts.tsv:1: the id is not a whole number of at most nine digits: -1"},
        {"texts.tsv", "99999999999\tno\ta\n",
         "texts.tsv:1: the id is not a whole number of at most nine digits: 99999999999"},
        {"fonts.json", R"({"fonts":[{"name":"fnt_a"},{"name":"fnt_a"}]})", "fonts.json: font name fnt_a is used twice"},
        {"fonts.json", R"({"fonts":[{"size":12}]})", "fonts.json: font without a name"},
        {"fonts.json", R"({"fonts":{}})", "fonts.json: \"fonts\" is not a list"},
        {"fonts.json", R"({})", "fonts.json: \"fonts\" is not a list"},
        {"fonts.json", R"({"fonts":[3]})", "fonts.json: entry 0 of \"fonts\" is not an object"},
        {"fonts.json", "[]", "fonts.json is not a JSON object"},
        {"sprites.json", R"({"sprites":[{"name":"spr a"}]})", "sprites.json: sprite name is not an identifier: spr a"},
        {"rooms.json", "{", "rooms.json is not a JSON object"},
        {"scripts.json", R"({"scripts":[{"name":"scr_a"}]})",
         "scripts.json: script scr_a has no whole number \"code\""},
        {"objects.json", R"({"objects":[{"name":"obj_a","events":[{"code":1}]}]})",
         "objects.json: event without a name"},
        {"link.json", R"({"globalSlots":8})", "link.json: the link has no whole number \"instanceSlots\""},
    };
    for (const auto& c : cases)
    {
        const LinkRun run = LinkGenerate({{c.file, c.text}});
        // Exactly 1 is asked for, not just a failure, since that tells a reported stop from a
        // crash, which ends with another status.
        EXPECT_EQ(run.status, 1) << c.file << ": " << c.text << "\n" << run.out;
        // The message is looked for as a part of the output, so a path or other text printed
        // around it does not matter.
        EXPECT_NE(run.out.find(c.message), std::string::npos) << c.text << "\n" << run.out;
    }
}
} // namespace

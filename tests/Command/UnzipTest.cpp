// Extracting archives: entries land inside the destination folder, names that would leave it are skipped,
// and entries beyond the size cap are not written.
#include "Files/Run/Run_Command.h"
#include "Platform/Console.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <list>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
namespace fs = std::filesystem;

class Unzip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Console_SetQuiet(true);
        std::random_device seed;
        m_Root = fs::temp_directory_path() /
                 ("skarnhold_unzip_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  "_" + std::to_string(seed()));
        fs::create_directories(m_Root / "out");
    }
    void TearDown() override
    {
        std::error_code error;
        fs::remove_all(m_Root, error);
        Console_SetQuiet(false);
    }

    // An archive of (name, content) entries; a name ending in "/" is a folder entry.
    std::string Archive(const std::vector<std::pair<std::string, std::string>>& entries)
    {
        std::string path = (m_Root / "in.zip").string();
        int error = 0;
        zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        EXPECT_NE(zip, nullptr);
        for (const auto& [name, content] : entries)
        {
            if (!name.empty() && name.back() == '/')
            {
                EXPECT_GE(zip_dir_add(zip, name.c_str(), ZIP_FL_ENC_RAW), 0) << name;
                continue;
            }
            m_Contents.push_back(content);
            zip_source_t* source = zip_source_buffer(zip, m_Contents.back().data(), m_Contents.back().size(), 0);
            EXPECT_GE(zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_RAW), 0) << name;
        }
        EXPECT_EQ(zip_close(zip), 0);
        return path;
    }

    // An archive of a stored entry "cut.bin" whose directory claims more bytes than the archive holds (the read
    // ends short), then a whole "whole.txt".
    std::string CutArchive()
    {
        const std::string content(3000, 'q');
        std::string path = (m_Root / "in.zip").string();
        int error = 0;
        zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        EXPECT_NE(zip, nullptr);
        const zip_int64_t index =
            zip_file_add(zip, "cut.bin", zip_source_buffer(zip, content.data(), content.size(), 0), ZIP_FL_ENC_RAW);
        EXPECT_GE(index, 0);
        EXPECT_EQ(zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0), 0);
        zip_file_add(zip, "whole.txt", zip_source_buffer(zip, "fine", 4, 0), ZIP_FL_ENC_RAW);
        EXPECT_EQ(zip_close(zip), 0);
        std::string bytes = Read(path);
        const uint32_t claimed = 3000 + 5000;
        // The uncompressed size of the first entry: offset 22 of its local header, 24 of its directory entry.
        EXPECT_EQ(bytes.compare(0, 4, "PK\x03\x04"), 0);
        std::memcpy(&bytes[22], &claimed, 4);
        const size_t central = bytes.find("PK\x01\x02");
        EXPECT_NE(central, std::string::npos);
        if (central != std::string::npos) std::memcpy(&bytes[central + 24], &claimed, 4);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Every regular file under the root except the archive, relative to the root.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(m_Root))
            if (entry.is_regular_file() && entry.path().filename() != "in.zip")
                found.push_back(fs::relative(entry.path(), m_Root).generic_string());
        std::sort(found.begin(), found.end());
        return found;
    }

    fs::path m_Root;
    std::list<std::string> m_Contents; // the buffers stay put until the archive is closed
};

TEST_F(Unzip, WritesEveryEntryInsideTheFolderAndNamesTheirPaths)
{
    std::string archive = Archive({{"a.txt", "alpha"}, {"sub/b.txt", "beta"}, {"dir/", ""}, {"empty.txt", ""}});
    std::string out = (m_Root / "out").string();
    char slots[3][256] = {"x", "x", "x"};
    char* names[3] = {slots[0], slots[1], slots[2]};
    EXPECT_EQ(Command_Unzip(archive.c_str(), out.c_str(), 3, 256, names), 4);
    EXPECT_EQ(Read(m_Root / "out/a.txt"), "alpha");
    EXPECT_EQ(Read(m_Root / "out/sub/b.txt"), "beta");
    EXPECT_EQ(Files(), (std::vector<std::string>{"out/a.txt", "out/sub/b.txt"})) << "an empty entry writes nothing";
    EXPECT_EQ(std::string(names[0]), out + "/a.txt");
    EXPECT_EQ(std::string(names[1]), out + "/sub/b.txt");

    char small[8];
    char* one[1] = {small};
    Command_Unzip(archive.c_str(), out.c_str(), 1, 8, one);
    EXPECT_EQ(std::string(small), (out + "/a.txt").substr(0, 7)) << "a slot holds at most its size - 1 bytes";
}

TEST_F(Unzip, NamesThatWouldLeaveTheFolderAreSkipped)
{
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"../evil.txt", "x"},         {"/abs.txt", "x"},         {"\\back.txt", "x"},         {"C:drive.txt", "x"},
        {"sub\\..\\..\\bs.txt", "x"}, {"sub/../../up.txt", "x"}, {"./ok/./fine.txt", "fine"}, {"deep/..", "x"},
    };
    std::string archive = Archive(entries);
    std::string out = (m_Root / "out").string();
    char slots[8][256];
    char* names[8];
    for (int i = 0; i < 8; ++i)
        names[i] = slots[i];
    EXPECT_EQ(Command_Unzip(archive.c_str(), out.c_str(), 8, 256, names), 8) << "every entry is counted";
    EXPECT_EQ(Files(), (std::vector<std::string>{"out/ok/fine.txt"}));
    for (int i = 0; i < 8; ++i)
    {
        if (i != 6)
        {
            EXPECT_STREQ(names[i], "") << entries[size_t(i)].first;
        }
    }
    EXPECT_EQ(std::string(names[6]), out + "/ok/fine.txt");
}

TEST_F(Unzip, ALinkInsideTheFolderDoesNotLeadAWriteOutside)
{
    fs::create_directories(m_Root / "elsewhere");
    fs::create_directory_symlink(m_Root / "elsewhere", m_Root / "out/link");
    std::string archive = Archive({{"link/x.txt", "x"}});
    std::string out = (m_Root / "out").string();
    Command_Unzip(archive.c_str(), out.c_str(), 0, 0, nullptr);
    EXPECT_FALSE(fs::exists(m_Root / "elsewhere/x.txt"));
}

TEST_F(Unzip, EntriesBeyondTheSizeCapAreNotWritten)
{
    std::string archive = Archive({{"big.bin", std::string(5000, 'z')}, {"small.bin", "tiny"}});
    std::string out = (m_Root / "out").string();
    EXPECT_EQ(Command_UnzipWithLimit(archive.c_str(), out.c_str(), 0, 0, nullptr, 4096), 2);
    EXPECT_EQ(Files(), (std::vector<std::string>{"out/small.bin"}));
    EXPECT_EQ(Command_UnzipWithLimit(archive.c_str(), out.c_str(), 0, 0, nullptr, 5000), 2);
    EXPECT_EQ(Read(m_Root / "out/big.bin"), std::string(5000, 'z')) << "streamed whole, in chunks";
}

// Each entry within the cap, but more of them than four caps' worth: those that would pass it are not written,
// and a smaller one after them that still fits is.
TEST_F(Unzip, EntriesPastFourTimesTheCapInAllAreNotWritten)
{
    const std::string block(4000, 'z');
    std::string archive = Archive(
        {{"1.bin", block}, {"2.bin", block}, {"3.bin", block}, {"4.bin", block}, {"5.bin", block}, {"6.bin", "tiny"}});
    std::string out = (m_Root / "out").string();
    char slots[6][256];
    char* names[6];
    for (int i = 0; i < 6; ++i)
        names[i] = slots[i];
    EXPECT_EQ(Command_UnzipWithLimit(archive.c_str(), out.c_str(), 6, 256, names, 4096), 6) << "every entry is counted";
    EXPECT_EQ(Files(), (std::vector<std::string>{"out/1.bin", "out/2.bin", "out/3.bin", "out/4.bin", "out/6.bin"}));
    EXPECT_STREQ(names[4], "") << "the skipped entry's slot names no file";
    EXPECT_EQ(std::string(names[5]), out + "/6.bin");
    EXPECT_EQ(Read(m_Root / "out/4.bin"), block);
}

TEST_F(Unzip, AnEntryThatEndsBeforeItsSizeLeavesNoFile)
{
    const std::string path = CutArchive();
    std::string out = (m_Root / "out").string();
    char slots[2][256] = {"x", "x"};
    char* names[2] = {slots[0], slots[1]};
    Command_Unzip(path.c_str(), out.c_str(), 2, 256, names);
    EXPECT_FALSE(fs::exists(m_Root / "out/cut.bin")) << "a cut entry must not be left as if it were whole";
    EXPECT_STREQ(names[0], "") << "the cut entry's slot names no file";
    EXPECT_EQ(Read(m_Root / "out/whole.txt"), "fine") << "the entries after it are still extracted";
    EXPECT_EQ(std::string(names[1]), out + "/whole.txt");
}

// A file at an entry's name is replaced only by the whole entry: one that is a second name of a file elsewhere
// is replaced, not written through, and one that a cut entry would replace stays as it was.
TEST_F(Unzip, AFileAtAnEntrysNameIsReplacedByTheWholeEntryOrLeftAsItWas)
{
    const std::string out = (m_Root / "out").string();
    fs::create_directories(m_Root / "elsewhere");
    std::ofstream(m_Root / "elsewhere/kept.txt") << "kept";
    fs::create_hard_link(m_Root / "elsewhere/kept.txt", m_Root / "out/whole.txt");
    std::ofstream(m_Root / "out/cut.bin") << "old";
    const std::string path = CutArchive();
    Command_Unzip(path.c_str(), out.c_str(), 0, 0, nullptr);
    EXPECT_EQ(Read(m_Root / "out/whole.txt"), "fine");
    EXPECT_EQ(Read(m_Root / "elsewhere/kept.txt"), "kept") << "the other name's file is not written through";
    EXPECT_EQ(Read(m_Root / "out/cut.bin"), "old") << "a cut entry takes nothing away";
}

// An archive extracted into its own folder may hold an entry of its own name, or one under a link to itself:
// the archive is still being read, so that entry is skipped and the archive and every other entry stay whole.
TEST_F(Unzip, AnEntryThatWouldOverwriteTheArchiveBeingReadIsSkipped)
{
    const std::string large(200000, 'r'); // read after the entry before it, from the same file
    const std::string archive =
        Archive({{"in.zip", "not the archive"}, {"after.bin", large}, {"sub/again.zip", "nor this"}});
    const std::string before = Read(archive);
    fs::create_directories(m_Root / "sub");
    fs::create_hard_link(archive, m_Root / "sub/again.zip");
    char slots[3][256] = {"x", "x", "x"};
    char* names[3] = {slots[0], slots[1], slots[2]};
    EXPECT_EQ(Command_Unzip(archive.c_str(), m_Root.string().c_str(), 3, 256, names), 3);
    EXPECT_EQ(Read(archive), before) << "the archive is left as it was";
    EXPECT_EQ(Read(m_Root / "after.bin"), large);
    EXPECT_STREQ(names[0], "");
    EXPECT_EQ(std::string(names[1]), (m_Root / "after.bin").string());
    EXPECT_STREQ(names[2], "") << "a second name of the archive's file is the archive too";
}

TEST_F(Unzip, AMissingOrBrokenArchiveGivesZero)
{
    std::string out = (m_Root / "out").string();
    EXPECT_EQ(Command_Unzip((m_Root / "none.zip").string().c_str(), out.c_str(), 0, 0, nullptr), 0);
    std::ofstream((m_Root / "broken.zip").string()) << "PK\x03\x04 not really";
    EXPECT_EQ(Command_Unzip((m_Root / "broken.zip").string().c_str(), out.c_str(), 0, 0, nullptr), 0);
    EXPECT_EQ(Command_Unzip(nullptr, out.c_str(), 0, 0, nullptr), 0);
}
} // namespace

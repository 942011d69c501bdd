// Files held whole in memory (opening, reading, writing and saving through the save area) and INI texts
// (parsing rules, changes and the text written back).
#include "Files/IO/LoadSaveFile.h"
#include "Files/Runtime/IniFile.h"
#include "Files/Runtime/LoadSave.h"
#include "Platform/MemoryManager.h"
#include "tests/fixtures/SaveArea.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <sys/stat.h>

using Fixture::CSaveArea;

namespace
{
// Reads from the current position up to the end, so after an earlier read it gives what that read
// left. The end is tested before each byte, as LoadSave_fgetc past the end gives 255, which would
// otherwise land in the text.
std::string ReadAll(LoadSaveFile* file)
{
    std::string text;
    while (!LoadSave_feof(file))
        text += char(LoadSave_fgetc(file));
    return text;
}

// Copies the text and frees it with MemoryManager, so that a ToText result can stand inside an
// expectation without leaking. Null comes out as an empty string, so a test that uses this cannot
// tell the two apart.
std::string Owned(char* text)
{
    std::string copy = text != nullptr ? text : "";
    MemoryManager::Free(text);
    return copy;
}
} // namespace

TEST(FileLayer, ModesReadWriteAndSaveWholeFiles)
{
    CSaveArea area;
    // Five bytes: the three of the mark, then hi. The last escape ends by itself, since h is no
    // hexadecimal digit; a letter from a to f there would be taken into it.
    CSaveArea::Write(area.save + "bom.txt", "\xEF\xBB\xBFhi");
    LoadSaveFile* text = LoadSave_fopen((area.save + "bom.txt").c_str(), "rt");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(ReadAll(text), "hi") << "a byte-order mark is skipped in text mode";
    LoadSave_fclose(text);
    LoadSaveFile* binary = LoadSave_fopen((area.save + "bom.txt").c_str(), "rb");
    EXPECT_EQ(ReadAll(binary), "\xEF\xBB\xBFhi");
    // 255 is also a byte a file may hold, so the value alone does not prove the end; LoadSave_feof
    // does.
    EXPECT_EQ(LoadSave_fgetc(binary), 255) << "after the last byte";
    EXPECT_TRUE(LoadSave_feof(binary));
    LoadSave_fclose(binary);

    EXPECT_EQ(LoadSave_fopen((area.save + "missing").c_str(), "rb"), nullptr);
    // "w" empties an existing file even when nothing is written.
    LoadSave_fclose(LoadSave_fopen((area.save + "bom.txt").c_str(), "w"));
    EXPECT_EQ(CSaveArea::Read(area.save + "bom.txt"), "");

    LoadSaveFile* lines = LoadSave_fopen((area.save + "lines.txt").c_str(), "w");
    // A lone line feed is written as a pair, also when it opens a second call, and a pair already
    // there is not doubled. Four letters and three pairs make the 10 bytes at which the append
    // below starts.
    LoadSave_fputs(lines, "a\nb");
    LoadSave_fputs(lines, "\nc\r\nd");
    EXPECT_TRUE(LoadSave_fclose(lines));
    EXPECT_EQ(CSaveArea::Read(area.save + "lines.txt"), "a\r\nb\r\nc\r\nd");

    LoadSaveFile* append = LoadSave_fopen((area.save + "lines.txt").c_str(), "a+");
    EXPECT_EQ(LoadSave_ftell(append), 10);
    LoadSave_fputs(append, "!");
    LoadSave_fclose(append);
    EXPECT_EQ(CSaveArea::Read(area.save + "lines.txt"), "a\r\nb\r\nc\r\nd!");

    // "rw" keeps the old length when closed unchanged.
    LoadSave_fclose(LoadSave_fopen((area.save + "lines.txt").c_str(), "rw"));
    EXPECT_EQ(CSaveArea::Read(area.save + "lines.txt"), "a\r\nb\r\nc\r\nd!");
}

TEST(FileLayer, PositionsSeeksNumbersAndGrowth)
{
    CSaveArea area;
    LoadSaveFile* file = LoadSave_fopen((area.save + "n.bin").c_str(), "wb");
    for (int i = 0; i < 100000; ++i)
    {
        const uint8_t byte = uint8_t(i);
        LoadSave_fwrite(&byte, 1, 1, file);
    }
    EXPECT_EQ(LoadSave_fsize(file), 100000) << "the length is what was written, not what the buffer holds";
    // Origin 2 counts back from the end: 100000 - 10 = 99990. The position is then held at 0 for
    // -5, moved by 7 from there with origin 1, and left at 7 by the unknown origin.
    EXPECT_EQ(LoadSave_fseek(file, 10, 2), 99990);
    EXPECT_EQ(LoadSave_fseek(file, -5, 0), 0);
    EXPECT_EQ(LoadSave_fseek(file, 7, 1), 7);
    EXPECT_EQ(LoadSave_fseek(file, 3, 9), 7) << "an unknown origin changes nothing";
    uint8_t four[4] = {};
    // The result counts bytes, not items as the C library's fread does: two items of 2 give 4. The
    // bytes come from positions 7 to 10, each written as its own position, so the last is 10.
    EXPECT_EQ(LoadSave_fread(four, 2, 2, file), 4);
    EXPECT_EQ(four[3], 10);
    LoadSave_fseek(file, 2, 2);
    EXPECT_EQ(LoadSave_fread(four, 1, 4, file), 2) << "reads stop at the end";
    LoadSave_fclose(file);
    EXPECT_EQ(CSaveArea::Read(area.save + "n.bin").size(), 100000u);

    CSaveArea::Write(area.save + "r.txt", "  1.5e2 x\n-3");
    LoadSaveFile* numbers = LoadSave_fopen((area.save + "r.txt").c_str(), "rt");
    double value = -1;
    // The result counts the characters taken: two blanks and the five of 1.5e2. The second read
    // takes the blank before x, stores 0 and leaves x for LoadSave_fgetc. The third passes over
    // the line feed to reach -3.
    EXPECT_EQ(LoadSave_freadreal(numbers, &value), 7);
    EXPECT_EQ(value, 150.0);
    EXPECT_EQ(LoadSave_freadreal(numbers, &value), 1);
    EXPECT_EQ(value, 0.0) << "no number";
    LoadSave_fgetc(numbers);
    EXPECT_TRUE(LoadSave_feoln(numbers));
    LoadSave_freadreal(numbers, &value);
    EXPECT_EQ(value, -3.0);
    EXPECT_TRUE(LoadSave_feof(numbers));
    LoadSave_fclose(numbers);
}

// A number is read in decimal: a word that starts like the C library's other spellings (a hexadecimal
// number, "inf", "nan") is no number and stays to be read; the words the writers give an infinity or a NaN
// still read back as one.
TEST(FileLayer, ARealIsReadInDecimalAndAWordIsNoNumber)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Each row also fixes where reading stops. In 1e-2.5 the exponent ends at the second point, so
    // 0.01 is read and .5 is left; in 7.e the point belongs to the number but an e without digits
    // does not. Where no number is found the sign stays too, as in -.inf.
    const struct
    {
        const char* text;
        double value; // NaN: a NaN is read
        const char* rest;
    } cases[] = {
        {"0x1A", 0.0, "x1A"},    {"infantry 5", 0.0, "infantry 5"},
        {"nancy", 0.0, "nancy"}, {"INFO", 0.0, "INFO"},
        {"-inf 2", -inf, " 2"},  {"inf", inf, ""},
        {"Infinity;", inf, ";"}, {"-nan\r\n", NAN, "\r\n"},
        {"nan", NAN, ""},        {"  .5e1x", 5.0, "x"},
        {"7.e", 7.0, "e"},       {"+3e+2", 300.0, ""},
        {"1e-2.5", 0.01, ".5"},  {"-.inf", 0.0, "-.inf"},
        {"0x", 0.0, "x"},
    };
    for (const auto& k : cases)
    {
        LoadSaveFile* file = LoadSave_fopenFromText(k.text);
        double value = -1;
        LoadSave_freadreal(file, &value);
        // A NaN is unequal to itself, so EXPECT_EQ would fail on a right result.
        if (std::isnan(k.value))
            EXPECT_TRUE(std::isnan(value)) << k.text << " read " << value;
        else
            EXPECT_EQ(value, k.value) << k.text;
        EXPECT_EQ(ReadAll(file), k.rest) << k.text;
        LoadSave_fclose(file);
    }
    // The digits alone mean 1e600, far past the largest double of about 1.8e308; the exponent
    // brings it back to 1. Cutting the 606 characters short, or converting them before the
    // exponent is seen, would give another value.
    const std::string digits = "1" + std::string(600, '0') + "e-600 9";
    LoadSaveFile* file = LoadSave_fopenFromText(digits.c_str());
    double value = -1;
    LoadSave_freadreal(file, &value);
    EXPECT_EQ(value, 1.0) << "a number is read whole however many digits it has";
    EXPECT_EQ(ReadAll(file), " 9");
    LoadSave_fclose(file);
}

TEST(FileLayer, AFileOfTheProgramFolderIsSavedIntoTheSaveArea)
{
    CSaveArea area;
    CSaveArea::Write(area.game + "level.txt", "bundle");
    // The test puts no level.txt into the save area, so the text to append to comes from the
    // program folder. The close then writes all of it, not just the added character, to the save
    // area.
    LoadSaveFile* file = LoadSave_fopen((area.game + "level.txt").c_str(), "a+");
    LoadSave_fputs(file, "+");
    LoadSave_fclose(file);
    EXPECT_EQ(CSaveArea::Read(area.game + "level.txt"), "bundle");
    EXPECT_EQ(CSaveArea::Read(area.save + "level.txt"), "bundle+");
}

// A file opened to be read and written ("rw", "a+") that is there but cannot be read does not open: it would
// start empty and, saved at the close, replace what it held.
TEST(FileLayer, AFileThatIsThereButCannotBeReadDoesNotOpenForReadingAndWriting)
{
    CSaveArea area;
    // Nobody writes to this pipe, so a blocking open for reading alone would wait without end: the
    // layer has to refuse it without waiting.
    ASSERT_EQ(mkfifo((area.save + "pipe").c_str(), 0600), 0);
    CSaveArea::Write(area.outside + "secret", "keep");
    std::filesystem::create_symlink(area.outside + "secret", area.save + "link");
    // Past the longest file the layer holds; sparse, so it takes no room on the disk.
    const uintmax_t huge = (uintmax_t(1) << 31) + 10;
    CSaveArea::Write(area.save + "huge", "");
    std::filesystem::resize_file(area.save + "huge", huge);
    for (const char* mode : {"rw", "a+"})
        for (const char* name : {"pipe", "link", "huge"})
        {
            SCOPED_TRACE(std::string(mode) + " " + name);
            LoadSaveFile* file = LoadSave_fopen((area.save + name).c_str(), mode);
            EXPECT_EQ(file, nullptr);
            // Closing a file that did open carries out its save, so the checks after the loop show
            // the damage as well.
            if (file != nullptr) LoadSave_fclose(file);
        }
    EXPECT_TRUE(std::filesystem::is_fifo(area.save + "pipe"));
    EXPECT_TRUE(std::filesystem::is_symlink(area.save + "link"));
    EXPECT_EQ(std::filesystem::file_size(area.save + "huge"), huge);
    EXPECT_EQ(CSaveArea::Read(area.outside + "secret"), "keep");

    // A file that is not there starts empty in both modes.
    for (const char* mode : {"rw", "a+"})
    {
        // The mode is part of the name, so the second pass does not find the file that the first
        // one saved.
        LoadSaveFile* file = LoadSave_fopen((area.save + "new-" + mode).c_str(), mode);
        ASSERT_NE(file, nullptr) << mode;
        LoadSave_fputs(file, "x");
        EXPECT_TRUE(LoadSave_fclose(file));
        EXPECT_EQ(CSaveArea::Read(area.save + "new-" + mode), "x");
    }
}

TEST(IniFile, ParsingRules)
{
    struct Case
    {
        const char* text;
        const char* section;
        const char* key;
        const char* expected; // null when absent
    };
    // Names are matched with their case, a key without a value is absent and does not take the
    // next line as one, and of two sections with one name the later answers first. An unclosed
    // quote or section header does not undo the entries around it that the rows ask for.
    const Case cases[] = {
        {"[s]\nk=\"two words\" # note\n", "s", "k", "two words"},
        {"[s]\nk=two words ; note\n", "s", "k", "two words"},
        {"[s]\r\nk=v\r\n", "s", "k", "v"},
        {"[s]\nk=\nv\n", "s", "k", nullptr},
        {"[s]\nk=\nv\n", "s", "v", nullptr},
        {"early=1\n[s]\nk=2\n", "s", "early", nullptr},
        {"[s]x=1\n", "s", "x", "1"},
        {"[S]\nk=1\n", "s", "k", nullptr},
        {"[s]\nK=1\n", "s", "k", nullptr},
        {"\xEF\xBB\xBF[s]\nk=1\n", "s", "k", "1"},
        {"[s]\nk='single' tail\n", "s", "k", "single"},
        {"[s]\nk = spaced \t\n", "s", "k", "spaced"},
        {"[s]\nk=\"open\nj=2\n", "s", "j", "2"},
        {"[s]\n; comment = no\nk=1\n", "s", "k", "1"},
        {"[s]\nk=1\n[broken\nj=2\n", "s", "j", nullptr},
        {"[s]\nk=1\n[broken\nj=2\n", "s", "k", "1"},
        {"[s]\nk=1\n[t]\nk=2\n[s]\nk=3\n", "s", "k", "3"},
        {"", "s", "k", nullptr},
        {"[", "s", "k", nullptr},
        {"[s]\n=v\n", "s", "", "v"},
        {"[s]\nnoequals\n", "s", "noequals", nullptr},
    };
    for (const Case& c : cases)
    {
        // The caller owns the result. An object is expected even for an empty text and a lone
        // bracket, as FindKey is called on it without a check.
        IniFile* ini = IniFile::OpenFromString(c.text);
        IniEntry* entry = ini->FindKey(c.section, c.key);
        if (c.expected == nullptr)
            EXPECT_EQ(entry, nullptr) << c.text;
        else if (entry == nullptr)
            ADD_FAILURE() << "missing in " << c.text;
        else
            EXPECT_STREQ(entry->pValue, c.expected) << c.text;
        delete ini;
    }
}

TEST(IniFile, ChangesAreWrittenNewestFirstIntoTheSaveArea)
{
    CSaveArea area;
    {
        IniFile ini("conf/game.ini", false);
        EXPECT_EQ(ini.m_pSections, nullptr);
        // A new section goes before the others and a new key before the keys of its section: A,
        // then B before A, then z before x. That gives the order B with y, A with z and x in the
        // text below.
        EXPECT_TRUE(ini.WriteString("A", "x", "1"));
        EXPECT_TRUE(ini.WriteString("B", "y", "say \"hi\""));
        EXPECT_TRUE(ini.WriteString("A", "z", nullptr));
        EXPECT_FALSE(ini.WriteString(nullptr, "k", "v"));
        EXPECT_EQ(CSaveArea::Read(area.save + "conf/game.ini"), "<missing>") << "nothing is written before asked";
        // These three words together are a command to write the file now, not an entry to keep;
        // the missing SYSTEM_COMMAND section shows that. The conf folder is made on the way.
        EXPECT_TRUE(ini.WriteString("SYSTEM_COMMAND", "INI_FILE_FLUSH", "NOW"));
        EXPECT_EQ(CSaveArea::Read(area.save + "conf/game.ini"),
                  "[B]\r\ny=\"say \"hi\"\"\r\n[A]\r\nz=\"\"\r\nx=\"1\"\r\n");
        EXPECT_EQ(ini.FindSection("SYSTEM_COMMAND"), nullptr);
    }
    IniFile again("conf/game.ini", false);
    // Values are written in quotes with inner quotes left as they are, so reading ends at the one
    // before hi. The blank left after say is dropped as well.
    EXPECT_STREQ(again.ReadString("B", "y", "none"), "say") << "a quote inside a value cuts it on reading";
    EXPECT_EQ(again.ReadInt("A", "x", -1), 1);
    EXPECT_EQ(again.ReadInt("A", "missing", -1), -1);
    EXPECT_TRUE(again.DeleteKey("A", "x"));
    EXPECT_FALSE(again.DeleteKey("A", "x"));
    EXPECT_TRUE(again.DeleteSection("B"));
    EXPECT_FALSE(again.DeleteSection("B"));
    EXPECT_EQ(Owned(again.ToText()), "[A]\r\nz=\"\"\r\n");
    // The deletions are in the file while the object still lives and without a flush command, so
    // putting their saving off to the destructor would break this.
    EXPECT_EQ(CSaveArea::Read(area.save + "conf/game.ini"), "[A]\r\nz=\"\"\r\n");

    IniFile* nameless = IniFile::OpenFromString("[s]\nk=1\n");
    // A key that exists keeps its entry and takes the new value: there is one k in the text, now
    // in quotes.
    nameless->WriteString("s", "k", "2");
    EXPECT_EQ(Owned(nameless->ToText()), "[s]\r\nk=\"2\"\r\n");
    delete nameless;
}

// What an INI file writes must come back when it is read again: keys that a reader would take for something
// else, saves that fail, and texts whose lines end in CR alone.
#include "Files/Runtime/IniFile.h"
#include "Platform/MemoryManager.h"
#include "tests/fixtures/SaveArea.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using Fixture::CSaveArea;

namespace
{
std::string IniText(char* text)
{
    std::string s = text != nullptr ? text : "";
    MemoryManager::Free(text);
    return s;
}
} // namespace

TEST(IniRoundTrip, AKeyThatWouldNotReadBackIsRefusedAndTheOtherEntriesStayWhole)
{
    struct Case
    {
        const char* key;
        bool kept; // read back as written; otherwise refused
    };
    const Case cases[] = {
        {"[name", false}, {"a=b", false},  {" lead", false}, {"trail ", false}, {"tab\t", false},
        {"#note", false}, {";note", false}, {"end;", false},  {"\nline", false}, {"line\n", false},
        {"a;b", true},    {"a#b", true},    {"a]b", true},    {"a[b", true},     {"", true},
        {"two words", true}, {"x\ny", true},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<IniFile> ini(IniFile::OpenFromString(""));
        // Newest first: "after" follows the odd key in the text, and section "t" follows section "s".
        ini->WriteString("t", "other", "2");
        ini->WriteString("s", "after", "1");
        EXPECT_EQ(ini->WriteString("s", c.key, "v"), c.kept) << "key [" << c.key << "]";
        EXPECT_EQ(ini->FindKey("s", c.key) != nullptr, c.kept) << "key [" << c.key << "]";
        const std::string text = IniText(ini->ToText());
        std::unique_ptr<IniFile> back(IniFile::OpenFromString(text.c_str()));
        EXPECT_STREQ(back->ReadString("s", "after", "lost"), "1") << text;
        EXPECT_STREQ(back->ReadString("t", "other", "lost"), "2") << text;
        EXPECT_STREQ(back->ReadString("s", c.key, "absent"), c.kept ? "v" : "absent") << text;
        int entries = 0;
        for (IniSection* s = back->m_pSections; s != nullptr; s = s->pNext)
            for (IniEntry* e = s->pEntries; e != nullptr; e = e->pNext)
                ++entries;
        EXPECT_EQ(entries, c.kept ? 3 : 2) << text;
    }
}

TEST(IniRoundTrip, ASaveThatFailsIsToldAndTheChangesWaitForTheNextSave)
{
    CSaveArea area;
    IniFile ini("kept.ini", false);
    ini.WriteString("s", "k", "1");
    ASSERT_EQ(mkdir((area.save + "kept.ini").c_str(), 0700), 0) << "a folder in the file's place";
    testing::internal::CaptureStdout();
    const std::string text = IniText(ini.ToText());
    const std::string told = testing::internal::GetCapturedStdout();
    EXPECT_EQ(text, "[s]\r\nk=\"1\"\r\n") << "the text is given all the same";
    EXPECT_NE(told.find("kept.ini"), std::string::npos) << told;
    EXPECT_TRUE(ini.m_Dirty) << "nothing was saved";
    ASSERT_EQ(rmdir((area.save + "kept.ini").c_str()), 0);
    IniText(ini.ToText());
    EXPECT_EQ(CSaveArea::Read(area.save + "kept.ini"), "[s]\r\nk=\"1\"\r\n");
    EXPECT_FALSE(ini.m_Dirty);
}

TEST(IniRoundTrip, ALoneCarriageReturnEndsALine)
{
    struct Case
    {
        const char* text;
        const char* key;
        const char* expected; // null when absent
    };
    const Case cases[] = {
        {"[s]\r; note\rk=1\r", "k", "1"},
        {"[s]\r# note\rk=1\r[t]\rj=2\r", "k", "1"},
        {"[s]\rk=\rv=2\r", "k", nullptr},
        {"[s]\rk=\rv=2\r", "v", "2"},
        {"[s]\rk=\"v\" tail\rj=2\r", "j", "2"},
        {"[s]\rk=\"v\" tail\rj=2\r", "k", "v"},
        {"[s]\r\n; note\r\nk=1\r\n", "k", "1"},
        {"[s]\n; note\nk=1\n", "k", "1"},
        {"[s]\nk=\r\nv=2\r\n", "k", nullptr},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<IniFile> ini(IniFile::OpenFromString(c.text));
        IniEntry* entry = ini->FindKey("s", c.key);
        if (c.expected == nullptr)
            EXPECT_EQ(entry, nullptr) << c.text;
        else if (entry == nullptr)
            ADD_FAILURE() << c.key << " missing in " << c.text;
        else
            EXPECT_STREQ(entry->pValue, c.expected) << c.text;
    }
}

// A key given twice in a section, or a section given twice, is read from the occurrence that the reads find;
// saved and read again, that same occurrence is found, so a value written to it is the value read back.
TEST(IniRoundTrip, AKeyOrSectionGivenTwiceReadsBackTheValueThatWasRead)
{
    std::unique_ptr<IniFile> ini(IniFile::OpenFromString("[s]\nk=old\nj=1\nk=new\n[t]\nonly=1\nx=a\n[t]\nx=b\n"));
    EXPECT_STREQ(ini->ReadString("s", "k", ""), "new");
    EXPECT_STREQ(ini->ReadString("t", "x", ""), "b");
    for (int pass = 0; pass < 3; ++pass)
    {
        SCOPED_TRACE(pass);
        if (pass == 1) ini->WriteString("s", "k", "written");
        if (pass == 2) ini->WriteString("t", "x", "c");
        const std::string text = IniText(ini->ToText());
        ini.reset(IniFile::OpenFromString(text.c_str()));
        EXPECT_STREQ(ini->ReadString("s", "k", ""), pass == 0 ? "new" : "written") << text;
        EXPECT_STREQ(ini->ReadString("t", "x", ""), pass < 2 ? "b" : "c") << text;
        EXPECT_STREQ(ini->ReadString("s", "j", ""), "1") << text;
    }
    // Nothing of the file is dropped: the occurrences that the reads pass over are written too.
    const std::string text = IniText(ini->ToText());
    for (const char* kept : {"k=\"old\"", "x=\"a\"", "only=\"1\""})
        EXPECT_NE(text.find(kept), std::string::npos) << kept << "\n" << text;
}

// A file in the save area that is there but cannot be read (here one too long to read whole) reads as empty;
// saved, it would be replaced by the few entries written since, and all it held would be lost.
TEST(IniRoundTrip, AFileThatIsThereButCannotBeReadIsNotSavedOver)
{
    CSaveArea area;
    const std::string path = area.save + "huge.ini";
    CSaveArea::Write(path, "[s]\r\nk=\"1\"\r\n");
    ASSERT_EQ(truncate(path.c_str(), 3LL << 30), 0);
    {
        IniFile ini("huge.ini", false);
        EXPECT_EQ(ini.m_pSections, nullptr) << "nothing of it was read";
        ini.WriteString("s", "j", "2");
        testing::internal::CaptureStdout();
        EXPECT_EQ(IniText(ini.ToText()), "[s]\r\nj=\"2\"\r\n") << "the text is given all the same";
        const std::string told = testing::internal::GetCapturedStdout();
        EXPECT_NE(told.find("huge.ini"), std::string::npos) << told;
        EXPECT_TRUE(ini.m_Dirty);
    }
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 3LL << 30) << "the file is left as it was";
}

// A section header that never closes ends what is read of the file, and a save writes only what was read:
// the console says so when the file is read, before the rest is lost to a save.
TEST(IniRoundTrip, AHeaderThatNeverClosesIsToldWhenTheFileIsRead)
{
    CSaveArea area;
    CSaveArea::Write(area.save + "open.ini", "[a]\r\nk=1\r\n[b\r\nx=2\r\n");
    CSaveArea::Write(area.save + "whole.ini", "[a]\r\nk=1\r\n[b]\r\nx=2\r\n");
    for (const char* name : {"open.ini", "whole.ini"})
    {
        testing::internal::CaptureStdout();
        IniFile ini(name, false);
        const std::string told = testing::internal::GetCapturedStdout();
        EXPECT_STREQ(ini.ReadString("a", "k", "lost"), "1") << name;
        EXPECT_EQ(told.find(name) != std::string::npos, std::string(name) == "open.ini") << name << ": " << told;
    }
}

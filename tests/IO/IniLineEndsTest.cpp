// An INI value holding a line end, or a section name holding "]", is written so that the file still reads
// back: the value or name as far as a reader takes it, and every other entry whole.
#include "Files/Function/Function_File.h"
#include "Files/Runtime/IniFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

TEST(IniLineEnds, AValueWithALineEndOrANameWithABracketLeavesTheOtherEntriesWhole)
{
    struct Case
    {
        const char* section;
        const char* value;
        const char* readBack; // the value as the written file gives it
    };
    const Case cases[] = {
        {"s", "first\nsecond", "first"},
        {"s", "first\r\nsecond", "first"},
        {"s", "one\rtwo", "one"},
        {"s", "\nsecond", ""},
        {"a]b", "plain", "plain"},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<IniFile> ini(IniFile::OpenFromString(""));
        // Entries are written newest first: "after" follows the odd one in the text.
        ini->WriteString(c.section, "after", "kept");
        ini->WriteString(c.section, "odd", c.value);
        ini->WriteString(c.section, "other", "also kept");
        char* text = ini->ToText();
        std::unique_ptr<IniFile> back(IniFile::OpenFromString(text));
        std::string section = c.section;
        section = section.substr(0, section.find(']'));
        EXPECT_STREQ(back->ReadString(section.c_str(), "after", "lost"), "kept") << text;
        EXPECT_STREQ(back->ReadString(section.c_str(), "other", "lost"), "also kept") << text;
        EXPECT_STREQ(back->ReadString(section.c_str(), "odd", "lost"), c.readBack) << text;
        EXPECT_STREQ(ini->ReadString(c.section, "odd", "lost"), c.value) << "the open file keeps the value as written";
        MemoryManager::Free(text);
    }
}

// A section whose name holds "]" is written under the name before it; the section that truly has that name
// is still the one read under it, with all its entries, and the other's entries are kept beside it.
TEST(IniLineEnds, ASectionNamedWithABracketDoesNotHideTheSectionItIsWrittenAs)
{
    for (const char* text : {"[a]\nk=1\n", "[a]\nold=0\n[a]\nk=1\n"})
    {
        std::unique_ptr<IniFile> ini(IniFile::OpenFromString(text));
        ini->WriteString("a]b", "x", "2");
        ini->WriteString("a]c", "y", "3");
        char* written = ini->ToText();
        std::unique_ptr<IniFile> back(IniFile::OpenFromString(written));
        EXPECT_STREQ(back->ReadString("a", "k", "lost"), "1") << written;
        EXPECT_STREQ(back->ReadString("a", "x", "absent"), "absent") << written;
        const std::string all = written;
        for (const char* kept : {"x=\"2\"", "y=\"3\"", "k=\"1\""})
            EXPECT_NE(all.find(kept), std::string::npos) << kept << "\n" << all;
        MemoryManager::Free(written);
    }
}

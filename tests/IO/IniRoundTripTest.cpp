// What an INI file writes must come back when it is read again: keys that a reader would take for something
// else.
#include "Files/IO/IniFile.h"
#include "Platform/MemoryManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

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

// One INI text as sections of key/value entries, as the runner reads "options.ini" and the game's ini
// built-ins use it.
#pragma once

#include <cstdint>

struct IniEntry
{
    IniEntry* pNext;
    char* pKey;
    char* pValue;
};

struct IniSection
{
    IniSection* pNext;
    IniEntry* pEntries; // newest first
    char* pName;
};

class IniFile
{
public:
    // Reads and parses the file; a missing file gives an empty IniFile that keeps its name.
    IniFile(const char* fileName, bool log);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // A nameless file parsed from a copy of the text.
    static IniFile* OpenFromString(const char* text);

    // Names compare byte for byte; the first match in list order wins.
    IniSection* FindSection(const char* name);
    IniEntry* FindKey(const char* section, const char* key);
    const char* ReadString(const char* section, const char* key, const char* defaultValue);
    int32_t ReadInt(const char* section, const char* key, int32_t defaultValue);
    // A value's integer as the C library reads it, held to the range: a number beyond it has no int value.
    static int32_t IntOf(const char* value);
    // Section "SYSTEM_COMMAND", key "INI_FILE_FLUSH", value "NOW" writes the file at once. A key that the
    // written file would give back as another key, or as none, is refused.
    bool WriteString(const char* section, const char* key, const char* value);
    bool DeleteKey(const char* section, const char* key);
    bool DeleteSection(const char* section);
    // The whole text in new engine memory; a changed file with a name is written into the save area first,
    // unless the file there could not be read.
    char* ToText();

    char* m_pFileName;
    int32_t m_Length;
    IniSection* m_pSections; // newest first
    char* m_pText;
    int32_t m_Position;
    int32_t m_Line;
    bool m_Dirty;
    // A file of the save area that is there but could not be read: saving would replace all it holds.
    bool m_Unread;

private:
    IniFile();
    void Parse();
    void SkipSpaceAndComments();
    bool ParseSection();
    IniEntry* ParseEntry();
};

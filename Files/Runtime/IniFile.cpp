// INI texts: parsing by the runner's rules, lookups, changes and writing the whole text back into the save
// area.
#include "Files/Runtime/IniFile.h"

#include "Files/Runtime/FileSupport.h"
#include "Files/Runtime/LoadSave.h"

#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace
{
char* EngineCopy(const char* text, size_t length, int line)
{
    char* copy = static_cast<char*>(MemoryManager::Alloc(length + 1, "Files/IO/IniFile", line, false));
    std::memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

bool IsSpaceOrComment(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '#' || c == ';';
}

// Lines end in LF, CR LF, or a CR alone as some older editors end them.
bool IsLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

// A reader takes a key from its line's first character that is no space or comment up to the first "=", less
// the trailing space and comment characters, and a "[" there as a section header that swallows the entries
// up to the next "]".
bool KeyReadsBack(const char* key)
{
    const size_t length = std::strlen(key);
    if (length == 0) return true;
    if (IsSpaceOrComment(key[0]) || key[0] == '[' || IsSpaceOrComment(key[length - 1])) return false;
    return std::strchr(key, '=') == nullptr;
}
} // namespace

IniFile::IniFile()
    : m_pFileName(nullptr), m_Length(0), m_pSections(nullptr), m_pText(nullptr), m_Position(0), m_Line(0),
      m_Dirty(false), m_Unread(false)
{
}

IniFile::IniFile(const char* fileName, bool log) : IniFile()
{
    m_pFileName = EngineCopy(fileName != nullptr ? fileName : "", fileName != nullptr ? std::strlen(fileName) : 0,
                             __LINE__);
    int32_t size = 0;
    char savePath[LOADSAVE_PATH_SIZE];
    LoadSave_SaveFileName(savePath, sizeof savePath, m_pFileName);
    const bool saved = LoadSave_CanOpenFile(savePath);
    void* bytes = saved ? LoadSave_ReadWholeFile(savePath, &size) : LoadSave_ReadBundleFile(m_pFileName, &size);
    // Read from the bundle, or not at all, while a file of the save area is there: that file is kept.
    m_Unread = (!saved || bytes == nullptr) && LoadSave_RegularFileIsThere(savePath);
    if (bytes != nullptr)
    {
        m_pText = EngineCopy(static_cast<const char*>(bytes), size_t(size), __LINE__);
        m_Length = size;
        MemoryManager::Free(bytes);
        if (log) RunnerConsole.Output("%s file contents: %s\n", m_pFileName, m_pText);
    }
    Parse();
}

IniFile* IniFile::OpenFromString(const char* text)
{
    IniFile* ini = new IniFile();
    size_t length = text ? std::strlen(text) : 0;
    ini->m_pText = EngineCopy(text ? text : "", length, __LINE__);
    ini->m_Length = static_cast<int32_t>(length);
    ini->Parse();
    return ini;
}

IniFile::~IniFile()
{
    while (IniSection* section = m_pSections)
    {
        m_pSections = section->pNext;
        while (IniEntry* entry = section->pEntries)
        {
            section->pEntries = entry->pNext;
            MemoryManager::Free(entry->pKey);
            MemoryManager::Free(entry->pValue);
            delete entry;
        }
        MemoryManager::Free(section->pName);
        delete section;
    }
    if (m_pFileName != nullptr) MemoryManager::Free(m_pFileName);
    if (m_pText != nullptr) MemoryManager::Free(m_pText);
}

void IniFile::SkipSpaceAndComments()
{
    while (m_Position < m_Length && IsSpaceOrComment(m_pText[m_Position]))
    {
        char c = m_pText[m_Position];
        if (c == '#' || c == ';')
        {
            while (m_Position < m_Length && !IsLineEnd(m_pText[m_Position]))
                ++m_Position;
            continue;
        }
        if (c == '\n' || (c == '\r' && (m_Position + 1 >= m_Length || m_pText[m_Position + 1] != '\n'))) ++m_Line;
        ++m_Position;
    }
}

bool IniFile::ParseSection()
{
    SkipSpaceAndComments();
    while (m_Position < m_Length && m_pText[m_Position] != '[')
        ++m_Position;
    if (m_Position >= m_Length) return false;
    int32_t start = ++m_Position;
    while (m_Position < m_Length && m_pText[m_Position] != ']')
        ++m_Position;
    // A header that never closes ends the text: what follows cannot be told from a name. A save writes only
    // what was read, so the player is told before the rest is lost to one.
    if (m_Position >= m_Length)
    {
        RunnerConsole.Output("INI %s: a section header at byte %d has no ']': the rest is not read\n",
                             m_pFileName != nullptr ? m_pFileName : "text", int(start - 1));
        return false;
    }
    IniSection* section = new IniSection{m_pSections, nullptr, nullptr};
    section->pName = EngineCopy(m_pText + start, static_cast<size_t>(m_Position - start), __LINE__);
    m_pSections = section;
    if (m_Position < m_Length) ++m_Position;
    return true;
}

IniEntry* IniFile::ParseEntry()
{
    SkipSpaceAndComments();
    if (m_Position >= m_Length || m_pText[m_Position] == '[') return nullptr;
    int32_t keyStart = m_Position;
    while (m_Position < m_Length && m_pText[m_Position] != '=')
        ++m_Position;
    if (m_Position >= m_Length) return nullptr;
    int32_t keyEnd = m_Position;
    while (keyEnd > keyStart && IsSpaceOrComment(m_pText[keyEnd - 1]))
        --keyEnd;
    ++m_Position;
    int32_t line = m_Line;
    SkipSpaceAndComments();
    if (m_Line != line) return nullptr;

    char quote = 0;
    if (m_Position < m_Length && (m_pText[m_Position] == '"' || m_pText[m_Position] == '\''))
        quote = m_pText[m_Position++];
    int32_t valueStart = m_Position;
    while (m_Position < m_Length)
    {
        char c = m_pText[m_Position];
        if (c == '\r' || c == '\n' || (quote ? c == quote : (c == '#' || c == ';'))) break;
        ++m_Position;
    }
    int32_t valueEnd = m_Position;
    while (valueEnd > valueStart && (m_pText[valueEnd - 1] == ' ' || m_pText[valueEnd - 1] == '\t'))
        --valueEnd;
    if (quote && m_Position < m_Length && m_pText[m_Position] == quote)
    {
        while (m_Position < m_Length && !IsLineEnd(m_pText[m_Position]))
            ++m_Position;
    }
    IniEntry* entry = new IniEntry{nullptr, nullptr, nullptr};
    entry->pKey = EngineCopy(m_pText + keyStart, static_cast<size_t>(keyEnd - keyStart), __LINE__);
    entry->pValue = EngineCopy(m_pText + valueStart, static_cast<size_t>(valueEnd - valueStart), __LINE__);
    return entry;
}

void IniFile::Parse()
{
    if (m_pText == nullptr) return;
    m_Position = 0;
    if (m_Length >= 3 && std::memcmp(m_pText, "\xEF\xBB\xBF", 3) == 0) m_Position = 3;
    ParseSection();
    while (m_Position < m_Length)
    {
        int32_t before = m_Position;
        if (IniEntry* entry = ParseEntry())
        {
            if (m_pSections != nullptr)
            {
                entry->pNext = m_pSections->pEntries;
                m_pSections->pEntries = entry;
            }
            else
            {
                MemoryManager::Free(entry->pKey);
                MemoryManager::Free(entry->pValue);
                delete entry;
            }
        }
        else if (m_Position < m_Length && m_pText[m_Position] == '[')
            ParseSection();
        else if (m_Position == before)
            break;
    }
    MemoryManager::Free(m_pText);
    m_pText = nullptr;
}

IniSection* IniFile::FindSection(const char* name)
{
    for (IniSection* section = m_pSections; section != nullptr; section = section->pNext)
        if (std::strcmp(section->pName, name) == 0) return section;
    return nullptr;
}

IniEntry* IniFile::FindKey(const char* section, const char* key)
{
    IniSection* found = FindSection(section);
    if (found == nullptr) return nullptr;
    for (IniEntry* entry = found->pEntries; entry != nullptr; entry = entry->pNext)
        if (std::strcmp(entry->pKey, key) == 0) return entry;
    return nullptr;
}

const char* IniFile::ReadString(const char* section, const char* key, const char* defaultValue)
{
    IniEntry* entry = FindKey(section, key);
    return entry ? entry->pValue : defaultValue;
}

int32_t IniFile::ReadInt(const char* section, const char* key, int32_t defaultValue)
{
    IniEntry* entry = FindKey(section, key);
    if (entry == nullptr) return defaultValue;
    return IntOf(entry->pValue);
}

int32_t IniFile::IntOf(const char* value)
{
    return int32_t(std::clamp<long long>(std::strtoll(value, nullptr, 10), INT32_MIN, INT32_MAX));
}

namespace
{
void FreeEntry(IniEntry* entry)
{
    MemoryManager::Free(entry->pKey);
    MemoryManager::Free(entry->pValue);
    delete entry;
}
} // namespace

bool IniFile::WriteString(const char* section, const char* key, const char* value)
{
    m_Dirty = true;
    if (section != nullptr && std::strcmp(section, "SYSTEM_COMMAND") == 0)
    {
        if (key != nullptr && value != nullptr && std::strcmp(key, "INI_FILE_FLUSH") == 0 &&
            std::strcmp(value, "NOW") == 0)
            MemoryManager::Free(ToText());
        return true;
    }
    if (section == nullptr || key == nullptr) return false;
    if (!KeyReadsBack(key))
    {
        RunnerConsole.Output("INI key \"%s\" is not written: it would not read back as written\n", key);
        return false;
    }
    IniSection* found = FindSection(section);
    if (found == nullptr)
    {
        found = new IniSection{m_pSections, nullptr, EngineCopy(section, std::strlen(section), __LINE__)};
        m_pSections = found;
    }
    IniEntry* entry = nullptr;
    for (IniEntry* e = found->pEntries; e != nullptr && entry == nullptr; e = e->pNext)
        if (std::strcmp(e->pKey, key) == 0) entry = e;
    if (entry == nullptr)
    {
        entry = new IniEntry{found->pEntries, EngineCopy(key, std::strlen(key), __LINE__), nullptr};
        found->pEntries = entry;
    }
    MemoryManager::Free(entry->pValue);
    const char* text = value != nullptr ? value : "";
    entry->pValue = EngineCopy(text, std::strlen(text), __LINE__);
    return true;
}

bool IniFile::DeleteKey(const char* section, const char* key)
{
    m_Dirty = true;
    IniSection* found = section != nullptr ? FindSection(section) : nullptr;
    if (found == nullptr || key == nullptr) return false;
    for (IniEntry** link = &found->pEntries; *link != nullptr; link = &(*link)->pNext)
    {
        if (std::strcmp((*link)->pKey, key) != 0) continue;
        IniEntry* entry = *link;
        *link = entry->pNext;
        FreeEntry(entry);
        return true;
    }
    return false;
}

bool IniFile::DeleteSection(const char* section)
{
    m_Dirty = true;
    if (section == nullptr) return false;
    for (IniSection** link = &m_pSections; *link != nullptr; link = &(*link)->pNext)
    {
        if (std::strcmp((*link)->pName, section) != 0) continue;
        IniSection* found = *link;
        *link = found->pNext;
        while (IniEntry* entry = found->pEntries)
        {
            found->pEntries = entry->pNext;
            FreeEntry(entry);
        }
        MemoryManager::Free(found->pName);
        delete found;
        return true;
    }
    return false;
}

namespace
{
// The order in which a list is written: its own, except that items written under one name go together, the
// one that the lookups of that name find last and the others before it, the last of them first. Read back,
// each list is built newest first again, so the item the lookups found is the one found again and a value
// written to it is the value read back; the items passed over are kept. The lookups find the first item whose
// whole name is the name written (isWhole), or none: an item whose name is written cut short (a section named
// "a]b" is written as "a") must not hide the one it is written as.
template <typename Item, typename NameOf, typename IsWhole>
std::vector<const Item*> WriteOrder(const Item* head, NameOf nameOf, IsWhole isWhole)
{
    std::unordered_map<std::string_view, std::vector<const Item*>> byName;
    for (const Item* item = head; item != nullptr; item = item->pNext)
        byName[nameOf(item)].push_back(item);
    std::vector<const Item*> order;
    for (const Item* item = head; item != nullptr; item = item->pNext)
    {
        const std::vector<const Item*>& same = byName[nameOf(item)];
        if (same.front() != item) continue;
        const auto whole = std::find_if(same.begin(), same.end(), isWhole);
        const Item* found = whole != same.end() ? *whole : item;
        for (size_t i = same.size(); i-- > 0;)
            if (same[i] != found) order.push_back(same[i]);
        order.push_back(found);
    }
    return order;
}
} // namespace

char* IniFile::ToText()
{
    // A value ends at its line's end when read, and a section name at its "]": what would follow them is cut
    // here, since a reader would take it for the start of the next key and lose that entry.
    std::string text;
    const auto sectionName = [](const IniSection* section) {
        return std::string_view(section->pName, std::strcspn(section->pName, "]"));
    };
    const auto sectionWhole = [](const IniSection* section) { return std::strchr(section->pName, ']') == nullptr; };
    for (const IniSection* section : WriteOrder(m_pSections, sectionName, sectionWhole))
    {
        text += "[";
        text += sectionName(section);
        text += "]\r\n";
        const auto key = [](const IniEntry* entry) { return std::string_view(entry->pKey); };
        for (const IniEntry* entry : WriteOrder(section->pEntries, key, [](const IniEntry*) { return true; }))
        {
            text += entry->pKey;
            text += "=\"";
            text.append(entry->pValue, std::strcspn(entry->pValue, "\r\n"));
            text += "\"\r\n";
        }
    }
    if (m_Dirty && m_pFileName != nullptr && m_Unread)
        RunnerConsole.Output("INI file %s not saved: the file there could not be read and is kept\n", m_pFileName);
    else if (m_Dirty && m_pFileName != nullptr)
    {
        // A failed save keeps the changes pending, so that a later flush or close can still save them.
        if (LoadSave_WriteFile(m_pFileName, text.data(), int32_t(text.size())))
            m_Dirty = false;
        else
            RunnerConsole.Output("INI file %s not saved: %s\n", m_pFileName, std::strerror(errno));
    }
    return EngineCopy(text.c_str(), text.size(), __LINE__);
}

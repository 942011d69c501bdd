// The high-score table and its file "hiscore.dat".
#include "Files/Run/Run_Score.h"

#include "Files/Base/RValue.h"
#include "Files/Runtime/LoadSave.h"
#include "Files/Runtime/Paths.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <cerrno>
#include <cstring>
#include <string>

HighScoreDisplay g_HighScoreDisplay;

namespace
{
const char* const kFileName = "hiscore.dat";

struct Entry
{
    char* name;
    int32_t score;
};
Entry s_Table[HIGHSCORE_PLACES];
bool s_Changed = false;
int32_t s_LastPlace = -1;
// The save area's file is there but could not be read: a save would replace every score it holds.
bool s_Unread = false;

void FreeNames(Entry* table)
{
    for (int32_t i = 0; i < HIGHSCORE_PLACES; ++i)
    {
        MemoryManager::Free(table[i].name);
        table[i].name = nullptr;
    }
}

// The file keeps names of up to 256 bytes and refuses the whole table for a longer one, so a longer name is
// cut there, at a character boundary. The cut length, or the whole length when it fits.
size_t KeptLength(const char* name)
{
    const size_t length = std::strlen(name);
    if (length <= size_t(HIGHSCORE_NAME_MAX)) return length;
    size_t cut = HIGHSCORE_NAME_MAX;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

void FillEmpty()
{
    FreeNames(s_Table);
    const std::string kept(HighScore_EmptyName(), KeptLength(HighScore_EmptyName()));
    for (Entry& entry : s_Table)
        entry = Entry{ZVStrDup(kept.c_str()), 0};
}

void PutInt(std::vector<uint8_t>& out, int32_t value)
{
    const uint32_t u = uint32_t(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(u >> shift));
}

int32_t GetInt(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}
} // namespace

const char* HighScore_EmptyName()
{
    return g_HighScoreDisplay.emptyName != nullptr ? g_HighScoreDisplay.emptyName : "<nobody>";
}

void HighScore_SetText(char** field, const char* text)
{
    MemoryManager::Free(*field);
    *field = ZVStrDup(text != nullptr ? text : "");
}

void HighScore_Init()
{
    // A game change starts the next game in the same process: the display settings the game before it chose
    // are not the new game's, and its empty places take the default name.
    for (char* text : {g_HighScoreDisplay.fontName, g_HighScoreDisplay.caption, g_HighScoreDisplay.emptyName,
                       g_HighScoreDisplay.hint})
        MemoryManager::Free(text);
    g_HighScoreDisplay = HighScoreDisplay{};
    FillEmpty();
    s_Changed = false;
    s_LastPlace = -1;
    s_Unread = false;
}

void HighScore_Clear()
{
    FillEmpty();
}

void HighScore_CreateForm() {}

bool HighScore_Changed()
{
    return s_Changed;
}

int32_t HighScore_LastPlace()
{
    return s_LastPlace;
}

void HighScore_Add(const char* name, int32_t score)
{
    int32_t place = 0;
    while (place < HIGHSCORE_PLACES && s_Table[place].score >= score)
        ++place;
    if (place == HIGHSCORE_PLACES) return;
    std::string kept = name != nullptr ? name : "";
    const size_t cut = KeptLength(kept.c_str());
    if (cut < kept.size())
    {
        RunnerConsole.Output("highscore_add: a name of %zu bytes is cut to %zu\n", kept.size(), cut);
        kept.resize(cut);
    }
    MemoryManager::Free(s_Table[HIGHSCORE_PLACES - 1].name);
    for (int32_t i = HIGHSCORE_PLACES - 1; i > place; --i)
        s_Table[i] = s_Table[i - 1];
    s_Table[place] = Entry{name != nullptr ? ZVStrDup(kept.c_str()) : nullptr, score};
    s_LastPlace = place;
    s_Changed = true;
}

int32_t HighScore_GetScore(int32_t place)
{
    return place >= 1 && place <= HIGHSCORE_PLACES ? s_Table[place - 1].score : 0;
}

const char* HighScore_GetName(int32_t place)
{
    return place >= 1 && place <= HIGHSCORE_PLACES ? s_Table[place - 1].name : nullptr;
}

std::vector<uint8_t> HighScore_Serialise()
{
    std::vector<uint8_t> out = {'H', 'I', 'S', 'C'};
    PutInt(out, 0);
    for (const Entry& entry : s_Table)
    {
        const size_t length = entry.name != nullptr ? std::strlen(entry.name) : 0;
        PutInt(out, int32_t(length));
        out.insert(out.end(), entry.name, entry.name + length);
        out.insert(out.end(), (4 - length % 4) % 4, uint8_t(0xF0));
        PutInt(out, entry.score);
    }
    const int32_t total = int32_t(out.size());
    std::memcpy(out.data() + 4, &total, 4);
    return out;
}

bool HighScore_Parse(const uint8_t* bytes, int32_t size)
{
    if (bytes == nullptr || size < 8 || std::memcmp(bytes, "HISC", 4) != 0) return false;
    const int32_t stored = GetInt(bytes + 4);
    if (stored < 8 || stored > size) return false;

    // The file applies whole or not at all: a damaged entry must not leave half a table behind.
    Entry read[HIGHSCORE_PLACES] = {};
    int32_t at = 8;
    for (Entry& entry : read)
    {
        if (stored - at < 4)
        {
            FreeNames(read);
            return false;
        }
        const int32_t length = GetInt(bytes + at);
        at += 4;
        if (length < 0 || length > HIGHSCORE_NAME_MAX || stored - at < ((length + 3) & ~3) + 4)
        {
            FreeNames(read);
            return false;
        }
        if (length > 0)
        {
            entry.name = static_cast<char*>(MemoryManager::Alloc(size_t(length) + 1, "Files/Run/Run_Score", __LINE__, true));
            std::memcpy(entry.name, bytes + at, size_t(length));
        }
        at += (length + 3) & ~3;
        entry.score = GetInt(bytes + at);
        at += 4;
    }
    FreeNames(s_Table);
    std::memcpy(s_Table, read, sizeof read);
    s_Changed = false;
    return true;
}

void HighScore_Load()
{
    int32_t size = 0;
    void* bytes = LoadSave_ReadSaveFile(kFileName, &size);
    // A regular file (not a link) that is there all the same; a missing one is simply not saved yet. Without a
    // save area the name maps to nothing, as the read has already said.
    char path[LOADSAVE_PATH_SIZE];
    s_Unread = bytes == nullptr && Run_GetSaveDirectory()[0] != 0 &&
               LoadSave_RegularFileIsThere(LoadSave_SaveFileName(path, sizeof path, kFileName));
    if (bytes == nullptr) return;
    // A file that is no table this runner wrote leaves every place empty: the player is told why.
    if (!HighScore_Parse(static_cast<const uint8_t*>(bytes), size))
        RunnerConsole.Output("High scores not read: %s is damaged (%d bytes)\n", kFileName, int(size));
    MemoryManager::Free(bytes);
}

void HighScore_SaveIfChanged()
{
    if (!s_Changed) return;
    s_Changed = false;
    if (s_Unread)
    {
        RunnerConsole.Output("High scores not saved: %s is there but could not be read, and is kept\n", kFileName);
        return;
    }
    const std::vector<uint8_t> bytes = HighScore_Serialise();
    if (!LoadSave_WriteFile(kFileName, bytes.data(), int32_t(bytes.size())))
        RunnerConsole.Output("High scores not saved: %s could not be written (%s)\n", kFileName, std::strerror(errno));
}

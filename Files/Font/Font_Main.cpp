// The font table and the FONT chunk reader.
#include "Files/Font/Font_Main.h"

#include "Files/Base/Container.h"
#include "Files/Base/Utf8.h"
#include "Files/Font/Font_Class.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// Keeps the fonts and their names in two parallel arrays indexed by the font handle, and owns the
// entries of both. Font_Load fills the arrays from the chunk, the add functions append through
// AppendSlot, and the replace functions swap the font of an existing slot through Store. Deleting
// a font leaves a null hole, so the other handles keep their meaning until Font_Init empties
// everything. Code that walks the slots must therefore expect null fonts and null names.
CFontVT** s_ppFonts = nullptr;
char** s_ppNames = nullptr;
int32_t s_Count = 0;
int32_t s_Capacity = 0;
// The chunk's last 512 bytes: 256 little-endian character codes by byte value.
const uint8_t* s_pByteCodes = nullptr;

constexpr uint32_t kByteCodeBytes = 512;

// The table owns the copy and releases it with MemoryManager::Free. The text must not be null.
char* CopyText(const char* text)
{
    const size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, false));
    std::memcpy(copy, text, length + 1);
    return copy;
}

// Resizes both arrays together, since one capacity describes both. It neither fills new entries
// nor changes s_Count, so a caller must write an entry before the count covers it.
void SetCapacity(int32_t capacity)
{
    MemoryManager::SetLength(&s_ppFonts, sizeof(CFontVT*) * size_t(capacity), __FILE__, __LINE__);
    MemoryManager::SetLength(&s_ppNames, sizeof(char*) * size_t(capacity), __FILE__, __LINE__);
    s_Capacity = capacity;
}

// Takes ownership of the font. With five slots all in use, the capacity grows to ten and the new
// font gets index 5 and the name "__newfont5".
int32_t AppendSlot(CFontVT* font)
{
    if (s_Count == s_Capacity) SetCapacity(s_Capacity + 5);
    const int32_t index = s_Count++;
    s_ppFonts[index] = font;
    char name[256];
    std::snprintf(name, sizeof name, "__newfont%d", index);
    s_ppNames[index] = CopyText(name);
    return index;
}

bool InRange(int32_t index)
{
    return index >= 0 && index < s_Count;
}

// Leaves the name alone. A deleted slot that is filled again has a font but a null name, which
// Font_GetName and Font_Find both allow for.
void Store(int32_t index, CFontVT* font)
{
    delete s_ppFonts[index];
    s_ppFonts[index] = font;
}

// The frame characters first, first + 1, ... as UTF-8; with the byte-code table, each through it.
char* SpriteMap(int32_t sprite, int32_t first, bool byteCodes)
{
    const CSprite* data = Sprite_Data(sprite);
    // Skeleton sprites count their frames as the largest integer: no map needs more than every 16-bit code.
    const int32_t frames = data != nullptr && data->m_NumFrames > 0 ? std::min(data->m_NumFrames, 65536) : 0;
    // A 16-bit code takes at most three bytes in UTF-8, so four per frame leave room to spare, and
    // the extra four hold the closing 0.
    auto* map = static_cast<char*>(MemoryManager::Alloc(size_t(frames) * 4 + 4, __FILE__, __LINE__, false));
    char* cursor = map;
    for (int32_t i = 0; i < frames; ++i)
    {
        // The sum is made in 64 bits so that a large first cannot overflow; the character keeps
        // only its low 16 bits. With first 65530, frame 10 has code 65540 and becomes character 4.
        const int64_t code = int64_t(first) + i;
        uint16_t character = static_cast<uint16_t>(code);
        // The table has 256 entries: codes outside it stand for themselves, as the replacing form has them.
        if (byteCodes && s_pByteCodes != nullptr && code >= 0 && code < 256)
        {
            // Copied bytewise because the table may lie at any address. Code 65 reads bytes 130
            // and 131.
            std::memcpy(&character, s_pByteCodes + 2 * code, 2);
        }
        // A zero would end the map early; it names no character.
        if (character == 0) character = 0xFFFF;
        Utf8_EncodeChar(&cursor, character);
    }
    *cursor = 0;
    return map;
}
} // namespace

void Font_Init()
{
    Font_StartFreeType();
    for (int32_t i = 0; i < s_Count; ++i)
    {
        delete s_ppFonts[i];
        MemoryManager::Free(s_ppNames[i]);
    }
    // Everything is nulled so that the function can run twice in a row, as it does when Font_Load
    // fails. Without a byte-code table SpriteMap uses the plain codes.
    MemoryManager::Free(s_ppFonts);
    MemoryManager::Free(s_ppNames);
    s_ppFonts = nullptr;
    s_ppNames = nullptr;
    s_Count = s_Capacity = 0;
    s_pByteCodes = nullptr;
}

bool Font_Load(uint8_t* data, uint32_t size, uint8_t*)
{
    Font_Init();
    const int32_t count = Container_ListCount(data, size);
    // The chunk holds a four-byte count, one four-byte offset per font and, at its end, the byte
    // codes. Three fonts need at least 4 + 12 + 512 = 528 bytes.
    if (count < 0 || uint64_t(size) < 4 + 4 * uint64_t(count) + kByteCodeBytes)
    {
        Container_Error("the font list does not fit in its chunk");
        return false;
    }
    const uint8_t* chunkEnd = data + size;
    // One allowance serves the whole list, so offsets that name the same record again still use it
    // up.
    ContainerAllowance allowance(g_Container.size);
    SetCapacity(count);
    if (count > 0)
    {
        // s_Count covers all slots before they are filled. Without the zeros, a failed load would
        // make Font_Init delete garbage pointers.
        std::memset(s_ppFonts, 0, sizeof(CFontVT*) * size_t(count));
        std::memset(s_ppNames, 0, sizeof(char*) * size_t(count));
    }
    s_Count = count;
    // Points into the chunk itself, so the chunk must stay in memory as long as Font_AddSprite may
    // be called.
    s_pByteCodes = chunkEnd - kByteCodeBytes;
    for (int32_t i = 0; i < count; ++i)
    {
        const uint32_t offset = Container_ReadU32(data + 4 + 4 * i);
        // A zero offset leaves the slot empty but still uses up its index, so later fonts keep
        // their handles.
        if (offset == 0) continue;
        const uint8_t* record = Container_At(offset, 44);
        // A record inside the chunk may not reach into the byte-code table; elsewhere the container bounds it.
        const bool inChunk = record >= data && record < chunkEnd;
        const uint8_t* limit = inChunk ? s_pByteCodes : g_Container.base + g_Container.size;
        const char* name = record != nullptr ? Container_Text(Container_ReadU32(record)) : nullptr;
        auto* font = new CFontVT();
        // Stored before the checks, so that Font_Init also deletes this font when one of them
        // fails.
        s_ppFonts[i] = font;
        // The font itself is charged as well: more than a kilobyte, it dwarfs the smallest record that makes one.
        if (record == nullptr || name == nullptr || (inChunk && record + 44 > limit) ||
            !allowance.Charge(sizeof(CFontVT), "the font records") ||
            !allowance.Charge(std::strlen(name) + 1, "the font names") ||
            !font->LoadFromChunk(record, limit, &allowance))
        {
            Container_Error("font %d does not fit in the container", i);
            // One bad record empties the whole table, including the fonts already read.
            Font_Init();
            return false;
        }
        MemoryManager::Free(s_ppNames[i]);
        s_ppNames[i] = CopyText(name);
    }
    return true;
}

int32_t Font_Count()
{
    return s_Count;
}

bool Font_Exists(int32_t index)
{
    return InRange(index) && s_ppFonts[index] != nullptr;
}

const char* Font_GetName(int32_t index)
{
    if (!Font_Exists(index) || s_ppNames[index] == nullptr) return "<undefined>";
    // The pointer belongs to the table and dies with the slot's name.
    return s_ppNames[index];
}

int32_t Font_Find(const char* name)
{
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < s_Count; ++i)
        if (s_ppFonts[i] != nullptr && s_ppNames[i] != nullptr && std::strcmp(s_ppNames[i], name) == 0) return i;
    return -1;
}

CFontVT* Font_Data(int32_t index)
{
    return InRange(index) ? s_ppFonts[index] : nullptr;
}

int32_t Font_Add(const char* fileName, int32_t size, bool bold, bool italic, int32_t first, int32_t last)
{
    return AppendSlot(new CFontVT(fileName, size, bold, italic, first, last));
}

int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation)
{
    // Maps through the byte codes, while Font_ReplaceSprite passes false and uses the plain codes,
    // so the same first can give different characters.
    char* map = SpriteMap(sprite, first, true);
    const int32_t index = AppendSlot(new CFontVT(sprite, map, proportional, separation));
    MemoryManager::Free(map);
    return index;
}

int32_t Font_AddSpriteExt(int32_t sprite, const char* map, bool proportional, int32_t separation)
{
    return AppendSlot(new CFontVT(sprite, map, proportional, separation));
}

bool Font_Replace(int32_t index, const char* fileName, int32_t size, bool bold, bool italic, int32_t first,
                  int32_t last)
{
    // Tests the range, not Font_Exists, so an emptied slot can be refilled. It comes before the
    // font is built, since no slot would own it.
    if (!InRange(index)) return false;
    Store(index, new CFontVT(fileName, size, bold, italic, first, last));
    return true;
}

bool Font_ReplaceSprite(int32_t index, int32_t sprite, int32_t first, bool proportional, int32_t separation)
{
    if (!InRange(index)) return false;
    char* map = SpriteMap(sprite, first, false);
    Store(index, new CFontVT(sprite, map, proportional, separation));
    MemoryManager::Free(map);
    return true;
}

bool Font_ReplaceSpriteExt(int32_t index, int32_t sprite, const char* map, bool proportional, int32_t separation)
{
    if (!InRange(index)) return false;
    Store(index, new CFontVT(sprite, map, proportional, separation));
    return true;
}

bool Font_Delete(int32_t index)
{
    if (!Font_Exists(index)) return false;
    delete s_ppFonts[index];
    // The count stays as it is, and AppendSlot does not reuse the hole.
    s_ppFonts[index] = nullptr;
    MemoryManager::Free(s_ppNames[index]);
    s_ppNames[index] = nullptr;
    return true;
}

void Font_InitTextures()
{
    for (int32_t i = 0; i < s_Count; ++i)
        if (s_ppFonts[i] != nullptr) s_ppFonts[i]->InitTexture();
}

void Font_Shutdown()
{
    for (int32_t i = 0; i < s_Count; ++i)
        if (s_ppFonts[i] != nullptr) s_ppFonts[i]->FreeTexture();
    Font_Init();
}

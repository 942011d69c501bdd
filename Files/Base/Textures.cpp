// Texture pages and texture records of the container.
#include "Files/Base/Textures.h"

#include "Files/Base/Container.h"
#include "Platform/MemoryManager.h"

#include <cstring>
#include <unordered_set>
#include <vector>

namespace
{
uint8_t* s_pTPAG = nullptr; // the TPAG chunk data: count, then references to entries
int32_t s_PageCount = 0;
int32_t* s_pSlotIds = nullptr; // engine memory, one per TXTR record
int32_t s_SlotCount = 0;

// The pages' texture fields as the container held them (record indices) before the remap wrote slot ids over
// them, and the container they were written in: an executable's container is read again from the same memory
// by the next pass of the restart loop, which must find the record indices there.
struct RemappedField
{
    int16_t* at;
    int16_t was;
};
std::vector<RemappedField> s_Remapped;
const uint8_t* s_RemappedContainer = nullptr;

// The length of the image file at p: a PNG file ends with its IEND chunk; anything else, or a PNG file whose end
// does not come, may use all of the bytes after it.
uint64_t ImageLength(const uint8_t* p, uint64_t limit)
{
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (limit < 8 || std::memcmp(p, kSignature, 8) != 0) return limit;
    for (uint64_t at = 8; at + 12 <= limit;)
    {
        const uint64_t length = uint64_t(p[at]) << 24 | uint64_t(p[at + 1]) << 16 | uint64_t(p[at + 2]) << 8 | p[at + 3];
        const uint64_t next = at + 12 + length;
        if (std::memcmp(p + at + 4, "IEND", 4) == 0) return next < limit ? next : limit;
        at = next;
    }
    return limit;
}

TexturePageEntry* PageAt(int32_t i)
{
    return reinterpret_cast<TexturePageEntry*>(g_Container.base + Container_ReadU32(s_pTPAG + 4 + 4 * i));
}
} // namespace

bool TexturePages_Load(uint8_t* data, uint32_t size)
{
    const int32_t count = Container_ListCount(data, size);
    if (count < 0)
    {
        Container_Error("the texture-page list does not fit in its chunk");
        return false;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        const uint32_t at = Container_ReadU32(data + 4 + 4 * i);
        if (Container_At(at, sizeof(TexturePageEntry)) == nullptr)
        {
            Container_Error("texture-page entry %d lies outside the container", i);
            return false;
        }
        // Sprites, backgrounds and fonts keep typed pointers to the entries in place.
        if ((at & 1) != 0)
        {
            Container_Error("texture-page entry %d lies at the odd offset %u", i, at);
            return false;
        }
        // The entries follow the list in this chunk. The remap writes their texture fields: an entry elsewhere
        // would have it write over a reference that is read later (this list's, the strings').
        const uint64_t start = static_cast<uint64_t>(data - g_Container.base);
        if (at < start + 4 + 4ull * count || at + sizeof(TexturePageEntry) > start + size)
        {
            Container_Error("texture-page entry %d lies outside the texture-page chunk", i);
            return false;
        }
    }
    s_pTPAG = data;
    s_PageCount = count;
    return true;
}

bool Textures_Load(uint8_t* data, uint32_t size, TextureFromImage createTexture)
{
    const int32_t count = Container_ListCount(data, size);
    if (count < 0)
    {
        Container_Error("the texture list does not fit in its chunk");
        return false;
    }
    // Each record's image is decoded for it: records that share an image are charged for it each time.
    ContainerAllowance allowance(g_Container.size);
    for (int32_t i = 0; i < count; ++i)
    {
        const uint8_t* record = Container_At(Container_ReadU32(data + 4 + 4 * i), 8);
        const uint8_t* image = record != nullptr ? Container_At(Container_ReadU32(record + 4), 1) : nullptr;
        if (image == nullptr)
        {
            Container_Error("texture %d lies outside the container", i);
            return false;
        }
        const uint64_t left = g_Container.size - uint64_t(image - g_Container.base);
        if (!allowance.Charge(8 + ImageLength(image, left), "the texture records")) return false;
    }

    MemoryManager::SetLength(&s_pSlotIds, static_cast<size_t>(count) * sizeof(int32_t), __FILE__, __LINE__);
    s_SlotCount = count;
    for (int32_t i = 0; i < count; ++i)
    {
        const uint8_t* record = g_Container.base + Container_ReadU32(data + 4 + 4 * i);
        const uint32_t flags = Container_ReadU32(record);
        const uint32_t image = Container_ReadU32(record + 4);
        // The image may use only the bytes that are left in the container after it.
        const uint32_t limit = g_Container.size - image;
        s_pSlotIds[i] = createTexture ? createTexture(g_Container.base + image, limit, 0, (flags & 1) != 0) : i;
    }

    // Two references of the list may name one entry: it is remapped once, or its slot would be taken for a
    // record index and remapped again.
    std::unordered_set<const TexturePageEntry*> remapped;
    for (int32_t i = 0; i < s_PageCount; ++i)
    {
        TexturePageEntry* entry = PageAt(i);
        if (!remapped.insert(entry).second) continue;
        const int16_t index = entry->texture;
        if (index < 0 || index >= count)
        {
            LoadGame_Log("what!!!!\n");
            continue;
        }
        s_Remapped.push_back({&entry->texture, entry->texture});
        s_RemappedContainer = g_Container.base;
        entry->texture = static_cast<int16_t>(s_pSlotIds[index] & 0xFFFF);
    }
    return true;
}

void Textures_Clear()
{
    // Only into the container that was rewritten, while it is still the one loaded.
    if (s_RemappedContainer != nullptr && s_RemappedContainer == g_Container.base)
        for (auto field = s_Remapped.rbegin(); field != s_Remapped.rend(); ++field)
            if (Container_Holds(field->at, sizeof field->was)) *field->at = field->was;
    s_Remapped.clear();
    s_RemappedContainer = nullptr;
    if (s_pSlotIds != nullptr) MemoryManager::Free(s_pSlotIds);
    s_pSlotIds = nullptr;
    s_SlotCount = 0;
    s_pTPAG = nullptr;
    s_PageCount = 0;
}

int32_t TexturePages_Count()
{
    return s_PageCount;
}

TexturePageEntry* TexturePages_Get(int32_t index)
{
    if (index < 0 || index >= s_PageCount) return nullptr;
    return PageAt(index);
}

int32_t Textures_SlotId(int32_t record)
{
    if (record < 0 || record >= s_SlotCount) return -1;
    return s_pSlotIds[record];
}

int32_t Textures_Count()
{
    return s_SlotCount;
}

int32_t TexturePage_Slot(const TexturePageEntry* entry)
{
    if (entry->texture != TEXTURE_PAGE_WIDE_SLOT || Container_Holds(entry, sizeof *entry)) return entry->texture;
    return reinterpret_cast<const OwnTexturePageEntry*>(entry)->slot;
}

void TexturePage_SetOwnSlot(OwnTexturePageEntry* own, int32_t slot)
{
    own->slot = slot;
    own->entry.texture = slot >= -1 && slot <= INT16_MAX ? int16_t(slot) : TEXTURE_PAGE_WIDE_SLOT;
}

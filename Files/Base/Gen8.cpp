// The header chunk, read in both loading passes.
#include "Files/Base/Gen8.h"

#include "Files/Base/Container.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Platform/MemoryManager.h"

#include <cstring>
#include <initializer_list>

// Both loading passes write into this one record, each its own set of fields, so what one pass
// leaves alone keeps its earlier value until Gen8_Clear.
GameHeader g_GameHeader;

namespace
{
// Bytes that a header of each version must hold, up to its last field.
uint32_t FieldsEnd(int32_t version)
{
    // Each figure is the last field's offset plus its size: version 14 ends with a 4-byte word at
    // 124, hence 128, and version 11 with an 8-byte word at 104, hence 112. The readers below
    // index without further checks, so a new field needs its figure raised here.
    if (version >= 14) return 128;
    if (version >= 13) return 124;
    if (version >= 12) return 120;
    if (version >= 11) return 112;
    if (version >= 10) return 104;
    if (version >= 8) return 100;
    return 48;
}

// Checks that the record holds its version's fields and its room order.
bool CheckHeader(const uint8_t* data, uint32_t size)
{
    // The version is the second byte, so two bytes must exist before it can be read.
    if (size < 2)
    {
        Container_Error("the header chunk holds %u bytes", size);
        return false;
    }
    const int32_t version = data[1];
    if (size < FieldsEnd(version))
    {
        Container_Error("the header chunk of version %d holds %u bytes, fewer than its fields", version, size);
        return false;
    }
    const uint32_t order = Gen8_RoomOrderOffset(version);
    // The first test keeps the subtraction from wrapping, and dividing the remainder avoids
    // multiplying an untested count. With version 15 and 140 bytes, the order starts at 128 and
    // 140 - 128 - 4 = 8 bytes follow the count, so 2 rooms pass and 3 fail.
    if (order + 4 > size || Container_ReadU32(data + order) > (size - order - 4) / 4)
    {
        Container_Error("the room order does not fit in the header chunk");
        return false;
    }
    return true;
}

// A text reference of the header: 0 gives null; a reference outside the container is an error.
bool HeaderText(const uint8_t* data, uint32_t at, const char** out)
{
    const uint32_t ref = Container_ReadU32(data + at);
    *out = nullptr;
    if (ref == 0) return true;
    *out = Container_Text(ref);
    if (*out == nullptr)
    {
        Container_Error("the header's text reference at %u (%u) lies outside the container", at, ref);
        return false;
    }
    return true;
}

// The copy includes the terminator and belongs to the caller, who releases it with
// MemoryManager::Free.
char* CopyText(const char* text)
{
    if (text == nullptr) return nullptr;
    const size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(MemoryManager::Alloc(n, __FILE__, __LINE__, false));
    std::memcpy(copy, text, n);
    return copy;
}

// The old copy is freed before the new text is read, so the text must not be the field's own
// string. Freeing here lets the header pass run again without leaking names.
void ReplaceText(char** field, const char* text)
{
    if (*field != nullptr) MemoryManager::Free(*field);
    *field = CopyText(text);
}
} // namespace

// From version 8 on this equals FieldsEnd, as the order follows the last field; the two must
// change together.
uint32_t Gen8_RoomOrderOffset(int32_t version)
{
    if (version < 8) return 36;
    if (version < 10) return 100;
    if (version == 10) return 104;
    if (version == 11) return 112;
    if (version == 12) return 120;
    if (version == 13) return 124;
    return 128;
}

bool Gen8_LoadHeaderPass(uint8_t* data, uint32_t size)
{
    LoadGame_Log("Get Header Information\n");
    if (!CheckHeader(data, size)) return false;
    GameHeader& h = g_GameHeader;
    const char* fileName = nullptr;
    const char* configName = nullptr;
    const char* gameName = nullptr;
    const char* displayName = nullptr;
    const int32_t version = data[1];
    // All references are resolved into locals first, so a bad one returns before the record or the
    // name copies are touched.
    if (!HeaderText(data, 4, &fileName) || !HeaderText(data, 8, &configName) || !HeaderText(data, 40, &gameName) ||
        (version >= 10 && !HeaderText(data, 100, &displayName)))
        return false;

    h.pRecord = data;
    h.recordSize = size;
    h.debug = data[0];
    h.version = data[1];
    // This name points into the container, unlike the three that are copied, so it is not freed.
    h.pFileName = fileName;
    ReplaceText(&h.pConfigName, configName);
    ReplaceText(&h.pGameName, gameName);
    h.gameId = Container_ReadI32(data + 20);
    if (version >= 8)
    {
        h.windowWidth = Container_ReadI32(data + 60);
        h.windowHeight = Container_ReadI32(data + 64);
        h.infoFlags = Container_ReadU32(data + 68);
    }
    // The flag is only ever raised here, so a header without the Steam bit does not lower it.
    if ((h.infoFlags & INFO_FLAG_STEAM) != 0 || g_ExitChain) g_SteamBuild = true;
    if (version >= 10) ReplaceText(&h.pDisplayName, displayName);
    if (version >= 11) h.word104 = Container_ReadU64(data + 104);
    h.optionBits = version >= 12 ? Container_ReadU64(data + 112) : ~0ull;
    if (version >= 13) h.steamAppId = Container_ReadI32(data + 120);
    if (version >= 14) h.word124 = Container_ReadI32(data + 124);
    h.newBytecode = version > 14;
    return true;
}

bool Gen8_Load(uint8_t* data, uint32_t size)
{
    if (!CheckHeader(data, size)) return false;
    GameHeader& h = g_GameHeader;
    const int32_t version = data[1];
    h.pRecord = data;
    h.recordSize = size;
    h.major = Container_ReadI32(data + 44);
    h.majorAtLeast2 = h.major >= 2;
    h.version = data[1];
    h.gameId = Container_ReadI32(data + 20);
    h.words24[0] = Container_ReadU64(data + 24);
    h.words24[1] = Container_ReadU64(data + 32);
    h.lastInstanceId = Container_ReadI32(data + 12);
    h.lastTileId = Container_ReadI32(data + 16);
    if (version >= 8)
    {
        h.windowWidth = Container_ReadI32(data + 60);
        h.windowHeight = Container_ReadI32(data + 64);
        h.infoFlags = Container_ReadU32(data + 68);
    }
    const uint32_t order = Gen8_RoomOrderOffset(version);
    h.roomCount = Container_ReadI32(data + order);
    // The order stays in the container, unaligned or not, and its entries are little-endian words;
    // CheckHeader has already shown that roomCount of them fit.
    h.pRoomOrder = data + order + 4;
    h.newBytecode = version > 14;
    // Has to follow the reading of infoFlags; below version 8 it tests the value the record
    // already held.
    h.objectModel = (h.infoFlags & INFO_FLAG_OBJECT_MODEL) != 0;
    return true;
}

// The copies go first, because assigning a fresh record would lose their pointers. The fresh
// record brings back the 640 by 480 window and the all-ones option bits.
void Gen8_Clear()
{
    GameHeader& h = g_GameHeader;
    for (char** p : {&h.pConfigName, &h.pGameName, &h.pDisplayName})
        if (*p != nullptr)
        {
            MemoryManager::Free(*p);
            *p = nullptr;
        }
    // Whole, so that a later game whose older header lacks a field (window size, Steam id, flags) does
    // not inherit it from the game before.
    h = GameHeader{};
}

// The container's header chunk (GEN8; GEN7 and GENL read the same way): game identity, window size,
// info flags, the format version that other chunk readers test, and the room order.
#pragma once

#include <cstdint>

struct GameHeader
{
    const uint8_t* pRecord; // the header chunk data inside the container
    uint32_t recordSize;
    uint8_t debug;
    uint8_t version; // format version (15 in this game)
    const char* pFileName;
    char* pConfigName; // engine-memory copies
    char* pGameName;
    char* pDisplayName;
    int32_t lastInstanceId;
    int32_t lastTileId;
    int32_t gameId;
    uint64_t words24[2]; // cleared at the end of a run
    int32_t major;
    bool majorAtLeast2;
    int32_t windowWidth = 640; // from version 8; they keep their previous values below it
    int32_t windowHeight = 480;
    uint32_t infoFlags;
    uint64_t word104;            // version 11
    uint64_t optionBits = ~0ull; // version 12; all bits set when absent
    int32_t steamAppId;          // version 13
    int32_t word124;             // version 14
    int32_t roomCount;           // the room order
    const uint8_t* pRoomOrder;
    bool newBytecode; // version above 14
    bool objectModel; // info flag 0x8000: the script object runtime is on
};
extern GameHeader g_GameHeader;

constexpr uint32_t INFO_FLAG_SHOW_CURSOR = 0x20;
constexpr uint32_t INFO_FLAG_STEAM = 0x1000;
constexpr uint32_t INFO_FLAG_ROAMING_SAVES = 0x2000;
constexpr uint32_t INFO_FLAG_OBJECT_MODEL = 0x8000;

// The header pass's reading of the header: names, identity, window, flags, the newer-bytecode flag.
bool Gen8_LoadHeaderPass(uint8_t* data, uint32_t size);
// The full pass's reading: major version, game id, id counters, window, room order, object model.
bool Gen8_Load(uint8_t* data, uint32_t size);
// Where the room order starts in the header data for a format version.
uint32_t Gen8_RoomOrderOffset(int32_t version);
// Frees the name copies and clears the record (end of a run).
void Gen8_Clear();

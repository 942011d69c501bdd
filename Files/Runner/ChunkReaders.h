// The table through which the loader reaches the modules that own the container's chunks. The loader
// only dispatches: a module fills its entries in ChunkReaders.cpp; an empty entry skips its chunk.
#pragma once

#include <cstdint>

// A chunk reader gets the chunk data, its size and the container. Readers whose own form takes fewer
// arguments are adapted in the table. The loader does not look at the result.
using ChunkReader = bool (*)(uint8_t* data, uint32_t size, uint8_t* container);
using ChunkReset = void (*)();

struct ChunkHandler
{
    uint32_t tag;       // the four tag characters as a little-endian word
    ChunkReset reset;   // empties the owner's tables at the start of the full pass
    ChunkReader reader; // full pass (with the audio engine, for SOND, AGRP and AUDO)
    ChunkReader legacy; // SOND, AGRP, AUDO without the audio engine
    bool byAudioEngine; // choose between reader and legacy by the options' audio-engine flag
};

constexpr uint32_t ChunkTag(const char (&t)[5])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(t[0])) | static_cast<uint32_t>(static_cast<uint8_t>(t[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(t[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(t[3])) << 24;
}

// The owners' chunks, in the order of their resets at the start of the full pass.
extern ChunkHandler g_ChunkHandlers[];
extern const int32_t g_ChunkHandlerCount;
ChunkHandler* ChunkHandler_Find(uint32_t tag);

// Calls of the loader into modules that are not chunk readers; each may be empty.
struct LoadGameHooks
{
    void (*InitVTLFunctions)();                                          // header pass
    bool (*VARI_Load)(uint8_t* data, uint32_t size, uint8_t* container); // header pass
    void (*Room_SetLastInstanceId)(int32_t id);
    void (*Room_SetLastTileId)(int32_t id);
    void (*RoomOrder_Load)(const uint8_t* header); // the room order is checked to fit before
    void (*JS_InitGlobalObjects)();
    void (*JS_BuildResourceObject)();
    // The global instance: slot count, second slot count (both from the link record).
    void (*GlobalInstance_Create)(int32_t slots, int32_t secondSlots);
    // After the full pass: resolve the link record's variable and built-in records by name.
    void (*LinkRecords_Resolve)();
    // A texture slot from a TXTR image; without it the slot id is the record index.
    int32_t (*Texture_CreateFromImage)(const uint8_t* image, uint32_t limit, int32_t flag, bool bit0);
    void (*Window_SetColour)(int32_t colour);

    // Finding the container.
    void (*WorkingDirectory_Init)();          // once the game file is known
    void (*IO_ReadVirtualButtons)(void* ini); // after "options.ini" is opened (an IniFile)

    // Graphics start-up (Runner_InitGraphics); an empty Graphics_Init counts as a device made.
    void (*Display_SetAll)(int32_t width, int32_t height, int32_t frequency, int32_t depth);
    bool (*Graphics_Init)(int32_t width, int32_t height, uint32_t infoFlags);
    void (*Background_InitTextures)();
    void (*Sprite_InitTextures)();
    void (*Font_InitTextures)();
    void (*Display_PreInit)();

    // Preparation (PrepareGameSteps); an empty step succeeds.
    bool (*Extension_Prepare)();
    bool (*Code_Constant_Prepare)();
    bool (*Script_Prepare)();
    bool (*TimeLine_Prepare)();
    bool (*Object_Prepare)();
    bool (*Room_Prepare)();
    void (*Sound_CreateHardware)();
    bool (*Sound_Prepare)();
    void (*Audio_Prepare)();
};
extern LoadGameHooks g_LoadGameHooks;

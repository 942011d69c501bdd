// The two passes over the container's chunks and the debug-data container.
#include "Files/Runner/LoadGame.h"

#include "Files/Base/Container.h"
#include "Files/Base/Gen8.h"
#include "Files/Base/Options.h"
#include "Files/Base/Textures.h"
#include "Files/Code/Code_Compiled.h"
#include "Files/Code/Code_Variable.h"
#include "Files/VM/VM_Exec.h"
#include "Files/Runner/ChunkReaders.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <set>


namespace
{
bool s_OwnsContainer = false; // read from a file into engine memory, freed at unload
uint8_t* s_pDebugFile = nullptr;
uint32_t s_DebugFileSize = 0;

struct TagText
{
    char text[17]; // four bytes, each at most "\xNN"
};

// A chunk tag as printable text: bytes outside printable ASCII (and the backslash) are written "\xNN", so
// that a corrupt tag never writes control bytes to the console.
TagText TagOf(const uint8_t* p)
{
    TagText t;
    char* out = t.text;
    for (int i = 0; i < 4; ++i)
    {
        const uint8_t c = p[i];
        if (c >= 0x20 && c < 0x7F && c != '\\')
            *out++ = char(c);
        else
            out += std::snprintf(out, 5, "\\x%02X", c);
    }
    *out = 0;
    return t;
}

// Walks the chunks of a "FORM" container and calls visit(tag, data, size) for each; stops when visit
// answers false. Reports (through 'fail') and answers false when the container's layout is broken.
template <typename Visit, typename Fail> bool WalkChunks(uint8_t* base, uint32_t size, Visit visit, Fail fail)
{
    if (base == nullptr || size < 8)
    {
        fail("the container holds %u bytes, fewer than its 8-byte head", size);
        return false;
    }
    if (std::memcmp(base, "FORM", 4) != 0)
    {
        fail("the container does not start with \"FORM\"");
        return false;
    }
    const uint32_t stored = Container_ReadU32(base + 4);
    if (static_cast<uint64_t>(stored) + 8 != size)
    {
        fail("the container's length %u does not match its stored size %u plus 8", size, stored);
        return false;
    }
    // The whole layout is checked before any reader sees a chunk, so a cut container loads nothing.
    // Each kind of chunk is read once: a second one would be read over the first's tables (pages that no
    // texture remap reaches, textures remapped twice, built-ins registered twice).
    std::set<uint32_t> seen;
    for (uint32_t at = 8; at < size;)
    {
        if (size - at < 8)
        {
            fail("the chunk head at offset %u is cut short", at);
            return false;
        }
        const uint32_t chunkSize = Container_ReadU32(base + at + 4);
        if (chunkSize > size - at - 8)
        {
            fail("chunk %s at offset %u runs %u bytes past the end of the container", TagOf(base + at).text, at,
                 chunkSize - (size - at - 8));
            return false;
        }
        // The three header tags are one kind: each of them registers the built-ins.
        uint32_t kind = Container_ReadU32(base + at);
        if (kind == ChunkTag("GEN7") || kind == ChunkTag("GENL")) kind = ChunkTag("GEN8");
        if (chunkSize > 0 && !seen.insert(kind).second)
        {
            fail("chunk %s at offset %u is the second of its kind", TagOf(base + at).text, at);
            return false;
        }
        at += 8 + chunkSize;
    }
    for (uint32_t at = 8; at < size;)
    {
        const uint32_t chunkSize = Container_ReadU32(base + at + 4);
        if (!visit(base + at, base + at + 8, chunkSize)) return true;
        at += 8 + chunkSize;
    }
    return true;
}

void CorruptContainer(const char* format, ...) __attribute__((format(printf, 1, 2)));
void CorruptContainer(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Container_Error("%s", text);
}

void CorruptDebugData(const char* format, ...) __attribute__((format(printf, 1, 2)));
void CorruptDebugData(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    LoadGame_Log("Corrupt debug data: %s\n", text);
}

// The largest window side: as large as a texture of the graphics device may be.
constexpr int32_t kMaxWindowSize = 16384;

bool IsHeaderTag(uint32_t tag)
{
    return tag == ChunkTag("GEN8") || tag == ChunkTag("GEN7") || tag == ChunkTag("GENL");
}

// Chunks whose readers test the header's format version.
bool NeedsHeader(uint32_t tag)
{
    return tag == ChunkTag("OPTN") || tag == ChunkTag("ROOM") || tag == ChunkTag("OBJT") || tag == ChunkTag("CODE") ||
           tag == ChunkTag("VARI") || tag == ChunkTag("FUNC");
}

// STRG: every reference points at {length, text, zero} inside the container.
bool CheckStrings(const uint8_t* data, uint32_t size, int32_t* count)
{
    *count = Container_ListCount(data, size);
    if (*count < 0)
    {
        Container_Error("the string list does not fit in its chunk");
        return false;
    }
    for (int32_t i = 0; i < *count; ++i)
    {
        const uint32_t ref = Container_ReadU32(data + 4 + 4 * i);
        const uint8_t* head = Container_At(ref, 4);
        const uint32_t length = head ? Container_ReadU32(head) : 0;
        if (head == nullptr || Container_At(ref + 4, length + 1) == nullptr || length > 0x7FFFFFFEu ||
            head[4 + length] != 0)
        {
            Container_Error("string %d lies outside the container", i);
            return false;
        }
    }
    return true;
}

// CODE in the header pass: the count and the reference list, each record inside the container.
bool CheckCode(const uint8_t* data, uint32_t size, int32_t* count)
{
    *count = Container_ListCount(data, size);
    if (*count < 0)
    {
        Container_Error("the code list does not fit in its chunk");
        return false;
    }
    for (int32_t i = 0; i < *count; ++i)
        if (Container_At(Container_ReadU32(data + 4 + 4 * i), 8) == nullptr)
        {
            Container_Error("code entry %d lies outside the container", i);
            return false;
        }
    return true;
}
} // namespace

bool LoadGameHeaders(uint8_t* container, uint32_t size)
{
    g_Container.base = container;
    g_Container.size = size;
    Container_ClearError();
    g_LoadGame.headerSeen = false;
    g_LoadGame.codePresent = false;
    g_LoadGame.pCodeList = nullptr;
    g_LoadGame.stringCount = 0;
    g_LoadGame.pStringList = nullptr;
    g_LoadGame.pVariData = nullptr;
    g_LoadGame.variWords = 0;
    VM_ResetLoad();
    // The game of an earlier pass may have named its slots; this one does so only through its own chunk.
    Variable_ResetSlotNames();

    auto visit = [](const uint8_t* head, uint8_t* data, uint32_t size)
    {
        const uint32_t tag = Container_ReadU32(head);
        if (size == 0) return true;
        if (NeedsHeader(tag) && !g_LoadGame.headerSeen)
        {
            Container_Error("chunk %s comes before the header chunk", TagOf(head).text);
            return false;
        }
        if (IsHeaderTag(tag))
        {
            if (Gen8_LoadHeaderPass(data, size))
            {
                // The window is made from these before anything else could refuse them; a size no window
                // can have would end the start with a misleading reason.
                const int32_t w = g_GameHeader.windowWidth, h = g_GameHeader.windowHeight;
                if (w < 1 || w > kMaxWindowSize || h < 1 || h > kMaxWindowSize)
                {
                    Container_Error("the window size %d x %d is not usable (1 to %d pixels each way)", w, h,
                                    kMaxWindowSize);
                    return false;
                }
                g_LoadGame.headerKind = 800;
                g_LoadGame.headerSeen = true;
                LoadGame_Log("InitVTLFunctions\n");
                if (g_LoadGameHooks.InitVTLFunctions) g_LoadGameHooks.InitVTLFunctions();
            }
        }
        else if (tag == ChunkTag("CODE"))
        {
            LoadGame_Log("Code_Load()\n");
            int32_t count = 0;
            if (CheckCode(data, size, &count))
            {
                g_LoadGame.codePresent = true;
                g_LoadGame.codeCount = static_cast<uint32_t>(count);
                g_LoadGame.pCodeList = data + 4;
            }
        }
        else if (tag == ChunkTag("STRG"))
        {
            LoadGame_Log("ID_STRG\n");
            int32_t count = 0;
            if (CheckStrings(data, size, &count))
            {
                g_LoadGame.stringCount = count;
                g_LoadGame.pStringList = data + 4;
            }
        }
        else if (tag == ChunkTag("VARI"))
        {
            LoadGame_Log("VARI_Load()\n");
            if (g_LoadGameHooks.VARI_Load) g_LoadGameHooks.VARI_Load(data, size, g_Container.base);
            g_LoadGame.pVariData = data;
            g_LoadGame.variWords = static_cast<int32_t>(size / 4);
        }
        return !Container_HasError();
    };
    if (!WalkChunks(container, size, visit, CorruptContainer)) return false;
    if (!Container_HasError() && !g_LoadGame.headerSeen) Container_Error("the container holds no header chunk");
    return !Container_HasError();
}

bool LoadGameData()
{
    LoadGame_Log("LoadGameData()\n");
    return LoadGameChunks(g_Container.base, g_Container.size);
}

bool LoadGameChunks(uint8_t* container, uint32_t size)
{
    LoadGame_Log("initialise everything!\n");
    for (int32_t i = 0; i < g_ChunkHandlerCount; ++i)
        if (g_ChunkHandlers[i].reset) g_ChunkHandlers[i].reset();
    Options_SetDefaults();
    Textures_Clear();

    if (g_pCompiledGameLink != nullptr && g_LoadGameHooks.GlobalInstance_Create && g_pCompiledGameLink->globalCount > 0)
        g_LoadGameHooks.GlobalInstance_Create(g_pCompiledGameLink->globalCount, g_pCompiledGameLink->instanceCount);
    // A bytecode game has no link record, or the runner's empty one: its variable chunk gives the counts.
    int32_t variGlobals = 0, variInstances = 0;
    if ((g_pCompiledGameLink == nullptr || g_pCompiledGameLink->globalCount <= 0) && g_LoadGameHooks.GlobalInstance_Create &&
        VARI_GlobalCounts(&variGlobals, &variInstances))
        g_LoadGameHooks.GlobalInstance_Create(variGlobals, variInstances);

    g_Container.base = container;
    g_Container.size = size;
    Container_ClearError();
    g_LoadGame.headerSeen = false;
    bool texturePagesSeen = false;
    const uint8_t* unknownAt = nullptr;
    uint8_t* functionChunk = nullptr;
    uint32_t functionChunkSize = 0;

    auto visit = [&](const uint8_t* head, uint8_t* data, uint32_t chunkSize)
    {
        const uint32_t tag = Container_ReadU32(head);
        LoadGame_Log("Process Chunk: %s   %d\n", TagOf(head).text, static_cast<int32_t>(chunkSize));
        if (chunkSize == 0) return true;
        if (NeedsHeader(tag) && !g_LoadGame.headerSeen)
        {
            Container_Error("chunk %s comes before the header chunk", TagOf(head).text);
            return false;
        }
        if (IsHeaderTag(tag))
        {
            g_LoadGame.headerKind = tag == ChunkTag("GEN8") ? 800 : 700;
            if (Gen8_Load(data, chunkSize))
            {
                const GameHeader& h = g_GameHeader;
                if (g_LoadGameHooks.Room_SetLastInstanceId) g_LoadGameHooks.Room_SetLastInstanceId(h.lastInstanceId);
                if (g_LoadGameHooks.Room_SetLastTileId) g_LoadGameHooks.Room_SetLastTileId(h.lastTileId);
                if (g_LoadGameHooks.RoomOrder_Load) g_LoadGameHooks.RoomOrder_Load(data);
                g_ObjectModel = h.objectModel;
                g_LoadGame.headerSeen = true;
                if (h.objectModel && g_LoadGameHooks.JS_InitGlobalObjects) g_LoadGameHooks.JS_InitGlobalObjects();
            }
        }
        else if (tag == ChunkTag("OPTN"))
            Options_Load(data, chunkSize, g_LoadGameHooks.Window_SetColour);
        else if (tag == ChunkTag("TPAG"))
        {
            texturePagesSeen = true;
            TexturePages_Load(data, chunkSize);
        }
        else if (tag == ChunkTag("TXTR"))
        {
            // The texture fields of the pages are rewritten here, so the pages must be known first.
            if (!texturePagesSeen)
            {
                Container_Error("chunk TXTR comes before the texture pages (TPAG)");
                return false;
            }
            Textures_Load(data, chunkSize, g_LoadGameHooks.Texture_CreateFromImage);
        }
        else if (tag == ChunkTag("STRG") || tag == ChunkTag("VARI") || tag == ChunkTag("DAFL") ||
                 tag == ChunkTag("HELP") || tag == ChunkTag("STAT"))
        {
        }
        // The function chunk names scripts and extension functions, which their own chunks bring: it is read once
        // the walk has read every other chunk, wherever it lies.
        else if (tag == ChunkTag("FUNC"))
        {
            functionChunk = data;
            functionChunkSize = chunkSize;
        }
        else if (ChunkHandler* h = ChunkHandler_Find(tag))
        {
            ChunkReader reader = h->byAudioEngine && !g_Options.audioEngine ? h->legacy : h->reader;
            if (reader) reader(data, chunkSize, g_Container.base);
        }
        else
        {
            LoadGame_Log("unknown Chunk %s:%d\n", TagOf(head).text, static_cast<int32_t>(tag));
            // The walk goes on so that every unknown chunk is logged; the first one is the reason given.
            if (unknownAt == nullptr) unknownAt = head;
        }
        return !Container_HasError();
    };
    // An empty container (its head alone) holds nothing to walk, and no header either.
    if (!WalkChunks(container, size, visit, CorruptContainer)) return false;
    if (!Container_HasError() && !g_LoadGame.headerSeen) Container_Error("the container holds no header chunk");
    if (!Container_HasError() && functionChunk != nullptr)
    {
        ChunkHandler* h = ChunkHandler_Find(ChunkTag("FUNC"));
        if (h != nullptr && h->reader) h->reader(functionChunk, functionChunkSize, g_Container.base);
    }
    if (!Container_HasError() && unknownAt != nullptr)
        Container_Error("unknown chunk %s at offset %u", TagOf(unknownAt).text,
                        static_cast<uint32_t>(unknownAt - container));
    if (Container_HasError()) return false;

    if (g_GameHeader.objectModel && g_LoadGameHooks.JS_BuildResourceObject) g_LoadGameHooks.JS_BuildResourceObject();
    if (g_pCompiledGameLink != nullptr && g_LoadGameHooks.LinkRecords_Resolve) g_LoadGameHooks.LinkRecords_Resolve();
    return true;
}

bool DebugFile_Load(uint8_t* data, uint32_t size)
{
    DebugData found = {};
    bool broken = false;
    auto visit = [&](const uint8_t* head, uint8_t* chunk, uint32_t chunkSize)
    {
        LoadGame_Log("Process Chunk: %s   %d\n", TagOf(head).text, static_cast<int32_t>(chunkSize));
        const uint32_t tag = Container_ReadU32(head);
        const uint8_t** table = tag == ChunkTag("DBGI")   ? &found.pDBGI
                                : tag == ChunkTag("SCPT") ? &found.pSCPT
                                : tag == ChunkTag("INST") ? &found.pINST
                                                          : nullptr;
        uint32_t* count = tag == ChunkTag("DBGI")   ? &found.dbgiCount
                          : tag == ChunkTag("SCPT") ? &found.scptCount
                                                    : &found.instCount;
        if (table == nullptr || chunkSize == 0) return true;
        if (chunkSize < 4)
        {
            CorruptDebugData("chunk %s holds %u bytes", TagOf(head).text, chunkSize);
            broken = true;
            return false;
        }
        *count = Container_ReadU32(chunk);
        // DBGI and SCPT are offset tables, one word per code index.
        if (tag != ChunkTag("INST") && *count > (chunkSize - 4) / 4)
        {
            CorruptDebugData("chunk %s lists %u entries, more than it holds", TagOf(head).text, *count);
            broken = true;
            return false;
        }
        *table = chunk + 4;
        return true;
    };
    if (!WalkChunks(data, size, visit, CorruptDebugData) || broken) return false;
    found.pFile = data;
    found.fileSize = size;
    // Found once here: every code object of an index checks its source text, and a search of the file for its end
    // each time would cost a large game with a large source minutes.
    const void* lastZero = size > 0 ? memrchr(data, 0, size) : nullptr;
    found.textEnd = lastZero != nullptr ? uint32_t(static_cast<const uint8_t*>(lastZero) - data) + 1 : 0;
    g_DebugData = found;
    return true;
}

void LoadGame_SetDebugFile(uint8_t* data, uint32_t size)
{
    if (s_pDebugFile != nullptr) MemoryManager::Free(s_pDebugFile);
    s_pDebugFile = data;
    s_DebugFileSize = size;
}

void LoadGame_SetContainer(uint8_t* data, uint32_t size, bool owned)
{
    if (s_OwnsContainer && g_Container.base != nullptr && g_Container.base != data)
        MemoryManager::Free(g_Container.base);
    g_Container.base = data;
    g_Container.size = size;
    s_OwnsContainer = owned;
}

uint8_t* LoadGame_Container()
{
    return g_Container.base;
}

uint32_t LoadGame_ContainerSize()
{
    return g_Container.size;
}

void RunnerUnloadGame()
{
    for (uint32_t tag : {ChunkTag("PATH"), ChunkTag("TMLN")})
        if (ChunkHandler* h = ChunkHandler_Find(tag); h && h->reset) h->reset();
    // Before the container goes: the pages' record indices are given back to it.
    Textures_Clear();
    LoadGame_SetContainer(nullptr, 0, false);
    if (g_pCompiledGameLink != nullptr)
    {
        MemoryManager::Free(g_pCompiledGameLink);
        g_pCompiledGameLink = nullptr;
    }
    LoadGame_SetDebugFile(nullptr, 0);
    LoadGame_FreeOptionsIni();
    g_DebugData = {};
    Options_FreeConstants();
    Gen8_Clear();
    g_LoadGame = {};
}

// Game save and load: the saved-game stream (run state, globals, runtime rooms, virtual keys) and the queue
// that holds one load until the next frame. A load is read whole into a staged game before anything changes.
#include "Files/Run/Run_GameSave.h"

#include "Files/Base/Profiler.h"
#include "Files/Base/RValue.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Buffer/BufferReader.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Variable.h"
#include "Files/IO/IO_Main.h"
#include "Files/Instance/Instance.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Particle/Effect_Main.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_RoomChange.h"
#include "Files/Run/Run_ScreenDraw.h"
#include "Files/Runtime/LoadSave.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace
{
constexpr const char* kSource = "Files/Run/Run_GameSave";
constexpr int32_t kSaveBufferSize = 131072;
constexpr int32_t kPathSize = 4096;

// The buffer whose stream the next frame applies, and the temporary buffer of a file load, by handle
// (BUFFER_NO_HANDLE when none): the game may delete either before the frame ends and make another in its slot.
uint64_t s_QueuedBuffer = BUFFER_NO_HANDLE;
uint64_t s_FileBuffer = BUFFER_NO_HANDLE;

// The stream of a file save: a growing buffer that grows to at most the largest size given and remembers an
// item it had no room for (past that size, or past all a buffer can hold), after which the stream is not whole.
class SaveStream final : public Buffer_Standard
{
public:
    explicit SaveStream(int32_t largest)
        : Buffer_Standard(std::clamp(largest, 1, kSaveBufferSize), BUFFER_GROW, 1), m_Largest(largest)
    {
    }
    int32_t WriteItem(int32_t type, const RValue* value) override
    {
        const int32_t answer = Buffer_Standard::WriteItem(type, value);
        if (answer != 0) m_Refused = true;
        return answer;
    }
    void Resize(int32_t newSize) override
    {
        if (newSize <= m_Largest) Buffer_Standard::Resize(newSize);
    }

    bool m_Refused = false;

private:
    int32_t m_Largest;
};

void PutS32(IBuffer* buffer, double number)
{
    RValue value{};
    value.kind = VALUE_REAL;
    value.val = number;
    buffer->Write(BUFFER_S32, &value);
}

void PutF64(IBuffer* buffer, double number)
{
    RValue value{};
    value.kind = VALUE_REAL;
    value.val = number;
    buffer->Write(BUFFER_F64, &value);
}

void PutText(IBuffer* buffer, const RefString* text)
{
    buffer->WriteString(text != nullptr && text->m_pText != nullptr ? text->m_pText : "");
}

// Deletes a room that is not current, with its instances. An instance takes out of the id map only the node
// that names it: a staged room's instances share their ids with live ones, and a persistent room left earlier
// keeps its deactivated instances in the map, where an assigned room's instance of the same id may come first.
void DiscardRoom(CRoom* room)
{
    if (room == nullptr) return;
    const ZVObjectForgetBatch forget;
    for (InstanceList* list : {&room->m_Active, &room->m_Deactive})
    {
        for (CInstance* instance = list->m_pFirst; instance != nullptr;)
        {
            CInstance* next = instance->m_pNext;
            g_InstanceIdMap.RemoveInstance(instance->m_ID, instance);
            Layer_RemoveInstance(instance);
            delete instance;
            instance = next;
        }
        *list = InstanceList{};
    }
    delete room;
}

// A save made in the step of an activation or deactivation holds instances in the list they are leaving: the
// frame moves them by their flag when it applies its queue, which the load has emptied. They are moved here.
void SettleActivation(CRoom* room)
{
    for (CInstance* instance = room->m_Deactive.m_pFirst; instance != nullptr;)
    {
        CInstance* next = instance->m_pNext;
        if (!instance->m_Deactivated)
        {
            room->m_Deactive.Remove(instance);
            room->m_Active.InsertByDepth(instance);
        }
        instance = next;
    }
    for (CInstance* instance = room->m_Active.m_pFirst; instance != nullptr;)
    {
        CInstance* next = instance->m_pNext;
        if (instance->m_Deactivated)
        {
            room->m_Active.Remove(instance);
            room->m_Deactive.Append(instance);
        }
        instance = next;
    }
}

// The saved form of a room holds neither its layers nor how its views clear the screen: a loaded room takes
// them from its asset, as it did when it was entered, and each instance the layer that the asset puts it on (the
// first layer for one it does not place).
void TakeWhatTheSavedFormLeavesOut(CRoom* room, const CRoom* asset)
{
    if (asset == nullptr) return;
    room->m_ClearDisplay = asset->m_ClearDisplay;
    room->m_ClearViewBackground = asset->m_ClearViewBackground;
    if (asset->m_LayerDefinitions.m_pFirst == nullptr) return;
    room->CopyLayerDefinitions(asset);
    const std::unordered_map<int32_t, int32_t> layers = room->LayersOfInstances();
    for (InstanceList* list : {&room->m_Active, &room->m_Deactive})
        for (CInstance* instance = list->m_pFirst; instance != nullptr; instance = instance->m_pNext)
        {
            const auto layer = layers.find(instance->m_ID);
            instance->m_LayerID = layer != layers.end() ? layer->second : -1;
        }
}

// A room using physics cannot be saved: the error ends the game, and nothing is written, so that the file or the
// buffer keeps the save it held, one that loads. A room uses physics when it asks for it, and also when a world
// was made in it at run time: the saved form holds no world and no body, and would load without them.
bool RoomsCanBeSaved()
{
    for (int32_t i = 0; i < Run_RuntimeRoomCount; ++i)
        if (Run_RuntimeRooms[i] != nullptr &&
            (Run_RuntimeRooms[i]->m_PhysicsWorld || Run_RuntimeRooms[i]->m_pPhysicsWorld != nullptr))
        {
            Error_Show("ERROR: game_save unavailable for rooms using physics", true);
            return false;
        }
    return true;
}

void ReplaceCaption(RefString** caption, char* text)
{
    if (*caption != nullptr) RefStringRelease(*caption);
    *caption = new RefString(text != nullptr ? text : "");
}
} // namespace

// Everything a saved stream holds, read but not applied.
struct SavedGame
{
    SavedGame() = default;
    SavedGame(const SavedGame&) = delete;
    SavedGame& operator=(const SavedGame&) = delete;
    ~SavedGame()
    {
        MemoryManager::Free(captionScore);
        MemoryManager::Free(captionLives);
        MemoryManager::Free(captionHealth);
        Globals_Discard(&globals);
        for (int32_t i = 0; i < roomCount; ++i)
            DiscardRoom(rooms[i]);
        MemoryManager::Free(rooms);
    }

    int32_t gameId = 0;
    int32_t room = -1;
    int32_t roomRequest = ROOM_REQUEST_NONE;
    int32_t transitionKind = 0;
    int32_t score = 0;
    bool showScore = false;
    bool captionChanged = false;
    char* captionScore = nullptr;
    int32_t lives = 0;
    bool showLives = false;
    char* captionLives = nullptr;
    double health = 0.0;
    bool showHealth = false;
    char* captionHealth = nullptr;
    int32_t cursorSprite = -1;
    int32_t frameCount = 0;
    bool automaticDraw = true;

    GlobalsStaging globals;

    int32_t roomCount = 0;
    int32_t lastInstanceId = 0;
    int32_t lastTileId = 0;
    CRoom** rooms = nullptr;

    RoomEndRest roomEnd;
    RoomStartRest roomStart;
};

namespace
{
// The game goes on in the saved current room and then to the saved request: each must name what exists, a
// room of the game or a saved runtime room (an empty slot of no room would be entered as a room of nothing).
// The current room's own runtime room is there to be entered again only when it is kept: leaving it frees it.
bool RoomToEnter(const SavedGame* saved, int32_t request)
{
    const bool runtimeRoomStays = request >= 0 && request < saved->roomCount && saved->rooms[request] != nullptr &&
                                  (request != saved->room || saved->rooms[request]->m_Persistent);
    return request >= 0 && (Room_Exists(request) || runtimeRoomStays);
}

bool RoomsUsable(const SavedGame* saved)
{
    const int32_t request = saved->roomRequest;
    const bool requestUsable = request == ROOM_REQUEST_NONE || request == ROOM_REQUEST_END_GAME ||
                               request == ROOM_REQUEST_RESTART || request == ROOM_REQUEST_ABORT ||
                               RoomToEnter(saved, request);
    const bool roomUsable =
        saved->room >= 0 && saved->room < saved->roomCount && saved->rooms[saved->room] != nullptr;
    if (requestUsable && roomUsable) return true;
    RunnerConsole.Output("Load game failed: the current room %d or the room request %d names no room\n",
                         saved->room, request);
    return false;
}

// A snapshot is only written where it fits before the buffer's end, so none runs round a wrapping buffer. While
// one is read, such a buffer ends at its end: a stream that ran round it could read the same bytes again and
// again, each of its values and texts taking the whole buffer anew. The read starts where the buffer's own would
// (a position past the end taken round into it), and afterwards the buffer reads on at its start, as after any
// read that reaches its end.
class ReadToTheEnd
{
public:
    explicit ReadToTheEnd(IBuffer* buffer) : m_Buffer(buffer), m_Wraps(buffer->m_Type == BUFFER_WRAP)
    {
        if (!m_Wraps) return;
        m_Buffer->Seek(1, 0);
        m_Buffer->m_Type = BUFFER_FIXED;
    }
    ~ReadToTheEnd()
    {
        if (!m_Wraps) return;
        m_Buffer->m_Type = BUFFER_WRAP;
        m_Buffer->Seek(1, 0);
    }
    ReadToTheEnd(const ReadToTheEnd&) = delete;
    ReadToTheEnd& operator=(const ReadToTheEnd&) = delete;

private:
    IBuffer* m_Buffer;
    bool m_Wraps;
};

// A game saved while its room starts ends with what is left of the room start (Run_RoomStartRest): the marker,
// the steps to come, the count of placed instances and each one's id and whether its Create event is to come,
// then the event whose walk was under way (0 for none) with the count and the ids of the instances it had left.
// A stream without one (any other save, or one written before the block was) ends with the virtual keys; what a
// buffer holds after them is left unread unless it starts with the marker.
void WriteRoomStart(IBuffer* buffer)
{
    const RoomStartRest rest = Run_RoomStartRest();
    if (rest.Empty()) return;
    PutS32(buffer, SAVEGAME_ROOM_START_MARKER);
    PutS32(buffer, rest.steps);
    PutS32(buffer, double(rest.placed.size()));
    for (const PlacedCreation& entry : rest.placed)
    {
        PutS32(buffer, entry.id);
        PutS32(buffer, entry.create ? 1 : 0);
    }
    PutS32(buffer, rest.walkEvent);
    PutS32(buffer, double(rest.walk.size()));
    for (const int32_t id : rest.walk)
        PutS32(buffer, id);
}

bool ReadRoomStart(IBuffer* buffer, SavedGame* saved)
{
    const int32_t start = buffer->m_Position;
    CBufferReader in{buffer};
    if (in.Remaining() <= 0 || in.S32() != SAVEGAME_ROOM_START_MARKER || !in.ok)
    {
        buffer->Seek(0, start);
        return true;
    }
    const int32_t steps = in.S32();
    const int32_t count = in.S32();
    // Each instance takes two words.
    if (!in.ok || steps < 0 || steps > int32_t(ROOM_START_ALL_STEPS) || count < 0 ||
        int64_t(count) * 8 > in.Remaining())
        return false;
    saved->roomStart.steps = uint32_t(steps);
    saved->roomStart.placed.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t id = in.S32();
        const bool create = in.Flag();
        saved->roomStart.placed.push_back({id, create});
    }
    const int32_t walkEvent = in.S32();
    const int32_t walked = in.S32();
    if (!in.ok || (walkEvent != 0 && walkEvent != EVENT_OTHER_GAME_START && walkEvent != EVENT_OTHER_ROOM_START) ||
        walked < 0 || int64_t(walked) * 4 > in.Remaining())
        return false;
    saved->roomStart.walkEvent = walkEvent;
    saved->roomStart.walk.reserve(size_t(walked));
    for (int32_t i = 0; i < walked; ++i)
        saved->roomStart.walk.push_back(in.S32());
    return in.ok;
}

// The global variables kept by name (Globals_SaveNamed) follow the virtual keys behind their marker, when there
// are any: a game without them saves the stream it always did. A stream without the block (that, or one written
// before it was) leaves the map as it is, and the next word, the room start's marker, the game's own or nothing,
// is left to the reader after.
void WriteNamedGlobals(IBuffer* buffer)
{
    if (Globals_NamedCount() == 0) return;
    PutS32(buffer, SAVEGAME_NAMED_GLOBALS_MARKER);
    Globals_SaveNamed(buffer);
}

bool ReadNamedGlobals(IBuffer* buffer, SavedGame* saved)
{
    const int32_t start = buffer->m_Position;
    CBufferReader in{buffer};
    if (in.Remaining() <= 0 || in.S32() != SAVEGAME_NAMED_GLOBALS_MARKER || !in.ok)
    {
        buffer->Seek(0, start);
        return true;
    }
    return Globals_ReadNamed(buffer, &saved->globals);
}

// A game saved in a Room End event of a room change holds, before any room start block, the marker, the room the
// change goes to, and the count and the ids of the instances the walk had still to reach.
void WriteRoomEnd(IBuffer* buffer)
{
    const RoomEndRest rest = Run_RoomEndRest();
    if (rest.Empty()) return;
    PutS32(buffer, SAVEGAME_ROOM_END_MARKER);
    PutS32(buffer, rest.to);
    PutS32(buffer, double(rest.walk.size()));
    for (const int32_t id : rest.walk)
        PutS32(buffer, id);
}

bool ReadRoomEnd(IBuffer* buffer, SavedGame* saved)
{
    const int32_t start = buffer->m_Position;
    CBufferReader in{buffer};
    if (in.Remaining() <= 0 || in.S32() != SAVEGAME_ROOM_END_MARKER || !in.ok)
    {
        buffer->Seek(0, start);
        return true;
    }
    const int32_t to = in.S32();
    const int32_t count = in.S32();
    if (!in.ok || !RoomToEnter(saved, to) || count < 0 || int64_t(count) * 4 > in.Remaining())
    {
        RunnerConsole.Output("Load game failed: the room change the game was saved in is truncated or corrupt\n");
        return false;
    }
    saved->roomEnd.walk.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        saved->roomEnd.walk.push_back(in.S32());
    saved->roomEnd.to = to;
    return in.ok;
}

bool ReadStream(IBuffer* buffer, SavedGame* saved)
{
    return LoadGame_ReadRunState(buffer, saved) && Globals_Read(buffer, &saved->globals) &&
           LoadGame_ReadRooms(buffer, saved) && RoomsUsable(saved);
}

void ApplyRunState(SavedGame* saved)
{
    g_GameId = saved->gameId;
    g_RunRoomIndex = saved->room;
    RoomRequest = saved->roomRequest;
    g_TransitionKind = saved->transitionKind;
    g_Score = saved->score;
    g_ShowScore = saved->showScore ? 1 : 0;
    g_CaptionChanged = saved->captionChanged ? 1 : 0;
    ReplaceCaption(&g_pCaptionScore, saved->captionScore);
    g_Lives = saved->lives;
    g_ShowLives = saved->showLives ? 1 : 0;
    ReplaceCaption(&g_pCaptionLives, saved->captionLives);
    g_Health = saved->health;
    g_ShowHealth = saved->showHealth ? 1 : 0;
    ReplaceCaption(&g_pCaptionHealth, saved->captionHealth);
    g_CursorSprite = saved->cursorSprite;
    g_FrameCount = saved->frameCount;
    g_AutomaticDraw = saved->automaticDraw ? 1 : 0;
}

void ApplyRooms(SavedGame* saved)
{
    // No queued change may point at an instance that is about to go.
    g_ObjectChangeQueue.Clear();
    g_DepthChangeQueue.Clear();
    g_ActivationQueue.Clear();

    // The layers of the room being replaced go with it; the loaded room builds its own below.
    Layer_ClearRoom();
    // Emptying the object lists first spares every destructor a walk through them.
    Object_ResetInstanceLists();
    if (Run_Room != nullptr)
    {
        Run_Room->DeleteAllActive();
        Run_Room->DeleteAllInactive();
    }
    // Every room's instances go before the id map is emptied, so that the map destroys only instances
    // that no room holds.
    for (int32_t i = 0; i < Run_RuntimeRoomCount; ++i)
    {
        DiscardRoom(Run_RuntimeRooms[i]);
        Run_RuntimeRooms[i] = nullptr;
    }
    g_InstanceIdMap.Clear(HASH_DELETE_VALUE);
    Run_SetCurrentRoom(nullptr);

    RuntimeRooms_SetLength(saved->roomCount);
    for (int32_t i = 0; i < saved->roomCount; ++i)
    {
        Run_RuntimeRooms[i] = saved->rooms[i];
        saved->rooms[i] = nullptr;
        if (Run_RuntimeRooms[i] != nullptr) SettleActivation(Run_RuntimeRooms[i]);
    }
    // The counters come from the stream: raised past every id it brought back, so that nothing made after the
    // load shares an id with what was loaded.
    int32_t lastInstanceId = saved->lastInstanceId;
    int32_t lastTileId = saved->lastTileId;
    for (int32_t i = 0; i < saved->roomCount; ++i)
    {
        const CRoom* loaded = Run_RuntimeRooms[i];
        if (loaded == nullptr) continue;
        for (const InstanceList* list : {&loaded->m_Active, &loaded->m_Deactive})
            for (const CInstance* instance = list->m_pFirst; instance != nullptr; instance = instance->m_pNext)
                lastInstanceId = std::max(lastInstanceId, instance->m_ID);
        for (int32_t t = 0; t < loaded->m_TileCount; ++t)
            lastTileId = std::max(lastTileId, loaded->m_pTiles[t].id);
    }
    // The room assets outlive the load with the instances and tiles room_instance_add and room_tile_add gave them
    // after the save, each with an id a counter had handed out: entering the room places them under those ids.
    for (int32_t r = 0; r < Room_Count(); ++r)
        if (const CRoom* asset = Room_Data(r))
        {
            for (int32_t d = 0; d < asset->m_InstanceDefinitions.count; ++d)
                lastInstanceId = std::max(lastInstanceId, asset->InstanceDefinition(d).id);
            for (int32_t d = 0; d < asset->m_TileDefinitions.count; ++d)
                lastTileId = std::max(lastTileId, asset->TileDefinition(d).id);
        }
    Room_SetLastInstanceId(lastInstanceId);
    Room_SetLastTileId(lastTileId);

    CRoom* room = saved->room >= 0 && saved->room < saved->roomCount ? Run_RuntimeRooms[saved->room] : nullptr;
    Run_SetCurrentRoom(room);
    if (room != nullptr)
    {
        for (CInstance* instance = room->m_Active.m_pFirst; instance != nullptr; instance = instance->m_pNext)
            if (!instance->m_Deactivated && instance->m_pObject != nullptr) instance->m_pObject->AddInstance(instance);
        // Every instance is filed, as when the room was entered: the map was emptied above.
        for (InstanceList* list : {&room->m_Active, &room->m_Deactive})
            for (CInstance* instance = list->m_pFirst; instance != nullptr; instance = instance->m_pNext)
                g_InstanceIdMap.Insert(instance->m_ID, instance);
        Layer_BuildRoom(room);
        View_ComputeWindowSize();
    }
    // The loaded room is entered as a room is: the effects of the room left go with it.
    Effect_Clear();
}

void DropFileBuffer()
{
    if (s_FileBuffer == BUFFER_NO_HANDLE) return;
    if (Buffer_GetFromHandle(s_FileBuffer) != nullptr) Buffer_Delete(Buffer_HandleIndex(s_FileBuffer));
    if (s_QueuedBuffer == s_FileBuffer) s_QueuedBuffer = BUFFER_NO_HANDLE;
    s_FileBuffer = BUFFER_NO_HANDLE;
}
} // namespace

void SaveGame_WriteRunState(IBuffer* buffer)
{
    PutS32(buffer, SAVEGAME_FORMAT);
    PutS32(buffer, g_GameId);
    PutS32(buffer, g_RunRoomIndex);
    PutS32(buffer, RoomRequest);
    PutS32(buffer, g_TransitionKind);
    PutS32(buffer, g_Score);
    PutS32(buffer, g_ShowScore);
    PutS32(buffer, g_CaptionChanged);
    PutText(buffer, g_pCaptionScore);
    PutS32(buffer, g_Lives);
    PutS32(buffer, g_ShowLives);
    PutText(buffer, g_pCaptionLives);
    PutF64(buffer, g_Health);
    PutS32(buffer, g_ShowHealth);
    PutText(buffer, g_pCaptionHealth);
    PutS32(buffer, g_CursorSprite);
    PutS32(buffer, g_FrameCount);
    PutS32(buffer, g_AutomaticDraw);
}

void SaveGame_WriteRooms(IBuffer* buffer)
{
    PutS32(buffer, Run_RuntimeRoomCount);
    PutS32(buffer, g_InstanceLastId);
    PutS32(buffer, Room_LastTileId());
    for (int32_t i = 0; i < Run_RuntimeRoomCount; ++i)
    {
        CRoom* room = Run_RuntimeRooms[i];
        PutS32(buffer, room != nullptr ? 1 : 0);
        if (room != nullptr) room->Serialise(buffer);
    }
}

bool LoadGame_ReadRunState(IBuffer* buffer, SavedGame* saved)
{
    CBufferReader in{buffer};
    if (in.S32() != SAVEGAME_FORMAT || !in.ok) return false;
    saved->gameId = in.S32();
    saved->room = in.S32();
    saved->roomRequest = in.S32();
    saved->transitionKind = in.S32();
    saved->score = in.S32();
    saved->showScore = in.Flag();
    saved->captionChanged = in.Flag();
    saved->captionScore = in.Text();
    saved->lives = in.S32();
    saved->showLives = in.Flag();
    saved->captionLives = in.Text();
    saved->health = in.F64();
    saved->showHealth = in.Flag();
    saved->captionHealth = in.Text();
    saved->cursorSprite = in.S32();
    saved->frameCount = in.S32();
    saved->automaticDraw = in.Flag();
    return in.ok;
}

bool LoadGame_ReadRooms(IBuffer* buffer, SavedGame* saved)
{
    CBufferReader in{buffer};
    int32_t count = in.S32();
    saved->lastInstanceId = in.S32();
    saved->lastTileId = in.S32();
    // Every slot takes at least its flag word, so a count beyond the remaining words cannot be right.
    if (!in.ok || count < 0 || int64_t(count) * 4 > in.Remaining())
    {
        RunnerConsole.Output("Load game failed: the room count is truncated or corrupt\n");
        return false;
    }
    if (count > 0)
        saved->rooms =
            static_cast<CRoom**>(MemoryManager::Alloc(sizeof(CRoom*) * size_t(count), kSource, __LINE__, true));
    saved->roomCount = count;
    for (int32_t i = 0; i < count; ++i)
    {
        bool filled = in.Flag();
        if (!in.ok) return false;
        if (!filled) continue;
        saved->rooms[i] = new CRoom();
        if (!saved->rooms[i]->Deserialise(buffer, false))
        {
            RunnerConsole.Output("Load game failed: room %d is truncated or corrupt\n", i);
            return false;
        }
        TakeWhatTheSavedFormLeavesOut(saved->rooms[i], Room_Data(i));
    }
    return true;
}

bool LoadGame_Check(IBuffer* buffer)
{
    SavedGame saved;
    const ReadToTheEnd reading(buffer);
    return ReadStream(buffer, &saved) && IO_CheckVirtualKeys(buffer) && ReadNamedGlobals(buffer, &saved) &&
           ReadRoomEnd(buffer, &saved) && ReadRoomStart(buffer, &saved);
}

void SaveGame_WriteSnapshot(IBuffer* buffer)
{
    SaveGame_WriteRunState(buffer);
    Globals_Save(buffer);
    SaveGame_WriteRooms(buffer);
    IO_SaveVirtualKeys(buffer);
    WriteNamedGlobals(buffer);
    WriteRoomEnd(buffer);
    WriteRoomStart(buffer);
}

// The bytes the snapshot takes in the buffer from its position: written once into a growing buffer of the same
// alignment from the same position on the same alignment grid (which a wrapping buffer moves each time round), so
// that the padding between items is the same.
int64_t SnapshotSize(const IBuffer* buffer)
{
    Buffer_Standard trial(std::max(buffer->m_Position, 0) + 1, BUFFER_GROW, buffer->m_Alignment);
    trial.Seek(0, std::max(buffer->m_Position, 0));
    trial.m_WrapOffset = buffer->m_WrapOffset;
    SaveGame_WriteSnapshot(&trial);
    return int64_t(trial.m_Position) - std::max(buffer->m_Position, 0);
}

bool SaveGame_ToBuffer(int32_t bufferIndex)
{
    IBuffer* buffer = Buffer_GetFromIndex(bufferIndex);
    if (buffer == nullptr || !RoomsCanBeSaved()) return false;
    // A byte-stream buffer refuses every item but a byte: the save would write nothing and answer that it saved.
    if (buffer->m_Type == BUFFER_FAST)
    {
        RunnerConsole.Output("WARNING: Game save failed, buffer %d holds only bytes\n", bufferIndex);
        return false;
    }
    // A buffer that cannot grow would hold a cut stream, or one wrapped over its own start: neither loads, and the
    // bytes it held are lost. It is left as it was.
    if (buffer->m_Type != BUFFER_GROW)
    {
        const int64_t size = SnapshotSize(buffer);
        if (buffer->m_Position < 0 || buffer->m_Position + size > buffer->m_Size)
        {
            RunnerConsole.Output("WARNING: Game save failed, buffer %d has no room for the %lld bytes of the game\n",
                                 bufferIndex, static_cast<long long>(size));
            return false;
        }
    }
    SaveGame_WriteSnapshot(buffer);
    return true;
}

void SaveGame_ToFile(const char* name, int32_t largest)
{
    if (name == nullptr || !RoomsCanBeSaved()) return;
    SaveStream buffer(largest);
    SaveGame_WriteSnapshot(&buffer);
    char path[kPathSize];
    LoadSave_SaveFileName(path, kPathSize, name);
    // The stream was written from the start, so its end is the position, not the buffer's size. A stream with
    // an item left out would load as another game, or not at all: the file already there is kept instead.
    if (buffer.m_Refused || !LoadSave_WriteFile(path, buffer.m_pData, buffer.m_Position))
        RunnerConsole.Output("WARNING: Game save failed, %s could not be written\n", path);
}

void LoadGame_FromFile(const char* name)
{
    if (name == nullptr)
    {
        RunnerConsole.Output("WARNING: Game load failed, null filename passed\n");
        return;
    }
    char path[kPathSize] = "";
    void* data = nullptr;
    int32_t size = 0;
    if (LoadSave_SaveFileExists(name))
    {
        LoadSave_SaveFileName(path, kPathSize, name);
        data = LoadSave_ReadSaveFile(name, &size);
    }
    else if (LoadSave_BundleFileExists(name))
    {
        LoadSave_BundleFileName(path, kPathSize, name);
        data = LoadSave_ReadBundleFile(name, &size);
    }
    if (data == nullptr)
    {
        RunnerConsole.Output("WARNING: Game load failed, %s not found\n", path);
        return;
    }
    // The buffer takes the block read as its own: a file of any size read whole is loaded without a copy and
    // without room for an alignment beside it.
    const int32_t index = Buffer_Store(new Buffer_Standard(data, size, BUFFER_GROW, 1, true));
    if (!LoadGame_QueueBuffer(index))
    {
        // The load already queued stays; this one's buffer would otherwise be lost.
        Buffer_Delete(index);
        return;
    }
    s_FileBuffer = s_QueuedBuffer;
}

bool LoadGame_QueueBuffer(int32_t bufferIndex)
{
    if (s_FileBuffer != BUFFER_NO_HANDLE)
    {
        RunnerConsole.Output("WARNING: Load game being ignored due to load game already queued\n");
        return false;
    }
    if (Buffer_GetFromIndex(bufferIndex) == nullptr)
    {
        RunnerConsole.Output("WARNING: No buffer available for %d\n", bufferIndex);
        return false;
    }
    s_QueuedBuffer = Buffer_Handle(bufferIndex);
    return true;
}

bool LoadGame_Apply()
{
    if (s_QueuedBuffer == BUFFER_NO_HANDLE) return false;
    // Game code may have deleted the buffer since it was queued, and made another in its slot.
    const int32_t index = Buffer_HandleIndex(s_QueuedBuffer);
    IBuffer* buffer = Buffer_GetFromHandle(s_QueuedBuffer);
    s_QueuedBuffer = BUFFER_NO_HANDLE;
    if (buffer == nullptr)
    {
        RunnerConsole.Output("WARNING: No buffer available for %d\n", index);
        DropFileBuffer();
        return false;
    }

    SavedGame saved;
    bool ok = false;
    {
        const ReadToTheEnd reading(buffer);
        ok = ReadStream(buffer, &saved);
        // The keys are read where they stand and taken only once the blocks after them have been read too.
        // The place is taken back with its alignment grid's phase, which a seek would reset.
        const int32_t keysAt = buffer->m_Position;
        const int32_t keysPhase = buffer->m_WrapOffset;
        ok = ok && IO_CheckVirtualKeys(buffer) && ReadNamedGlobals(buffer, &saved) && ReadRoomEnd(buffer, &saved) &&
             ReadRoomStart(buffer, &saved);
        if (ok)
        {
            const int32_t end = buffer->m_Position;
            const int32_t endPhase = buffer->m_WrapOffset;
            buffer->m_Position = keysAt;
            buffer->m_WrapOffset = keysPhase;
            ok = IO_LoadVirtualKeys(buffer);
            buffer->m_Position = end;
            buffer->m_WrapOffset = endPhase;
        }
    }
    DropFileBuffer();
    if (!ok)
    {
        RunnerConsole.Output("Save game format has changed\n");
        return false;
    }
    ApplyRunState(&saved);
    Globals_Apply(&saved.globals);
    ApplyRooms(&saved);
    // The room change the game was saved in goes on, as it went on after the save.
    Run_ResumeRoomStart(saved.roomStart);
    Run_ResumeRoomEnd(saved.roomEnd);
    return true;
}

void LoadGame_ClearQueue()
{
    DropFileBuffer();
    s_QueuedBuffer = BUFFER_NO_HANDLE;
}

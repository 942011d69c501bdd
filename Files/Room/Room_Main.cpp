// The room tables: room assets by index, their names, the room order, and the tile id counter.
#include "Files/Room/Room_Main.h"

#include "Files/Base/Container.h"
#include "Files/Base/Gen8.h"
#include "Files/Base/RunConfig.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/InstanceQueue.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room_Class.h"
#include "Platform/MemoryManager.h"
#include "Platform/cARRAY.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

extern int32_t g_InstanceLastId;

namespace
{
constexpr const char* FILE_NAME = "Files/Room/Room_Main";

cARRAY_CLASS<CRoom> s_Rooms;
cARRAY_MEMORY<char> s_Names;
cARRAY_STRUCTURE<int32_t> s_RoomOrder;
constexpr int32_t kFirstTileCounter = 10000000;
int32_t s_LastTileId = kFirstTileCounter;
// Set once the counter has started again: its ids may then meet those of tiles made before.
bool s_TileIdsRestarted = false;

bool TileIdInUse(int32_t id)
{
    if (Run_Room == nullptr) return false;
    for (int32_t i = 0; i < Run_Room->m_TileCount; ++i)
        if (Run_Room->m_pTiles[i].id == id) return true;
    return false;
}

char* CopyName(const char* name)
{
    const size_t n = std::strlen(name) + 1;
    char* copy = static_cast<char*>(MemoryManager::Alloc(n, FILE_NAME, __LINE__, false));
    std::memcpy(copy, name, n);
    return copy;
}

// Rooms replaced by an assignment. The instances that an earlier assignment placed in them are reachable by the
// game (id map, object lists), and the code that assigns may be running on one of them or walking them in a
// with-statement: they leave the id map and are marked at once, and are deleted at the next sweep of marked
// instances, when no code runs.
std::vector<CRoom*> s_Retired;

void Retire(CRoom* room)
{
    if (room == nullptr) return;
    bool holds = false;
    for (InstanceList* list : {&room->m_Active, &room->m_Deactive})
        for (CInstance* instance = list->m_pFirst; instance != nullptr; instance = instance->m_pNext)
        {
            g_InstanceIdMap.RemoveInstance(instance->m_ID, instance);
            instance->m_Marked = 1;
            holds = true;
        }
    if (!holds)
    {
        delete room;
        return;
    }
    s_Retired.push_back(room);
    g_InstanceMarkPending = true;
}

void ResizeRooms(int32_t count)
{
    if (count < s_Rooms.m_Count)
        for (int32_t i = count; i < s_Rooms.m_Count; ++i)
        {
            delete s_Rooms[i];
            s_Rooms[i] = nullptr;
        }
    if (count <= 0)
        s_Rooms.SetLength(0);
    else
        s_Rooms.SetLength(count);
}

void ResizeNames(int32_t count)
{
    if (count <= 0)
    {
        s_Names.SetLength(0);
        return;
    }
    for (int32_t i = count; i < s_Names.m_Count; ++i)
    {
        MemoryManager::Free(s_Names[i]);
        s_Names[i] = nullptr;
    }
    s_Names.SetLength(count);
}

// The header's counters raised past every id the rooms place, so that an instance or tile made before its room
// is entered never takes an id the room places again.
void RaiseCountersPastPlacedIds()
{
    for (int32_t r = 0; r < s_Rooms.m_Count; ++r)
        if (const CRoom* room = s_Rooms[r])
        {
            for (int32_t d = 0; d < room->m_InstanceDefinitions.count; ++d)
                g_InstanceLastId = std::max(g_InstanceLastId, room->InstanceDefinition(d).id);
            for (int32_t d = 0; d < room->m_TileDefinitions.count; ++d)
                s_LastTileId = std::max(s_LastTileId, room->TileDefinition(d).id);
        }
}

int32_t AppendRoom(CRoom* room)
{
    const int32_t index = s_Names.m_Count;
    char name[128];
    std::snprintf(name, sizeof name, "__newroom%d", index);
    s_Names.Insert(index, CopyName(name));
    ResizeRooms(index + 1);
    s_Rooms[index] = room;
    return index;
}
} // namespace

void Room_Init()
{
    Room_ForgetContainerWords();
    ResizeRooms(0);
    ResizeNames(0);
    s_RoomOrder.SetLength(0);
}

bool Room_Load(uint8_t* data, uint32_t size, uint8_t* container)
{
    const int32_t count = Container_ListCount(data, size);
    if (count < 0)
    {
        Container_Error("ROOM list of %u bytes does not hold its count", size);
        return false;
    }
    ResizeRooms(0);
    ResizeNames(0);
    ResizeRooms(count);
    ResizeNames(count);
    ContainerAllowance allowance(g_Container.size);
    bool sound = true;
    for (int32_t i = 0; i < count; ++i)
    {
        const uint32_t offset = Container_ReadU32(data + 4 + 4 * size_t(i));
        if (offset == 0) continue;
        uint8_t* record = Container_At(offset, 88);
        const char* name = record == nullptr ? nullptr : Container_Text(Container_ReadU32(record));
        if (record == nullptr || name == nullptr)
        {
            Container_Error("room %d at offset %u lies outside the container", i, offset);
            sound = false;
            continue;
        }
        if (!allowance.Charge(std::strlen(name) + 1, "the room names"))
        {
            sound = false;
            break;
        }
        CRoom* room = new CRoom();
        if (!room->LoadFromRecord(record, container, &allowance))
        {
            delete room;
            sound = false;
            // Once the allowance is spent every room after fails the same way.
            if (allowance.Spent()) break;
            continue;
        }
        s_Rooms[i] = room;
        s_Names[i] = CopyName(name);
    }
    RaiseCountersPastPlacedIds();
    return sound;
}

void RoomOrder_Load(const uint8_t* header)
{
    // The loader has checked that the order fits in the header chunk.
    const uint32_t at = Gen8_RoomOrderOffset(header[1]);
    const int32_t count = Container_ReadI32(header + at);
    s_RoomOrder.SetLength(count);
    for (int32_t i = 0; i < count; ++i)
        s_RoomOrder[i] = Container_ReadI32(header + at + 4 + 4 * size_t(i));
}

void Room_SetLastInstanceId(int32_t id)
{
    g_InstanceLastId = id;
}

void Room_SetLastTileId(int32_t id)
{
    s_LastTileId = id;
    s_TileIdsRestarted = false;
}

int32_t Room_NewTileId()
{
    int64_t next = int64_t(s_LastTileId) + 1;
    for (;;)
    {
        if (next < 0 || next > INT32_MAX)
        {
            next = kFirstTileCounter + 1;
            s_TileIdsRestarted = true;
        }
        // Ids stay ahead of every tile until the counter starts again: only then are the room's tiles searched.
        if (!s_TileIdsRestarted || !TileIdInUse(int32_t(next))) break;
        ++next;
    }
    s_LastTileId = int32_t(next);
    return s_LastTileId;
}

int32_t Room_LastTileId()
{
    return s_LastTileId;
}

bool Room_Prepare()
{
    return true;
}

int32_t Room_Count()
{
    return s_Rooms.m_Count;
}

bool Room_Exists(int32_t index)
{
    return Room_Data(index) != nullptr;
}

CRoom* Room_Data(int32_t index)
{
    if (index < 0 || index >= s_Rooms.m_Count) return nullptr;
    return s_Rooms[index];
}

const char* Room_GetName(int32_t index)
{
    if (!Room_Exists(index) || index >= s_Names.m_Count || s_Names[index] == nullptr) return "<undefined>";
    return s_Names[index];
}

int32_t Room_Find(const char* name)
{
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < s_Rooms.m_Count && i < s_Names.m_Count; ++i)
        if (s_Rooms[i] != nullptr && s_Names[i] != nullptr && std::strcmp(s_Names[i], name) == 0) return i;
    return -1;
}

int32_t Room_First()
{
    return s_RoomOrder.m_Count > 0 ? s_RoomOrder[0] : -1;
}

int32_t Room_Last()
{
    return s_RoomOrder.m_Count > 0 ? s_RoomOrder[s_RoomOrder.m_Count - 1] : -1;
}

// A room outside the order has no neighbours: -1, not the last entry the walk looked at.
int32_t Room_Previous(int32_t room)
{
    for (int32_t i = 1; i < s_RoomOrder.m_Count; ++i)
        if (s_RoomOrder[i] == room) return s_RoomOrder[i - 1];
    return -1;
}

int32_t Room_Next(int32_t room)
{
    for (int32_t i = s_RoomOrder.m_Count - 2; i >= 0; --i)
        if (s_RoomOrder[i] == room) return s_RoomOrder[i + 1];
    return -1;
}

int32_t Room_Add()
{
    CRoom* room = new CRoom();
    room->InitEmptyDefinition();
    return AppendRoom(room);
}

int32_t Room_Duplicate(int32_t index)
{
    CRoom* source = Room_Data(index);
    if (source == nullptr) return -1;
    CRoom* room = new CRoom();
    room->InitEmptyDefinition();
    const int32_t added = AppendRoom(room);
    room->CopyFrom(Room_Data(index), false);
    return added;
}

bool Room_Assign(int32_t index, int32_t source)
{
    if (!Room_Exists(index) || !Room_Exists(source)) return false;
    CRoom* room = new CRoom();
    // Definitions that the source owns change and go with it (its next addition frees them, and assigning a
    // room to itself deletes them at once): the assigned room keeps a copy of its own.
    if (s_Rooms[source]->m_OwnsDefinitions) room->InitEmptyDefinition();
    // The assigned room holds the source's definitions, not live instances made from them: entering it places
    // one instance of each, where instances placed here as well were copied in beside them and the room played
    // held two of every id.
    room->CopyFrom(s_Rooms[source], false);
    Retire(s_Rooms[index]);
    s_Rooms[index] = room;
    return true;
}

void Room_DeleteRetired()
{
    // A room retired while this runs waits for the next call.
    std::vector<CRoom*> rooms;
    rooms.swap(s_Retired);
    for (CRoom* room : rooms)
    {
        // An event may have queued a change of one of its instances before the room was replaced; the sweep
        // that deletes it comes before the queues are applied.
        for (const InstanceList* list : {&room->m_Active, &room->m_Deactive})
            for (CInstance* instance = list->m_pFirst; instance != nullptr; instance = instance->m_pNext)
                Run_ForgetQueued(instance);
        delete room;
    }
}

void Room_Shutdown()
{
    Room_DeleteRetired();
    Run_Room = nullptr;
    ResizeRooms(0);
    s_RoomOrder.SetLength(0);
    ResizeNames(0);
    Room_GiveBackContainerWords();
}

int32_t RoomOrder_Count()
{
    return s_RoomOrder.m_Count;
}

int32_t RoomOrder_Get(int32_t position)
{
    return position >= 0 && position < s_RoomOrder.m_Count ? s_RoomOrder[position] : -1;
}

// Leaving and entering rooms, persistent instances carried across, and persistent rooms kept in their
// runtime slot with all their instances.
#include "Files/Run/Run_RoomChange.h"

#include "Files/Base/Gen8.h"
#include "Files/Base/Profiler.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/IO/IO_Main.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Main.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Particle/Effect_Main.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_ScreenDraw.h"
#include "Files/Runtime/FileSupport.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

CRoom** Run_RuntimeRooms = nullptr;
int32_t Run_RuntimeRoomCount = 0;
CInstance** Run_CarryList = nullptr;
int32_t Run_CarryCount = 0;

namespace
{
int32_t s_CarryCapacity = 0;

// Creation code, like an event's code, starts with the drag-and-drop actions' relative flag clear and leaves it
// as it found it: a flag that one instance's code set makes no action of the next one's code relative.
struct RelativeFlagCleared
{
    bool saved = g_ArgumentRelative;
    RelativeFlagCleared() { g_ArgumentRelative = false; }
    ~RelativeFlagCleared() { g_ArgumentRelative = saved; }
    RelativeFlagCleared(const RelativeFlagCleared&) = delete;
    RelativeFlagCleared& operator=(const RelativeFlagCleared&) = delete;
};

// A walk's record made fresh for the time of one walk, and the one before it put back however the walk ends (a
// room start or a Room End can begin inside another's events).
template <typename Record> struct FreshForTheWalk
{
    Record& place;
    Record saved;
    explicit FreshForTheWalk(Record& record) : place(record), saved(record) { place = Record{}; }
    ~FreshForTheWalk() { place = saved; }
    FreshForTheWalk(const FreshForTheWalk&) = delete;
    FreshForTheWalk& operator=(const FreshForTheWalk&) = delete;
};

void CarryList_Append(CInstance* instance)
{
    if (Run_CarryCount == s_CarryCapacity) CarryList_SetLength(s_CarryCapacity == 0 ? 10 : s_CarryCapacity * 2);
    Run_CarryList[Run_CarryCount++] = instance;
}

// Whether a fatal error was reported since the error state read `aborting`. The error asks for the stop, or, in a
// game that a game change started with an exit file, for the game's end, which a request of the game's own
// could also make: the error state tells them apart.
bool StoppedByError(bool aborting)
{
    return RoomRequest == ROOM_REQUEST_ABORT || (!aborting && g_ErrorAborting);
}

// The events of a room's end (Room End, Game End) go to every instance unrestricted, whatever request is
// pending: a request that one instance's event makes neither holds back the event of the instances after it nor
// outlives the walk. A fatal error in them stops the game there, whatever was pending before: no instance gets
// the event after it, and the request the error made stays. False when an error stopped the walk.
// The Room End walk of a room change under way, for a game saved in one of its events: the room left, the room
// it goes to, the instance the walk goes to next and the stamp it took (or, for a walk a load goes on with, the ids
// it goes to and how many it has reached).
struct RoomEndUnderWay
{
    CRoom* room = nullptr;
    int32_t to = ROOM_REQUEST_NONE;
    bool walking = false;
    CInstance* next = nullptr;
    uint64_t stamp = 0;
    const std::vector<int32_t>* ids = nullptr;
    size_t position = 0;
};
RoomEndUnderWay s_End;

// walk, when given, follows the walk: for a room change's Room End, which a game saved in it goes on with. ids,
// when given, are the instances the walk goes to instead, those a loaded game's Room End had still to reach.
bool PerformUnrestricted(int32_t kind, int32_t number, RoomEndUnderWay* walk = nullptr,
                         const std::vector<int32_t>* ids = nullptr)
{
    const int32_t saved = RoomRequest;
    const bool aborting = g_ErrorAborting;
    bool stopped = false;
    if (Run_Room != nullptr)
    {
        RoomRequest = ROOM_REQUEST_NONE;
        const auto perform = [&](CInstance* instance)
        {
            PerformInstanceEvent(instance, instance, kind, number);
            stopped = StoppedByError(aborting);
            if (!stopped) RoomRequest = ROOM_REQUEST_NONE;
        };
        if (walk != nullptr) walk->walking = true;
        if (ids != nullptr)
        {
            if (walk != nullptr) walk->ids = ids;
            for (size_t i = 0; i < ids->size() && !stopped; ++i)
            {
                if (walk != nullptr) walk->position = i + 1;
                CInstance* instance = g_InstanceIdMap.FindInList((*ids)[i], &Run_Room->m_Active);
                if (instance != nullptr && instance->IsActive()) perform(instance);
            }
        }
        else
        {
            // As PerformEventAll: to the instances there when the walk began.
            const uint64_t stamp = Event_TakeStageStamp();
            if (walk != nullptr) walk->stamp = stamp;
            CInstance* next = nullptr;
            for (CInstance* instance = Run_Room->m_Active.m_pFirst; instance != nullptr && !stopped; instance = next)
            {
                next = instance->m_pNext;
                if (walk != nullptr) walk->next = next;
                if (!instance->IsActive() || instance->m_CreationStamp > stamp) continue;
                perform(instance);
            }
        }
        if (walk != nullptr) *walk = RoomEndUnderWay{};
    }
    Run_DeleteMarkedInstances(Run_Room);
    if (!stopped) RoomRequest = saved;
    return !stopped;
}

// The room's instance of the id that is to take a carried state: one the room held before the carrying began,
// each taking one state. Two carried instances may share an id (those of a room assigned at run time), and the
// second must not be poured into the instance the first has just become.
CInstance* FindReceiver(int32_t id, const std::vector<const CInstance*>& received)
{
    const auto taken = [&received](const CInstance* instance)
    { return std::find(received.begin(), received.end(), instance) != received.end(); };
    CInstance* found = g_InstanceIdMap.FindInList(id, &Run_Room->m_Active);
    if (found == nullptr || !taken(found)) return found;
    for (CInstance* instance = Run_Room->m_Active.m_pFirst; instance != nullptr; instance = instance->m_pNext)
        if (instance->m_ID == id && !taken(instance)) return instance;
    return nullptr;
}

// A kept room may still hold an earlier self of a carried instance, left there deactivated (its first room made
// it again since): the carried one is the instance of that id now, and the old one goes without events, so that
// the room never holds two instances of one id.
void DropLeftSelf(int32_t id)
{
    for (InstanceList* list : {&Run_Room->m_Deactive, &Run_Room->m_Active})
        for (CInstance* instance = list->m_pFirst; instance != nullptr;)
        {
            CInstance* next = instance->m_pNext;
            if (instance->m_ID == id && instance->m_Deactivated) Run_DeleteInstance(Run_Room, instance);
            instance = next;
        }
}

// Hands the carried copies to the room: to its placed instance of the same id, or to a new instance.
void ReceiveCarried()
{
    std::vector<const CInstance*> received;
    for (int32_t i = 0; i < Run_CarryCount; ++i)
    {
        CInstance* carried = Run_CarryList[i];
        DropLeftSelf(carried->m_ID);
        CInstance* receiver = FindReceiver(carried->m_ID, received);
        if (receiver != nullptr && !receiver->m_Deactivated)
        {
            receiver->CopyFrom(carried, true);
            receiver->TakeOverScriptReferences(carried);
            // The list is kept in depth order: a carried depth of its own moves the instance to its place, one
            // equal to the placed depth leaves it among the instances placed with it.
            if (!(receiver->m_Depth == receiver->m_ListDepth))
            {
                Run_Room->m_Active.Remove(receiver);
                Run_Room->m_Active.InsertByDepth(receiver);
            }
            receiver->RecreatePhysicsBody(Run_Room);
        }
        else
        {
            receiver = new CInstance(carried->m_X, carried->m_Y, carried->m_ID, carried->m_ObjectIndex, false);
            receiver->CopyFrom(carried, true);
            receiver->TakeOverScriptReferences(carried);
            receiver->m_LayerID = carried->m_LayerID;
            receiver->RecreatePhysicsBody(Run_Room);
            Run_Room->m_Active.InsertByDepth(receiver);
            g_InstanceIdMap.Insert(receiver->m_ID, receiver);
            Layer_AddInstanceToItsLayer(receiver);
        }
        receiver->m_CarriedIn = 1;
        received.push_back(receiver);
        delete carried;
        Run_CarryList[i] = nullptr;
    }
    Run_CarryCount = 0;
    CarryList_SetLength(0);
}

// The room start under way, for a game saved in one of its events: the placed instances it walks, the one it is
// at, and the steps after the one it is in.
struct RoomStartUnderWay
{
    CRoom* room = nullptr;
    const std::vector<PlacedCreation>* placed = nullptr;
    size_t position = 0;
    // How far the instance at the position is: a game saved in its Create event goes on with its creation code,
    // one saved in its creation code with the next instance.
    enum : uint8_t
    {
        BEFORE,
        IN_CREATE,
        IN_CODE
    } stage = BEFORE;
    // The walk of Game Start or Room Start under way: the instance it goes to next, and the stamp it took (or,
    // for a walk a load goes on with, the ids it goes to and how many it has reached).
    int32_t walkEvent = 0;
    CInstance* walkNext = nullptr;
    uint64_t walkStamp = 0;
    const std::vector<int32_t>* walkIds = nullptr;
    size_t walkPosition = 0;
    uint32_t stepsToCome = 0;
};
RoomStartUnderWay s_Start;

CInstance* PlacedInstance(int32_t id)
{
    CInstance* instance = g_InstanceIdMap.FindInList(id, &Run_Room->m_Active);
    return instance != nullptr ? instance : g_InstanceIdMap.FindInList(id, &Run_Room->m_Deactive);
}

// Create event and creation code of the placed instances, in creation order.
void CreatePlacedInstances(const std::vector<PlacedCreation>& placed)
{
    for (size_t i = 0; i < placed.size(); ++i)
    {
        s_Start.position = i;
        s_Start.stage = RoomStartUnderWay::BEFORE;
        CInstance* instance = PlacedInstance(placed[i].id);
        if (instance == nullptr) continue;
        if (instance->m_CarriedIn)
        {
            instance->m_CarriedIn = 0;
            continue;
        }
        if (instance->m_Marked) continue;
        s_Start.stage = RoomStartUnderWay::IN_CREATE;
        if (placed[i].create) PerformObjectEvent(instance, instance, instance->m_ObjectIndex, EVENT_CREATE, 0);
        if (instance->m_pCreationCode != nullptr)
        {
            s_Start.stage = RoomStartUnderWay::IN_CODE;
            const RelativeFlagCleared relative;
            RValue result{};
            Code_ExecuteChecked(instance, instance, instance->m_pCreationCode, &result, 0);
            RValueRelease(&result);
        }
        instance->m_Created = 1;
    }
    s_Start.position = placed.size();
}

// The event to every instance there when the walk began, as PerformEventAll does, or, for a walk a load goes
// on with, to the instances of the ids it had still to reach.
void WalkRoomStartEvent(int32_t number, const std::vector<int32_t>* ids)
{
    if (RoomRequest != ROOM_REQUEST_NONE || Run_Room == nullptr) return;
    s_Start.walkEvent = number;
    s_Start.walkIds = ids;
    if (ids != nullptr)
    {
        for (size_t i = 0; i < ids->size(); ++i)
        {
            s_Start.walkPosition = i + 1;
            CInstance* instance = g_InstanceIdMap.FindInList((*ids)[i], &Run_Room->m_Active);
            if (instance != nullptr && instance->IsActive())
                PerformInstanceEvent(instance, instance, EVENT_OTHER, number);
        }
    }
    else
    {
        s_Start.walkStamp = Event_TakeStageStamp();
        for (CInstance* instance = Run_Room->m_Active.m_pFirst; instance != nullptr; instance = s_Start.walkNext)
        {
            s_Start.walkNext = instance->m_pNext;
            if (!instance->IsActive() || instance->m_CreationStamp > s_Start.walkStamp) continue;
            PerformInstanceEvent(instance, instance, EVENT_OTHER, number);
        }
    }
    s_Start.walkEvent = 0;
    s_Start.walkIds = nullptr;
    s_Start.walkNext = nullptr;
}

// Lends the global instance's variables to an instance for a while: code and built-ins that take self as an
// instance read and write an instance's own fields, which the global instance does not have, while its
// variables are to be the global ones.
class GlobalVariablesLent
{
public:
    explicit GlobalVariablesLent(CInstance* instance)
        : m_pInstance(instance), m_pSlots(instance->m_pSlots), m_SlotCount(instance->m_SlotCount),
          m_SlotCapacity(instance->m_SlotCapacity), m_pVariables(instance->m_pVariables)
    {
        instance->m_pSlots = GlobalInstance->m_pSlots;
        instance->m_SlotCount = GlobalInstance->m_SlotCount;
        instance->m_SlotCapacity = GlobalInstance->m_SlotCapacity;
        instance->m_pVariables = GlobalInstance->m_pVariables;
    }
    ~GlobalVariablesLent()
    {
        m_pInstance->m_pSlots = m_pSlots;
        m_pInstance->m_SlotCount = m_SlotCount;
        m_pInstance->m_SlotCapacity = m_SlotCapacity;
        m_pInstance->m_pVariables = m_pVariables;
    }
    GlobalVariablesLent(const GlobalVariablesLent&) = delete;
    GlobalVariablesLent& operator=(const GlobalVariablesLent&) = delete;

private:
    CInstance* m_pInstance;
    RValue* m_pSlots;
    int32_t m_SlotCount;
    int32_t m_SlotCapacity;
    CVariableList* m_pVariables;
};

void RunRoomCreationCode(CCode* code)
{
    const RelativeFlagCleared relative;
    RValue result{};
    const auto temporary = std::make_unique<CInstance>(0.0f, 0.0f, 0, 0, false);
    if (g_GameHeader.objectModel && GlobalInstance != nullptr)
    {
        // The code runs on the global instance's variables, through an instance that its built-ins can use.
        const GlobalVariablesLent lent(temporary.get());
        Code_ExecuteChecked(temporary.get(), temporary.get(), code, &result, 0);
    }
    else
    {
        Code_ExecuteChecked(temporary.get(), temporary.get(), code, &result, 0);
    }
    RValueRelease(&result);
    // What the code did to its self (a new depth, a change of object, an activation) goes with the instance.
    Run_ForgetQueued(temporary.get());
}

// The room start from its creation walk on. Each step is left out when the rest does not hold it.
void FinishRoomStart(const RoomStartRest& rest, CCode* roomCode)
{
    const FreshForTheWalk<RoomStartUnderWay> under(s_Start);
    s_Start.room = Run_Room;
    s_Start.placed = &rest.placed;
    s_Start.stepsToCome = rest.steps;
    CreatePlacedInstances(rest.placed);
    Run_DeleteMarkedInstances(Run_Room);

    if (rest.walkEvent != 0)
    {
        WalkRoomStartEvent(rest.walkEvent, &rest.walk);
        Run_DeleteMarkedInstances(Run_Room);
    }
    if (rest.steps & ROOM_START_GAME_START)
    {
        s_Start.stepsToCome = rest.steps & (ROOM_START_ROOM_CODE | ROOM_START_ROOM_START_EVENT);
        WalkRoomStartEvent(EVENT_OTHER_GAME_START, nullptr);
        Run_DeleteMarkedInstances(Run_Room);
    }
    s_Start.stepsToCome = rest.steps & (ROOM_START_ROOM_CODE | ROOM_START_ROOM_START_EVENT);
    if ((rest.steps & ROOM_START_ROOM_CODE) && roomCode != nullptr)
    {
        s_Start.stepsToCome = rest.steps & ROOM_START_ROOM_START_EVENT;
        RunRoomCreationCode(roomCode);
        if (g_HeadlessExitAtRoomStart)
        {
            // The run ends here, so the profile of what ran is written now and the temporary folder goes. A fatal
            // error reported on the way ends it as such an error ends the game.
            if (Profiler::HasDumpFile()) Profiler::Dump();
            TempFolder_Remove();
            std::fflush(nullptr);
            std::_Exit(g_ErrorAborting ? 1 : 0);
        }
    }
    s_Start.stepsToCome = 0;
    if (rest.steps & ROOM_START_ROOM_START_EVENT)
    {
        WalkRoomStartEvent(EVENT_OTHER_ROOM_START, nullptr);
        Run_DeleteMarkedInstances(Run_Room);
    }
}
} // namespace

void RuntimeRooms_SetLength(int32_t count)
{
    if (count <= 0)
    {
        for (int32_t i = 0; i < Run_RuntimeRoomCount; ++i)
        {
            if (Run_RuntimeRooms[i] == Run_Room) Run_SetCurrentRoom(nullptr);
            delete Run_RuntimeRooms[i];
        }
        MemoryManager::Free(Run_RuntimeRooms);
        Run_RuntimeRooms = nullptr;
        Run_RuntimeRoomCount = 0;
        return;
    }
    for (int32_t i = count; i < Run_RuntimeRoomCount; ++i)
    {
        if (Run_RuntimeRooms[i] == Run_Room) Run_SetCurrentRoom(nullptr);
        delete Run_RuntimeRooms[i];
        Run_RuntimeRooms[i] = nullptr;
    }
    if (Run_RuntimeRooms == nullptr)
        Run_RuntimeRooms = static_cast<CRoom**>(
            MemoryManager::Alloc(sizeof(CRoom*) * size_t(count), "Files/Run/Run_RoomChange", __LINE__, true));
    else
        MemoryManager::SetLength(&Run_RuntimeRooms, sizeof(CRoom*) * size_t(count), "Files/Run/Run_RoomChange",
                                 __LINE__);
    // A block shrunk earlier keeps its size, so growth within it is not zero-filled: the new slots are emptied.
    for (int32_t i = Run_RuntimeRoomCount; i < count; ++i)
        Run_RuntimeRooms[i] = nullptr;
    Run_RuntimeRoomCount = count;
}

void CarryList_SetLength(int32_t count)
{
    if (count <= 0)
    {
        MemoryManager::Free(Run_CarryList);
        Run_CarryList = nullptr;
        s_CarryCapacity = 0;
        return;
    }
    if (Run_CarryList == nullptr)
        Run_CarryList = static_cast<CInstance**>(
            MemoryManager::Alloc(sizeof(CInstance*) * size_t(count), "Files/Run/Run_RoomChange", __LINE__, true));
    else
        MemoryManager::SetLength(&Run_CarryList, sizeof(CInstance*) * size_t(count), "Files/Run/Run_RoomChange",
                                 __LINE__);
    s_CarryCapacity = count;
    if (Run_CarryCount > count) Run_CarryCount = count;
}

void CarryList_Free()
{
    for (int32_t i = 0; i < Run_CarryCount; ++i)
        delete Run_CarryList[i];
    Run_CarryCount = 0;
    CarryList_SetLength(0);
}

namespace
{
// Leaves the room; to is the room a room change goes to (none when the game ends), roomEndIds the instances
// Room End goes to when a loaded game goes on with its walk.
void EndRoom(bool gameEnding, int32_t to, const std::vector<int32_t>* roomEndIds)
{
    Layer_ClearRoom();
    if (Run_Room == nullptr) return;
    Run_DeleteMarkedInstances(Run_Room);
    const FreshForTheWalk<RoomEndUnderWay> under(s_End);
    s_End.room = Run_Room;
    s_End.to = to;
    RoomEndUnderWay* walk = gameEnding || to < 0 ? nullptr : &s_End;
    if (PerformUnrestricted(EVENT_OTHER, EVENT_OTHER_ROOM_END, walk, roomEndIds) && gameEnding)
        PerformUnrestricted(EVENT_OTHER, EVENT_OTHER_GAME_END);
    // Changes queued by those events belong to this room's lists, which are about to go.
    Run_ProcessQueues();
    IO_ClearVirtualKeys();

    CarryList_Free();
    CarryList_SetLength(10);
    for (CInstance* instance = Run_Room->m_Active.m_pFirst; instance != nullptr; instance = instance->m_pNext)
    {
        if (!instance->m_Persistent || !instance->IsActive()) continue;
        CInstance* copy = new CInstance(instance->m_X, instance->m_Y, instance->m_ID, instance->m_ObjectIndex, false);
        copy->CopyFrom(instance, false);
        copy->TakeOverScriptReferences(instance);
        // A copy takes no layer: the id goes along so that the next room puts the instance on its layer.
        copy->m_LayerID = instance->m_LayerID;
        CarryList_Append(copy);
        instance->m_Marked = 1;
        g_InstanceMarkPending = true;
    }
    Run_DeleteMarkedInstances(Run_Room);

    if (Run_Room->m_Persistent)
    {
        for (CInstance* instance = Run_Room->m_Active.m_pFirst; instance != nullptr; instance = instance->m_pNext)
        {
            if (!instance->IsActive() || instance->m_Persistent) continue;
            if (instance->m_pObject != nullptr) instance->m_pObject->RemoveInstance(instance);
            Layer_RemoveInstance(instance);
            g_InstanceIdMap.RemoveInstance(instance->m_ID, instance);
        }
    }
    else
    {
        CRoom* room = Run_Room;
        if (g_RunRoomIndex >= 0 && g_RunRoomIndex < Run_RuntimeRoomCount && Run_RuntimeRooms[g_RunRoomIndex] == room)
            Run_RuntimeRooms[g_RunRoomIndex] = nullptr;
        Run_SetCurrentRoom(nullptr);
        delete room;
    }
    g_ActivationQueue.Clear();
}

void GoToRoom(int32_t room, const std::vector<int32_t>* roomEndIds)
{
    const bool aborting = g_ErrorAborting;
    EndRoom(false, room, roomEndIds);
    // Stopped by a fatal error in the room's last events: no room follows, and the tick ends the game. The room
    // has been left, a kept one too, so the end of the game finds no room to end a second time.
    if (StoppedByError(aborting))
    {
        Run_SetCurrentRoom(nullptr);
        return;
    }
    Run_StartRoom(room, false);
}
} // namespace

void Run_EndRoom(bool gameEnding)
{
    EndRoom(gameEnding, ROOM_REQUEST_NONE, nullptr);
}

RoomEndRest Run_RoomEndRest()
{
    RoomEndRest rest;
    if (Run_Room == nullptr || s_End.room != Run_Room || !s_End.walking) return rest;
    rest.to = s_End.to;
    if (s_End.ids != nullptr)
        rest.walk.assign(s_End.ids->begin() + std::ptrdiff_t(s_End.position), s_End.ids->end());
    else
        for (const CInstance* instance = s_End.next; instance != nullptr; instance = instance->m_pNext)
            if (instance->m_CreationStamp <= s_End.stamp) rest.walk.push_back(instance->m_ID);
    return rest;
}

void Run_ResumeRoomEnd(const RoomEndRest& rest)
{
    if (Run_Room == nullptr || rest.Empty()) return;
    GoToRoom(rest.to, &rest.walk);
}

void Run_StartRoom(int32_t room, bool first)
{
    RoomRequest = ROOM_REQUEST_NONE;
    if (first) IO_Clear();
    Effect_Clear();
    if (room < 0) room = 0;
    if (room >= Run_RuntimeRoomCount) RuntimeRooms_SetLength(room + 1);
    g_RunRoomIndex = room;
    Run_SetCurrentRoom(Run_RuntimeRooms[room]);

    const bool newlyFilled = Run_Room == nullptr;
    if (!newlyFilled)
    {
        for (CInstance* instance = Run_Room->m_Active.m_pFirst; instance != nullptr; instance = instance->m_pNext)
        {
            // One deactivated but still in the active list as the room was left kept its id and its place in
            // its object's list, as the deactivated list's instances do; a loaded game brings it back without.
            if (!instance->IsActive() && g_InstanceIdMap.Holds(instance->m_ID, instance)) continue;
            if (instance->m_pObject != nullptr) instance->m_pObject->AddInstance(instance);
            g_InstanceIdMap.Insert(instance->m_ID, instance);
        }
        // Deactivated instances keep their ids while the room is left; a loaded game brings the room back
        // without them in the map, so they are found by id again once it is entered.
        for (CInstance* instance = Run_Room->m_Deactive.m_pFirst; instance != nullptr; instance = instance->m_pNext)
            if (!g_InstanceIdMap.Holds(instance->m_ID, instance)) g_InstanceIdMap.Insert(instance->m_ID, instance);
    }
    else
    {
        CRoom* runtime = new CRoom();
        Run_RuntimeRooms[room] = runtime;
        runtime->CopyFrom(Room_Data(room), true);
        Run_SetCurrentRoom(runtime);
    }

    Layer_BuildRoom(Run_Room);
    View_ComputeWindowSize();
    ReceiveCarried();
    Run_CarryCount = 0;

    RoomStartRest rest;
    if (newlyFilled)
    {
        rest.placed.reserve(size_t(Run_Room->m_CreationOrderCount));
        for (int32_t i = 0; i < Run_Room->m_CreationOrderCount; ++i)
            rest.placed.push_back({Run_Room->m_pCreationOrder[i], true});
        MemoryManager::Free(Run_Room->m_pCreationOrder);
        Run_Room->m_pCreationOrder = nullptr;
        Run_Room->m_CreationOrderCount = 0;
    }
    rest.steps = (first ? ROOM_START_GAME_START : 0) |
                 (newlyFilled && Run_Room->m_pCCode != nullptr ? ROOM_START_ROOM_CODE : 0) |
                 ROOM_START_ROOM_START_EVENT;
    FinishRoomStart(rest, Run_Room->m_pCCode);
}

RoomStartRest Run_RoomStartRest()
{
    RoomStartRest rest;
    if (Run_Room == nullptr || s_Start.room != Run_Room) return rest;
    rest.steps = s_Start.stepsToCome;
    for (size_t i = s_Start.position; s_Start.placed != nullptr && i < s_Start.placed->size(); ++i)
    {
        const PlacedCreation& entry = (*s_Start.placed)[i];
        const CInstance* instance = PlacedInstance(entry.id);
        // One carried in took the state of the instance it was, and one marked goes before any event.
        if (instance == nullptr || instance->m_CarriedIn || instance->m_Marked) continue;
        const auto stage = i == s_Start.position ? s_Start.stage : RoomStartUnderWay::BEFORE;
        const bool create = entry.create && stage == RoomStartUnderWay::BEFORE;
        if (stage == RoomStartUnderWay::IN_CODE || (!create && instance->m_pCreationCode == nullptr)) continue;
        rest.placed.push_back({entry.id, create});
    }
    if (s_Start.walkEvent == 0) return rest;
    rest.walkEvent = s_Start.walkEvent;
    if (s_Start.walkIds != nullptr)
        rest.walk.assign(s_Start.walkIds->begin() + std::ptrdiff_t(s_Start.walkPosition), s_Start.walkIds->end());
    else
        for (const CInstance* instance = s_Start.walkNext; instance != nullptr; instance = instance->m_pNext)
            if (instance->m_CreationStamp <= s_Start.walkStamp) rest.walk.push_back(instance->m_ID);
    // A walk at its last instance leaves nothing: the game saved there (one saving in Room Start) is as any other.
    if (rest.walk.empty()) rest.walkEvent = 0;
    return rest;
}

void Run_ResumeRoomStart(const RoomStartRest& rest)
{
    if (Run_Room == nullptr || rest.Empty()) return;
    // The saved form of an instance holds no creation code: it is its room's, for the id it places.
    const CRoom* asset = Room_Data(g_RunRoomIndex);
    for (const PlacedCreation& entry : rest.placed)
    {
        CInstance* instance = PlacedInstance(entry.id);
        if (instance == nullptr || asset == nullptr) continue;
        for (int32_t d = 0; d < asset->m_InstanceDefinitions.count; ++d)
            if (const RoomInstanceRecord definition = asset->InstanceDefinition(d); definition.id == entry.id)
            {
                instance->m_pCreationCode = Code_GetByIndex(definition.codeIndex);
                break;
            }
    }
    FinishRoomStart(rest, asset != nullptr ? asset->m_pCCode : nullptr);
}

void Run_GotoRoom(int32_t room)
{
    GoToRoom(room, nullptr);
}

bool Run_DeleteObject(int32_t index)
{
    if (const CObject* object = FindObject(index); object != nullptr)
    {
        const auto forgetAll = [object](const InstanceList& list)
        {
            for (CInstance* instance = list.m_pFirst; instance != nullptr; instance = instance->m_pNext)
                Object_ForgetIn(instance, object);
        };
        for (int32_t i = 0; i < g_ObjectChangeQueue.m_Count; ++i)
            Object_ForgetIn(g_ObjectChangeQueue.m_pItems[i], object);
        for (int32_t r = -1; r < Run_RuntimeRoomCount; ++r)
        {
            const CRoom* room = r < 0 ? Run_Room : Run_RuntimeRooms[r];
            if (room == nullptr) continue;
            forgetAll(room->m_Active);
            forgetAll(room->m_Deactive);
        }
        for (int32_t i = 0; i < Run_CarryCount; ++i)
            Object_ForgetIn(Run_CarryList[i], object);
    }
    return Object_Delete(index);
}

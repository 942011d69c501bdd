// Saving a running game to a buffer and applying it as a load, against the least any save and load must
// do: the current room's own saved form written and read into a fresh room. Prints the ratio.
#include "Files/Base/Profiler.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Object/Object_Main.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_GameSave.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_RoomChange.h"
#include "Platform/Console.h"
#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

namespace
{
// A current room of n instances of two objects, each with a few slot values, and a global or two.
void BuildGame(int32_t n)
{
    Console_SetQuiet(true);
    Object_Init();
    // The instances below take i % 2 as their object index, so two objects have to exist before
    // the loop.
    Object_Add();
    Object_Add();
    GlobalInstance_Create(8, 4);
    VariableFlags_Init();
    RuntimeRooms_SetLength(1);
    CRoom* room = new CRoom();
    Run_RuntimeRooms[0] = room;
    g_RunRoomIndex = 0;
    // The room is first stored in slot 0 and g_RunRoomIndex set to match, so the index and the
    // current room agree when a save is made.
    Run_SetCurrentRoom(room);
    for (int32_t i = 0; i < n; ++i)
    {
        // Lays the instances out in rows of 640: i = 641 stands at (1, 1) with id 100642 and
        // object 1.
        auto* instance = new CInstance(float(i % 640), float(i / 640), 100001 + i, i % 2, true);
        // Seven depths repeat in turn, so InsertByDepth receives unsorted depths with many ties.
        instance->m_Depth = float(i % 7);
        for (int32_t s = 0; s < 4; ++s)
        {
            instance->m_pSlots[s].kind = VALUE_REAL;
            instance->m_pSlots[s].val = i + s;
        }
        room->m_Active.InsertByDepth(instance);
        g_InstanceIdMap.Insert(instance->m_ID, instance);
    }
    // Ids run from 100001 to 100000 + n, so this is the last one used: 100100 for n = 100.
    g_InstanceLastId = 100000 + n;
}

void FreeGame()
{
    LoadGame_ClearQueue();
    Object_ResetInstanceLists();
    // Reached through Run_Room, so this must come before the current room is set to null below.
    Run_Room->DeleteAllActive();
    g_InstanceIdMap.Clear(HASH_DELETE_VALUE);
    RuntimeRooms_SetLength(0);
    Run_SetCurrentRoom(nullptr);
    VariableFlags_Free();
    GlobalInstance_Free();
    Object_ClearAll();
}

void EngineSaveAndLoad(benchmark::State& state)
{
    BuildGame(int32_t(state.range(0)));
    // Created outside the loop, so the timing covers its refilling, not its creation.
    int32_t index = Buffer_Create(1 << 20, BUFFER_GROW, 1);
    IBuffer* buffer = Buffer_GetFromIndex(index);
    for (auto _ : state)
    {
        buffer->Seek(0, 0);
        SaveGame_ToBuffer(index);
        // Saving leaves the position behind the written data; the load has to start at the
        // beginning.
        buffer->Seek(0, 0);
        LoadGame_QueueBuffer(index);
        // Queueing alone does not finish the load; this call carries it out and reports whether it
        // was accepted.
        if (!LoadGame_Apply()) state.SkipWithError("the load was refused");
    }
    Buffer_Delete(index);
    FreeGame();
    // Counts instances rather than saves, so the rates for 100 and 5000 can be compared.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void PlainSaveAndLoad(benchmark::State& state)
{
    BuildGame(int32_t(state.range(0)));
    IBuffer buffer(1 << 20, BUFFER_GROW, 1);
    for (auto _ : state)
    {
        buffer.Seek(0, 0);
        Run_Room->Serialise(&buffer);
        buffer.Seek(0, 0);
        auto* loaded = new CRoom();
        loaded->Deserialise(&buffer, false);
        for (CInstance* instance = loaded->m_Active.m_pFirst; instance != nullptr;)
        {
            // The link is read before the delete, since it lives inside the instance.
            CInstance* next = instance->m_pNext;
            delete instance;
            instance = next;
        }
        // The list still points at the deleted instances; emptying it keeps the room's destructor
        // from reaching them.
        loaded->m_Active = InstanceList{};
        delete loaded;
    }
    FreeGame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
} // namespace

BENCHMARK(EngineSaveAndLoad)->Arg(100)->Arg(5000);
BENCHMARK(PlainSaveAndLoad)->Arg(100)->Arg(5000);

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Engine", "Plain", "Save and load, engine / plain (lower is better):");
}

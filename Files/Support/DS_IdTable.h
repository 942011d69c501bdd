// The per-kind id tables of the data structures: an id is a slot index, and the lowest free slot is reused
// first, so tables stay small and dense.
#pragma once

#include "Platform/MemoryManager.h"

#include <cstdint>

// The kind numbers of ds_exists and of the ds_type_ constants.
enum DsKind : int32_t
{
    DS_KIND_MAP = 1,
    DS_KIND_LIST = 2,
    DS_KIND_STACK = 3,
    DS_KIND_QUEUE = 4,
    DS_KIND_GRID = 5,
    DS_KIND_PRIORITY = 6,
};

template <typename T> struct DsIdTable
{
    int32_t capacity = 0;
    T** slots = nullptr;
    // One past the highest id ever handed out; never lowered.
    int32_t count = 0;

    // Every slot below this one is taken: a search for the lowest free id starts here, so that making
    // thousands of containers (a decoded JSON text) stays linear.
    int32_t firstFree = 0;

    // Hands out the lowest free id; the caller stores the container with Store.
    int32_t Allocate()
    {
        for (int32_t i = firstFree; i < count; ++i)
        {
            if (slots[i] != nullptr) continue;
            firstFree = i + 1;
            return i;
        }
        if (count >= capacity)
        {
            const int32_t grown = capacity < 16 ? count + 16 : capacity * 2;
            // Realloc zero-fills the new slots, which marks them free.
            MemoryManager::SetLength(&slots, sizeof(T*) * size_t(grown), __FILE__, __LINE__);
            capacity = grown;
        }
        firstFree = count + 1;
        return count++;
    }

    T* Find(int32_t id) const { return id >= 0 && id < count ? slots[id] : nullptr; }
    bool InRange(int32_t id) const { return id >= 0 && id < count; }
    void Store(int32_t id, T* container) { slots[id] = container; }

    // Empties the slot and gives back what it held; the caller destroys it.
    T* Take(int32_t id)
    {
        if (!InRange(id)) return nullptr;
        T* container = slots[id];
        slots[id] = nullptr;
        if (id < firstFree) firstFree = id;
        return container;
    }
};

class CDS_Map;
class CDS_List;
class CDS_Stack;
class CDS_Queue;
class CDS_Grid;
class CDS_Priority;

extern DsIdTable<CDS_Map> g_DsMaps;
extern DsIdTable<CDS_List> g_DsLists;
extern DsIdTable<CDS_Stack> g_DsStacks;
extern DsIdTable<CDS_Queue> g_DsQueues;
extern DsIdTable<CDS_Grid> g_DsGrids;
extern DsIdTable<CDS_Priority> g_DsPriorities;

// Ids for code that constructs the container itself and stores it in the slot.
int32_t DsMap_AllocSlot();
int32_t DsList_AllocSlot();

// Slot arrays and their counts for the debugger views and the motion-planning grid export.
CDS_Stack** DS_GetStacks(int32_t* count);
CDS_Queue** DS_GetQueues(int32_t* count);
CDS_Priority** DS_GetPriorities(int32_t* count);
CDS_Grid** DS_GetGrids(int32_t* count);

// Whether the id is live in the table of the kind number; any other kind number gives false.
bool DS_Exists(int32_t id, int32_t kind);
// Destroys every data structure of every kind and starts each table again at id 0 (the end of a game's pass).
void DS_FreeAll();

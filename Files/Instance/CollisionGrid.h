// The broad phase of the collision searches: a uniform grid of cells over the bounding boxes of the current
// room's active instances. It only narrows the candidates; every answer is still chosen by the instance tests
// in the order of the list that a search walks.
#pragma once

#include <cstdint>

class CInstance;
struct InstanceList;

// Where an instance is filed. The grid owns these fields; an instance whose epoch is not the grid's is not in it.
struct CollisionGridEntry
{
    uint32_t epoch = 0;
    int32_t left = 0; // the cells it is filed under; right < left: under none (queued or in the wide list)
    int32_t top = 0;
    int32_t right = -1;
    int32_t bottom = -1;
    int32_t queueIndex = -1; // in the queue of instances whose box may have changed
    int32_t wideIndex = -1;  // in the list of instances that every search takes
    // Stamps of 64 bits, which never come round: a mark kept from long before never passes for a new one.
    uint64_t visit = 0; // the last gathering that took it
    uint64_t hit = 0;   // the last search that it answered
};

// The debug switch: false makes every search walk its list as if there were no grid. Not a game option.
extern bool g_CollisionGridEnabled;

// The room's active list changed: an instance joined or left `list`.
void CollisionGrid_Added(const InstanceList* list, CInstance* instance);
void CollisionGrid_Removed(const InstanceList* list, CInstance* instance);
// The instance's box may have changed or is about to be recomputed.
void CollisionGrid_Touch(CInstance* instance);
// The instance is going away.
void CollisionGrid_Forget(CInstance* instance);
// The current room changed: the grid is rebuilt from the new room's active list when next asked.
void CollisionGrid_Invalidate();

// Gathers every instance of the current room's active list whose box may meet the pixel box [left, right] ×
// [top, bottom], each once, in no particular order. False when the grid cannot answer (switched off, no room,
// or a box so large that walking the list is as good): the caller walks its list instead.
bool CollisionGrid_Gather(int64_t left, int64_t top, int64_t right, int64_t bottom, CInstance* const** found,
                          int32_t* count);
// A new stamp for the hit marks of one search.
uint64_t CollisionGrid_NewSearch();

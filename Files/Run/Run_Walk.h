// Standing arrays of the lists that the frame walks: the room's active list and each object's own instance
// list, taken once and kept while no instance joins or leaves any list, so that a pass reads its instances
// from an array instead of chasing one link per instance. When the lists change under a walk (an event made,
// destroyed or moved an instance), the walk carries on along the links from the instance that the list walk
// would have visited next, so the instances visited are exactly those of a walk of the list itself.
#pragma once

#include "Files/Object/Object_Class.h"
#include "Files/Run/Instance.h"

#include <cstdint>

// How far ahead a walk asks for the lines of the instances it will visit: the passes are bound by fetching
// each instance, and the array knows them before the links would. Only the lines that passes read are asked
// for, from the first of the hot fields: asking for the rest would spend the bandwidth the walk is short of.
constexpr int32_t WALK_PREFETCH_DISTANCE = 8;
template <int32_t Lines> inline void Walk_Prefetch(const CInstance* instance)
{
    const char* hot = reinterpret_cast<const char*>(&instance->m_Marked);
    for (int32_t line = 0; line < Lines; ++line)
        __builtin_prefetch(hot + 64 * line);
}

// Moves whenever an array is taken again: a walk whose array was retaken under it goes on by the links.
extern uint32_t g_WalkArrayGeneration;

// The instances of `list` in order.
void Walk_TakeActive(const InstanceList* list, CInstance* const** items, int32_t* count);

struct WalkNode
{
    CObjectInstanceNode* node;
    CInstance* instance;
};
// The object's own instances in order, with their nodes.
void Walk_TakeObject(const CObject* object, const WalkNode** items, int32_t* count);

// visit(instance) for every instance of the list in order; an instance removed before its turn is not visited.
// Lines: how many lines of hot fields the visit reads.
template <int32_t Lines = 2, typename Visit> void Walk_Active(const InstanceList* list, Visit visit)
{
    CInstance* const* items = nullptr;
    int32_t count = 0;
    Walk_TakeActive(list, &items, &count);
    const uint32_t version = g_InstanceListsVersion;
    const uint32_t generation = g_WalkArrayGeneration;
    for (int32_t i = 0; i < count; ++i)
    {
        if (i + WALK_PREFETCH_DISTANCE < count) Walk_Prefetch<Lines>(items[i + WALK_PREFETCH_DISTANCE]);
        visit(items[i]);
        if (g_InstanceListsVersion == version && g_WalkArrayGeneration == generation) continue;
        // The list walk read its next link before the visit: that is the array's next entry.
        CInstance* next = nullptr;
        for (CInstance* instance = i + 1 < count ? items[i + 1] : nullptr; instance != nullptr; instance = next)
        {
            next = instance->m_pNext;
            visit(instance);
        }
        return;
    }
}

// visit(instance) for every instance of the object's own list in order, as Walk_Active does.
template <int32_t Lines = 2, typename Visit> void Walk_Object(const CObject* object, Visit visit)
{
    const WalkNode* items = nullptr;
    int32_t count = 0;
    Walk_TakeObject(object, &items, &count);
    const uint32_t version = g_InstanceListsVersion;
    const uint32_t generation = g_WalkArrayGeneration;
    for (int32_t i = 0; i < count; ++i)
    {
        if (i + WALK_PREFETCH_DISTANCE < count) Walk_Prefetch<Lines>(items[i + WALK_PREFETCH_DISTANCE].instance);
        visit(items[i].instance);
        if (g_InstanceListsVersion == version && g_WalkArrayGeneration == generation) continue;
        CObjectInstanceNode* next = nullptr;
        for (CObjectInstanceNode* node = i + 1 < count ? items[i + 1].node : nullptr; node != nullptr; node = next)
        {
            next = node->m_pNext;
            visit(node->m_pInstance);
        }
        return;
    }
}

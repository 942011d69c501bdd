// Standing arrays of the lists that the frame walks: the room's active list and each object's own instance
// list, taken once and kept while no instance joins or leaves any list, so that a pass reads its instances
// from an array instead of chasing one link per instance. When the lists change under a walk (an event made,
// destroyed or moved an instance), the walk carries on along the links from the instance that the list walk
// would have visited next, so the instances visited are exactly those of a walk of the list itself.
#pragma once

#include "Files/Object/Object_Class.h"
#include "Files/Instance/Instance.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

// How far ahead a walk asks for the lines of the instances it will visit: the passes are bound by fetching
// each instance, and the array knows them before the links would. Only the lines that passes read are asked
// for, from the first of the hot fields: asking for the rest would spend the bandwidth the walk is short of.
constexpr int32_t WALK_PREFETCH_DISTANCE = 8;
// The entries after the last instance of every walk array: nulls, so that a walk reads the entry after any
// instance, and asks for the one the prefetch distance ahead, without a bounds test.
constexpr int32_t WALK_ARRAY_PADDING = WALK_PREFETCH_DISTANCE + 1;
template <int32_t Lines> inline void Walk_Prefetch(const CInstance* instance)
{
    // Worked out as a number: the entry may be one of the trailing nulls, and a prefetch of a wrong address
    // does nothing.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    constexpr uintptr_t offset = offsetof(CInstance, m_Marked);
#pragma GCC diagnostic pop
    const uintptr_t hot = reinterpret_cast<uintptr_t>(instance) + offset;
    for (int32_t line = 0; line < Lines; ++line)
        __builtin_prefetch(reinterpret_cast<const void*>(hot + 64 * line));
}

// The instances of `list` in order, followed by WALK_ARRAY_PADDING nulls.
void Walk_TakeActive(const InstanceList* list, CInstance* const** items, int32_t* count);

// The object's own instances in order, and their nodes at the same indexes, both padded as above. Two arrays,
// so that a walk that never needs the nodes reads half the bytes.
void Walk_TakeObject(const CObject* object, CInstance* const** instances, CObjectInstanceNode* const** nodes,
                     int32_t* count);

// The instances of the object and of its descendants in the order of its recursive list, padded as above; an
// array for a reader that copies them out before any code runs.
void Walk_TakeObjectRecursive(const CObject* object, CInstance* const** instances, int32_t* count);

// A visit may say whether it could have changed a list (by returning bool): only then is the walk checked.
template <typename Visit> inline bool Walk_Visit(Visit& visit, CInstance* instance)
{
    if constexpr (std::is_same_v<decltype(visit(instance)), bool>)
        return visit(instance);
    else
    {
        visit(instance);
        return true;
    }
}

// visit(instance) for every instance of the list in order; an instance removed before its turn is not visited.
// Lines: how many lines of hot fields the visit reads.
template <int32_t Lines = 2, typename Visit> void Walk_Active(const InstanceList* list, Visit visit)
{
    CInstance* const* items = nullptr;
    int32_t count = 0;
    Walk_TakeActive(list, &items, &count);
    const uint32_t generation = g_WalkArrayGeneration;
    for (int32_t i = 0; i < count; ++i)
    {
        Walk_Prefetch<Lines>(items[i + WALK_PREFETCH_DISTANCE]);
        // The list walk reads its next link before the visit: the array's next entry, read before a visit
        // that may have the array taken again.
        CInstance* next = items[i + 1];
        if (!Walk_Visit(visit, items[i])) continue;
        if (g_WalkArrayGeneration == generation) continue;
        for (CInstance* instance = next; instance != nullptr; instance = next)
        {
            next = instance->m_pNext;
            visit(instance);
        }
        return;
    }
}

// The rest of an object walk along the links, from the node the list walk would visit next.
template <typename Visit> void Walk_ObjectLinksFrom(CObjectInstanceNode* node, Visit visit)
{
    for (CObjectInstanceNode* next = nullptr; node != nullptr; node = next)
    {
        next = node->m_pNext;
        visit(node->m_pInstance);
    }
}

// visit(instance) for every instance of the object's own list in order, as Walk_Active does.
template <int32_t Lines = 2, typename Visit> void Walk_Object(const CObject* object, Visit visit)
{
    CInstance* const* instances = nullptr;
    CObjectInstanceNode* const* nodes = nullptr;
    int32_t count = 0;
    Walk_TakeObject(object, &instances, &nodes, &count);
    const uint32_t generation = g_WalkArrayGeneration;
    for (int32_t i = 0; i < count; ++i)
    {
        Walk_Prefetch<Lines>(instances[i + WALK_PREFETCH_DISTANCE]);
        CObjectInstanceNode* next = nodes[i + 1];
        if (!Walk_Visit(visit, instances[i])) continue;
        if (g_WalkArrayGeneration == generation) continue;
        Walk_ObjectLinksFrom(next, visit);
        return;
    }
}

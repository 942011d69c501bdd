// The per-event object lists and the collision pairs, built once per change so that each frame stage walks
// only the objects that have code for it.
#include "Files/Object/Object_Lists.h"

#include "Files/Object/Event_Main.h"
#include "Files/Object/Object_Main.h"
#include "Platform/MemoryManager.h"

#include <cstring>

ObjectEventList ObjectLists[OBJECT_EVENT_KINDS][EVENT_NUMBERS];
CollisionPair* g_pCollisionPairs = nullptr;
int32_t g_CollisionPairCount = 0;
int32_t g_CollisionPairCapacity = 0;

namespace
{
const char* const kSource = "Files/Object/Object_Lists";
constexpr int32_t LIST_GROWTH = 5;

// How many numbers of each kind get a list, from number 0. Collisions go through the pairs instead; the
// keyboard kinds cover every key code, up to the shift, control and alt keys above 128.
constexpr int32_t LISTED_NUMBERS[OBJECT_EVENT_KINDS] = {
    1,             // Create
    1,             // Destroy
    13,            // Alarm
    17,            // Step
    0,             // Collision
    EVENT_NUMBERS, // Keyboard
    EVENT_NUMBERS, // Mouse
    EVENT_NUMBERS, // Other
    1,             // Draw
    EVENT_NUMBERS, // Key Press
    EVENT_NUMBERS, // Key Release
    0,
};

void Append(ObjectEventList& list, int32_t objectIndex)
{
    if (list.m_Count >= list.m_Capacity)
    {
        list.m_Capacity += LIST_GROWTH;
        MemoryManager::SetLength(&list.m_pItems, sizeof(int32_t) * size_t(list.m_Capacity), kSource, __LINE__);
    }
    list.m_pItems[list.m_Count++] = objectIndex;
}

bool HasCode(const CObject* object, int32_t kind, int32_t number)
{
    const cARRAY_CLASS<CEvent>& events = object->m_Events[kind];
    return number < events.Length() && events[number] != nullptr && events[number]->HasCode();
}
} // namespace

void ObjectLists_Build()
{
    Event_TablesChanged();
    for (auto& kind : ObjectLists)
        for (ObjectEventList& list : kind)
            list.m_Count = 0;

    // found[kind][number]: the object or one of its ancestors has code for the event; the object's entries
    // are appended as they are first found, and cleared again through the same record.
    static uint8_t found[OBJECT_EVENT_KINDS][EVENT_NUMBERS];
    for (int32_t i = 0; i < g_ObjectCount; ++i)
    {
        CObject* object = FindObject(i);
        if (object == nullptr) continue;
        int32_t steps = 0;
        for (const CObject* o = object; o != nullptr && steps <= g_ObjectCount; o = o->GetParent(), ++steps)
        {
            for (int32_t kind = 0; kind < OBJECT_EVENT_KINDS; ++kind)
            {
                const int32_t numbers = LISTED_NUMBERS[kind];
                for (int32_t number = 0; number < numbers && number < o->m_Events[kind].Length(); ++number)
                {
                    if (found[kind][number] || !HasCode(o, kind, number)) continue;
                    found[kind][number] = 1;
                    Append(ObjectLists[kind][number], i);
                }
            }
        }
        steps = 0;
        for (const CObject* o = object; o != nullptr && steps <= g_ObjectCount; o = o->GetParent(), ++steps)
            for (int32_t kind = 0; kind < OBJECT_EVENT_KINDS; ++kind)
                for (int32_t number = 0; number < LISTED_NUMBERS[kind] && number < o->m_Events[kind].Length(); ++number)
                    found[kind][number] = 0;
    }
    ObjectLists_BuildCollisionPairs();
}

void ObjectLists_BuildCollisionPairs()
{
    g_CollisionPairCount = 0;
    const int32_t count = g_ObjectCount;
    if (count <= 0) return;
    // Objects and parents by index, so that the walks below need no map lookups.
    auto** objects =
        static_cast<CObject**>(MemoryManager::Alloc(sizeof(CObject*) * size_t(count), kSource, __LINE__, true));
    auto* parents =
        static_cast<int32_t*>(MemoryManager::Alloc(sizeof(int32_t) * size_t(count), kSource, __LINE__, true));
    // wanted[n]: object i or one of its ancestors has a collision event with object n.
    auto* wanted = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(count), kSource, __LINE__, true));
    for (int32_t i = 0; i < count; ++i)
        objects[i] = FindObject(i);
    for (int32_t i = 0; i < count; ++i)
    {
        const CObject* parent = objects[i] != nullptr ? objects[i]->GetParent() : nullptr;
        parents[i] = parent != nullptr && parent->m_Index < count ? parent->m_Index : -1;
    }
    // Whether the chain of object a (bounded against parent cycles) has a collision event with object n.
    auto chainHas = [&](int32_t a, int32_t n)
    {
        for (int32_t steps = 0; a >= 0 && steps <= count; a = parents[a], ++steps)
            if (HasCode(objects[a], EVENT_COLLISION, n)) return true;
        return false;
    };

    for (int32_t i = 0; i < count; ++i)
    {
        CObject* object = objects[i];
        if (object == nullptr) continue;
        std::memset(wanted, 0, size_t(count));
        bool any = false;
        int32_t steps = 0;
        for (int32_t o = i; o >= 0 && steps <= count; o = parents[o], ++steps)
        {
            const cARRAY_CLASS<CEvent>& events = objects[o]->m_Events[EVENT_COLLISION];
            for (int32_t n = 0; n < events.Length() && n < count; ++n)
                if (HasCode(objects[o], EVENT_COLLISION, n)) wanted[n] = any = true;
        }
        if (!any) continue;

        for (int32_t j = 0; j < count; ++j)
        {
            if (objects[j] == nullptr) continue;
            // The event for j itself, else for j's nearest ancestor that has one.
            bool finds = wanted[j] != 0;
            int32_t ancestorSteps = 0;
            for (int32_t a = parents[j]; !finds && a >= 0 && ancestorSteps <= count; a = parents[a], ++ancestorSteps)
                finds = wanted[a] != 0;
            if (!finds) continue;
            // An earlier object j that finds an event with i (or with an ancestor of i) listed the pair already.
            if (j < i)
            {
                bool listed = chainHas(j, i);
                int32_t iSteps = 0;
                for (int32_t a = parents[i]; !listed && a >= 0 && iSteps <= count; a = parents[a], ++iSteps)
                    listed = chainHas(j, a);
                if (listed) continue;
            }
            if (g_CollisionPairCount >= g_CollisionPairCapacity)
            {
                g_CollisionPairCapacity += LIST_GROWTH;
                MemoryManager::SetLength(&g_pCollisionPairs, sizeof(CollisionPair) * size_t(g_CollisionPairCapacity),
                                         kSource, __LINE__);
            }
            g_pCollisionPairs[g_CollisionPairCount++] = {i, j, object, objects[j]};
        }
    }
    MemoryManager::Free(wanted);
    MemoryManager::Free(parents);
    MemoryManager::Free(objects);
}

void ObjectLists_Free()
{
    for (auto& kind : ObjectLists)
        for (ObjectEventList& list : kind)
        {
            MemoryManager::Free(list.m_pItems);
            list = {};
        }
    MemoryManager::Free(g_pCollisionPairs);
    g_pCollisionPairs = nullptr;
    g_CollisionPairCount = 0;
    g_CollisionPairCapacity = 0;
}

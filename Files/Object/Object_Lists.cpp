// The per-event object lists and the collision pairs, built once per change so that each frame stage walks
// only the objects that have code for it.
#include "Files/Object/Object_Lists.h"

#include "Files/Object/Event_Main.h"
#include "Files/Object/Object_Main.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

ObjectEventList ObjectLists[OBJECT_EVENT_KINDS][EVENT_NUMBERS];
CollisionPair* g_pCollisionPairs = nullptr;
int32_t g_CollisionPairCount = 0;
int32_t g_CollisionPairCapacity = 0;

namespace
{
const char* const kSource = "Files/Object/Object_Lists";
constexpr int32_t LIST_GROWTH = 5;

// The next capacity of a full list: by LIST_GROWTH while it is short, then by half again, so that a list of a
// million entries is not copied a fifth of a million times on its way.
int32_t GrownCapacity(int32_t capacity)
{
    const int64_t grown = std::max<int64_t>(int64_t(capacity) + LIST_GROWTH, int64_t(capacity) + capacity / 2);
    return int32_t(std::min<int64_t>(grown, INT32_MAX));
}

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
        list.m_Capacity = GrownCapacity(list.m_Capacity);
        MemoryManager::SetLength(&list.m_pItems, sizeof(int32_t) * size_t(list.m_Capacity), kSource, __LINE__);
    }
    list.m_pItems[list.m_Count++] = objectIndex;
}

bool HasCode(const CObject* object, int32_t kind, int32_t number)
{
    const cARRAY_CLASS<CEvent>& events = object->m_Events[kind];
    return number < events.Length() && events[number] != nullptr && events[number]->HasCode();
}

// The objects by index and each one's parent index (-1 for none), read once, so that the walks below need no
// map lookups.
struct ObjectTable
{
    std::vector<CObject*> objects;
    std::vector<int32_t> parents;
};

ObjectTable ReadObjects(int32_t count)
{
    ObjectTable table{std::vector<CObject*>(size_t(count)), std::vector<int32_t>(size_t(count), -1)};
    for (int32_t i = 0; i < count; ++i)
        table.objects[size_t(i)] = FindObject(i);
    for (int32_t i = 0; i < count; ++i)
    {
        const CObject* parent = table.objects[size_t(i)] != nullptr ? table.objects[size_t(i)]->GetParent() : nullptr;
        if (parent != nullptr && parent->m_Index < count) table.parents[size_t(i)] = parent->m_Index;
    }
    return table;
}

// For every object, the keys that its own table gives and those of every ancestor, ascending and each once:
// sets[setOf[i]]. An object that adds nothing shares its parent's set, and each set is made from its parent's, so
// that a deep chain costs no walk of the whole chain for every object. The objects of a parent cycle have one
// chain, the whole cycle, and so one set.
struct ChainSets
{
    std::vector<int32_t> setOf;
    std::vector<std::vector<int32_t>> sets;
};

ChainSets ChainUnions(const std::vector<int32_t>& parents, const std::vector<std::vector<int32_t>>& own)
{
    const size_t count = parents.size();
    ChainSets chains{std::vector<int32_t>(count, 0), std::vector<std::vector<int32_t>>(1)}; // set 0: empty
    enum : uint8_t
    {
        UNSEEN,
        ON_PATH,
        DONE
    };
    std::vector<uint8_t> state(count, UNSEEN);
    std::vector<int32_t> path;
    auto join = [&](int32_t base, const std::vector<int32_t>& keys)
    {
        if (keys.empty()) return base;
        std::vector<int32_t> joined;
        std::set_union(chains.sets[size_t(base)].begin(), chains.sets[size_t(base)].end(), keys.begin(), keys.end(),
                       std::back_inserter(joined));
        // An object that only overrides what it inherits adds nothing either.
        if (joined.size() == chains.sets[size_t(base)].size()) return base;
        chains.sets.push_back(std::move(joined));
        return int32_t(chains.sets.size() - 1);
    };
    for (size_t start = 0; start < count; ++start)
    {
        if (state[start] != UNSEEN) continue;
        path.clear();
        int32_t o = int32_t(start);
        for (; o >= 0 && state[size_t(o)] == UNSEEN; o = parents[size_t(o)])
        {
            state[size_t(o)] = ON_PATH;
            path.push_back(o);
        }
        int32_t base = 0;
        if (o >= 0 && state[size_t(o)] == ON_PATH)
        {
            // The walk came back to o: o and the objects after it on the path are the cycle.
            const auto cycle = std::find(path.begin(), path.end(), o);
            std::vector<int32_t> keys;
            for (auto c = cycle; c != path.end(); ++c)
                keys.insert(keys.end(), own[size_t(*c)].begin(), own[size_t(*c)].end());
            std::sort(keys.begin(), keys.end());
            keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
            base = join(0, keys);
            for (auto c = cycle; c != path.end(); ++c)
            {
                chains.setOf[size_t(*c)] = base;
                state[size_t(*c)] = DONE;
            }
            path.erase(cycle, path.end());
        }
        else if (o >= 0)
            base = chains.setOf[size_t(o)];
        for (auto p = path.rbegin(); p != path.rend(); ++p)
        {
            base = join(base, own[size_t(*p)]);
            chains.setOf[size_t(*p)] = base;
            state[size_t(*p)] = DONE;
        }
    }
    return chains;
}

void AppendPair(int32_t a, int32_t b, CObject* objectA, CObject* objectB)
{
    if (g_CollisionPairCount >= g_CollisionPairCapacity)
    {
        g_CollisionPairCapacity = GrownCapacity(g_CollisionPairCapacity);
        MemoryManager::SetLength(&g_pCollisionPairs, sizeof(CollisionPair) * size_t(g_CollisionPairCapacity), kSource,
                                 __LINE__);
    }
    g_pCollisionPairs[g_CollisionPairCount++] = {a, b, objectA, objectB};
}
} // namespace

void ObjectLists_Build()
{
    Event_TablesChanged();
    for (auto& kind : ObjectLists)
        for (ObjectEventList& list : kind)
            list.m_Count = 0;

    const int32_t count = std::max(g_ObjectCount, 0);
    const ObjectTable table = ReadObjects(count);
    // Keys kind * EVENT_NUMBERS + number, ascending as each object's table is read.
    std::vector<std::vector<int32_t>> own(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        const CObject* object = table.objects[size_t(i)];
        if (object == nullptr) continue;
        for (int32_t kind = 0; kind < OBJECT_EVENT_KINDS; ++kind)
            for (int32_t number = 0; number < LISTED_NUMBERS[kind] && number < object->m_Events[kind].Length();
                 ++number)
                if (HasCode(object, kind, number)) own[size_t(i)].push_back(kind * EVENT_NUMBERS + number);
    }
    const ChainSets chains = ChainUnions(table.parents, own);
    for (int32_t i = 0; i < count; ++i)
        if (table.objects[size_t(i)] != nullptr)
            for (int32_t key : chains.sets[size_t(chains.setOf[size_t(i)])])
                Append(ObjectLists[key / EVENT_NUMBERS][key % EVENT_NUMBERS], i);
    ObjectLists_BuildCollisionPairs();
}

void ObjectLists_BuildCollisionPairs()
{
    g_CollisionPairCount = 0;
    const int32_t count = std::max(g_ObjectCount, 0);
    const ObjectTable table = ReadObjects(count);
    // own: the existing objects that an object's own collision events name; named: those of its whole chain.
    std::vector<std::vector<int32_t>> own(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        const CObject* object = table.objects[size_t(i)];
        if (object == nullptr) continue;
        for (int32_t n = 0; n < object->m_Events[EVENT_COLLISION].Length() && n < count; ++n)
            if (table.objects[size_t(n)] != nullptr && HasCode(object, EVENT_COLLISION, n)) own[size_t(i)].push_back(n);
    }
    const ChainSets named = ChainUnions(table.parents, own);
    // Each object's children, so that the objects an event reaches (the one it names and its descendants) are
    // found without walking any chain: children[childStart[p] .. childStart[p + 1]).
    std::vector<int32_t> childStart(size_t(count) + 1, 0), children(static_cast<size_t>(count));
    for (int32_t parent : table.parents)
        if (parent >= 0) ++childStart[size_t(parent) + 1];
    for (int32_t p = 0; p < count; ++p)
        childStart[size_t(p) + 1] += childStart[size_t(p)];
    {
        std::vector<int32_t> next(childStart.begin(), childStart.end() - 1);
        for (int32_t i = 0; i < count; ++i)
            if (table.parents[size_t(i)] >= 0) children[size_t(next[size_t(table.parents[size_t(i)])]++)] = i;
    }

    // i finds an event with j when j or one of j's ancestors is named in i's chain: j is in found. A pair (i, j)
    // with j < i was listed already when j found i; finders[i] collects those j as they are paired.
    std::vector<std::vector<int32_t>> finders(static_cast<size_t>(count));
    std::vector<int32_t> reached(size_t(count), -1), finder(size_t(count), -1);
    std::vector<int32_t> found, stack;
    for (int32_t i = 0; i < count; ++i)
    {
        CObject* object = table.objects[size_t(i)];
        const std::vector<int32_t>& names = named.sets[size_t(named.setOf[size_t(i)])];
        if (object == nullptr || names.empty()) continue;
        found.clear();
        for (int32_t n : names)
        {
            if (reached[size_t(n)] == i) continue;
            reached[size_t(n)] = i;
            stack.assign(1, n);
            while (!stack.empty())
            {
                const int32_t o = stack.back();
                stack.pop_back();
                found.push_back(o);
                for (int32_t c = childStart[size_t(o)]; c < childStart[size_t(o) + 1]; ++c)
                    if (reached[size_t(children[size_t(c)])] != i)
                    {
                        reached[size_t(children[size_t(c)])] = i;
                        stack.push_back(children[size_t(c)]);
                    }
            }
        }
        std::sort(found.begin(), found.end());
        for (int32_t j : finders[size_t(i)])
            finder[size_t(j)] = i;
        std::vector<int32_t>().swap(finders[size_t(i)]);
        for (int32_t j : found)
        {
            if (j < i && finder[size_t(j)] == i) continue;
            if (j > i) finders[size_t(j)].push_back(i);
            AppendPair(i, j, object, table.objects[size_t(j)]);
        }
    }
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

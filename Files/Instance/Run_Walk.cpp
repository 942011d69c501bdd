// The standing walk arrays. Each is checked against the lists' version, its list and the list's head and
// count before use and taken again when any differs; the vectors keep their memory, so a frame in which no
// list changes allocates nothing.
#include "Files/Instance/Run_Walk.h"

#include <memory>
#include <vector>

namespace
{
template <typename Item> struct StandingArray
{
    const void* list = nullptr;
    const void* first = nullptr;
    int32_t count = -1;
    uint32_t version = 0;
    std::vector<Item> items;

    bool Holds(const void* l, const void* f, int32_t c) const
    {
        return list == l && first == f && count == c && version == g_InstanceListsVersion;
    }
    // A walk that holds an array of the same kind may be holding this one: it must hear that it was taken again.
    void Taken(const void* l, const void* f, int32_t c, bool walked = true)
    {
        list = l;
        first = f;
        count = c;
        version = g_InstanceListsVersion;
        if (walked) ++g_WalkArrayGeneration;
    }
};

StandingArray<CInstance*> s_Active;

struct ObjectArrays
{
    StandingArray<CInstance*> instances;
    std::vector<CObjectInstanceNode*> nodes;
};
// By object index; each array on its own, so that growing the table moves none of them.
std::vector<std::unique_ptr<ObjectArrays>> s_Objects;
// The instances of each object and its descendants, by object index. Only the start of a with-statement reads
// them, and it copies what it needs before any code runs: no walk holds one of these across an event.
std::vector<StandingArray<CInstance*>> s_Recursive;

size_t ArrayIndex(const CObject* object)
{
    // An index outside the table's range shares slot 0: the array is then taken again whenever they alternate.
    return object->m_Index >= 0 && object->m_Index <= OBJECT_INDEX_MAX ? size_t(object->m_Index) : 0;
}
} // namespace

void Walk_TakeActive(const InstanceList* list, CInstance* const** items, int32_t* count)
{
    StandingArray<CInstance*>& a = s_Active;
    if (!a.Holds(list, list->m_pFirst, list->m_Count))
    {
        a.items.clear();
        for (CInstance* instance = list->m_pFirst; instance != nullptr; instance = instance->m_pNext)
            a.items.push_back(instance);
        a.items.insert(a.items.end(), WALK_ARRAY_PADDING, nullptr);
        a.Taken(list, list->m_pFirst, list->m_Count);
    }
    *items = a.items.data();
    *count = int32_t(a.items.size()) - WALK_ARRAY_PADDING;
}

void Walk_TakeObject(const CObject* object, CInstance* const** instances, CObjectInstanceNode* const** nodes,
                     int32_t* count)
{
    const CObjectInstanceList* list = &object->m_Instances;
    const size_t index = ArrayIndex(object);
    if (index >= s_Objects.size()) s_Objects.resize(index + 1);
    std::unique_ptr<ObjectArrays>& slot = s_Objects[index];
    if (slot == nullptr) slot = std::make_unique<ObjectArrays>();
    ObjectArrays& a = *slot;
    if (!a.instances.Holds(list, list->m_pFirst, list->m_Count))
    {
        a.instances.items.clear();
        a.nodes.clear();
        for (CObjectInstanceNode* node = list->m_pFirst; node != nullptr; node = node->m_pNext)
        {
            a.instances.items.push_back(node->m_pInstance);
            a.nodes.push_back(node);
        }
        a.instances.items.insert(a.instances.items.end(), WALK_ARRAY_PADDING, nullptr);
        a.nodes.insert(a.nodes.end(), WALK_ARRAY_PADDING, nullptr);
        a.instances.Taken(list, list->m_pFirst, list->m_Count);
    }
    *instances = a.instances.items.data();
    *nodes = a.nodes.data();
    *count = int32_t(a.nodes.size()) - WALK_ARRAY_PADDING;
}

void Walk_TakeObjectRecursive(const CObject* object, CInstance* const** instances, int32_t* count)
{
    const CObjectInstanceList* list = &object->m_InstancesRecursive;
    const size_t index = ArrayIndex(object);
    if (index >= s_Recursive.size()) s_Recursive.resize(index + 1);
    StandingArray<CInstance*>& a = s_Recursive[index];
    if (!a.Holds(list, list->m_pFirst, list->m_Count))
    {
        a.items.clear();
        for (CObjectInstanceNode* node = list->m_pFirst; node != nullptr; node = node->m_pNext)
            a.items.push_back(node->m_pInstance);
        a.items.insert(a.items.end(), WALK_ARRAY_PADDING, nullptr);
        a.Taken(list, list->m_pFirst, list->m_Count, false);
    }
    *instances = a.items.data();
    *count = int32_t(a.items.size()) - WALK_ARRAY_PADDING;
}

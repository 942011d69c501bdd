// The object table: the object map, the OBJT reader, preparation, and objects added and deleted at run time.
#include "Files/Object/Object_Main.h"

#include "Files/Base/Container.h"
#include "Files/Object/Event_Main.h"
#include "Files/Instance/Instance.h"
#include "Platform/Assert.h"
#include "Platform/Console.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

HashMap<CObject>* g_pObjectMap = nullptr;
int32_t g_ObjectCount = 0;
uint32_t g_ObjectSpriteMarks = 0;

namespace
{
constexpr int32_t OBJECT_MAP_BUCKETS = 512;

// Deleted objects, out of the map, until the frame is between stages: the code running may be one of their
// events' (bytecode reads it again when a script it called returns), and a walk may be going along their
// instance lists.
std::vector<CObject*> s_Retired;
} // namespace

void Object_FreeRetired()
{
    // Taken first: freeing an object never deletes another, but the list stays consistent if it did.
    std::vector<CObject*> retired;
    retired.swap(s_Retired);
    for (CObject* object : retired)
        delete object;
}

void Object_Init()
{
    Object_ClearAll();
    g_pObjectMap = new HashMap<CObject>(OBJECT_MAP_BUCKETS);
}

bool Object_Load(uint8_t* data, uint32_t size, uint8_t* container)
{
    if (container == nullptr || container != g_Container.base || !Container_Holds(data, size))
    {
        Container_Error("the object list does not belong to the loaded container");
        return false;
    }
    const int32_t count = Container_ListCount(data, size);
    if (count < 0 || count > OBJECT_INDEX_MAX + 1)
    {
        Container_Error("the object list does not fit in its chunk");
        return false;
    }
    if (g_pObjectMap == nullptr) g_pObjectMap = new HashMap<CObject>(OBJECT_MAP_BUCKETS);
    g_ObjectCount = count;

    ContainerAllowance allowance(g_Container.size);
    bool ok = true;
    for (int32_t i = 0; i < count && ok; ++i)
    {
        const uint32_t offset = Container_ReadU32(data + 4 + 4 * size_t(i));
        if (offset == 0) continue;
        const uint8_t* record = Container_At(offset, 4);
        const char* name = record != nullptr ? Container_Text(Container_ReadU32(record)) : nullptr;
        if (record == nullptr || name == nullptr)
        {
            Container_Error("object %d: its record or name lies outside the container", i);
            ok = false;
            break;
        }
        // The name is copied for each object that names it.
        if (!allowance.Charge(std::strlen(name) + 1, "the object names"))
        {
            ok = false;
            break;
        }
        auto* object = new CObject(i);
        ok = object->LoadFromChunk(record, &allowance);
        object->SetName(name);
        g_pObjectMap->Insert(i, object);
    }
    Object_LinkParents();
    return ok;
}

bool Object_Prepare()
{
    RunnerConsole.Output("Preparing %d objects:\n", g_ObjectCount);
    if (g_pObjectMap == nullptr) return true;
    HashIterator<CObject> it;
    for (CObject* object = it.Begin(g_pObjectMap); object != nullptr; object = it.Next())
    {
        RunnerConsole.Output("\tObjects %d: %s\n", object->m_Index, object->m_pName != nullptr ? object->m_pName : "");
        g_EventObject = object->m_Index;
        if (!object->Prepare()) return false;
    }
    Object_LinkParents();
    return true;
}

void Object_LinkParents()
{
    Object_ChainsChanged();
    if (g_pObjectMap == nullptr) return;
    HashIterator<CObject> it;
    for (CObject* object = it.Begin(g_pObjectMap); object != nullptr; object = it.Next())
    {
        CObject* parent = object->GetParent();
        if (parent != nullptr) object->m_pParent = parent;
    }
}

uint32_t g_ObjectChainStamp = 1;

void Object_ChainsChanged()
{
    Event_TablesChanged();
    if (++g_ObjectChainStamp == 0) ++g_ObjectChainStamp;
}

int32_t Object_Add()
{
    // Indices past the last object index name instances wherever an object or an instance may be named.
    if (g_ObjectCount > OBJECT_INDEX_MAX) return -1;
    if (g_pObjectMap == nullptr) g_pObjectMap = new HashMap<CObject>(OBJECT_MAP_BUCKETS);
    int32_t index = g_ObjectCount;
    auto* object = new CObject(index);
    char name[32];
    std::snprintf(name, sizeof(name), "__newobject%d", index);
    object->SetName(name);
    g_pObjectMap->Insert(index, object);
    g_ObjectCount += 1;
    Object_ChainsChanged();
    return index;
}

namespace
{
// Calls visit(instance, a) for every instance of the object and of its descendants and every ancestor a of the
// object that holds it only through the object: the lists that a change of the object's parent, or its deletion,
// takes the instance out of, and those a new parent puts it in. Where the object lies on a parent cycle of the
// data, its ancestors are its descendants too: those on the instance's own way up to the object keep it.
template <typename Visit> void ForEachListingAbove(const CObject* object, Visit visit)
{
    HashIterator<CObject> it;
    std::vector<const CObject*> way;
    for (CObject* o = it.Begin(g_pObjectMap); o != nullptr; o = it.Next())
    {
        if (o->m_Instances.m_pFirst == nullptr || (o != object && !o->IsChildOf(object->m_Index))) continue;
        way.clear();
        int32_t steps = 0;
        for (const CObject* w = o; w != nullptr && w != object && steps <= g_ObjectCount; w = w->GetParent(), ++steps)
            way.push_back(w);
        std::sort(way.begin(), way.end());
        object->ForEachInChain(
            [&](CObject* a)
            {
                if (a == object || std::binary_search(way.begin(), way.end(), a)) return;
                for (CObjectInstanceNode* node = o->m_Instances.m_pFirst; node != nullptr; node = node->m_pNext)
                    visit(node->m_pInstance, a);
            });
    }
}
} // namespace

void Object_SetParent(CObject* object, int32_t parentIndex)
{
    ZV_ASSERT(object != nullptr && g_pObjectMap != nullptr, "a parent is set only on an object found in the table");
    const uint32_t before = g_ObjectChainStamp;
    ForEachListingAbove(object, [](CInstance* instance, CObject* a) { a->m_InstancesRecursive.Remove(instance); });
    object->m_ParentIndex = parentIndex < 0 ? -1 : parentIndex;
    object->m_pParent = parentIndex < 0 ? nullptr : FindObject(parentIndex);
    ForEachListingAbove(object, [](CInstance* instance, CObject* a) { a->m_InstancesRecursive.Append(instance); });
    Object_ChainsChanged();
    // Every list agrees with its chain again: what was listed consistently before still is.
    HashIterator<CObject> it;
    for (CObject* o = it.Begin(g_pObjectMap); o != nullptr; o = it.Next())
        for (CObjectInstanceNode* node = o->m_Instances.m_pFirst; node != nullptr; node = node->m_pNext)
            if (node->m_pInstance->m_ListedStamp == before) node->m_pInstance->m_ListedStamp = g_ObjectChainStamp;
}

void Object_ForgetIn(CInstance* instance, const CObject* object)
{
    if (instance == nullptr) return;
    if (instance->m_pObject == object) instance->m_pObject = nullptr;
    if (instance->m_pListedObject == object) instance->m_pListedObject = nullptr;
    // Changed away from the object in this stage, it leaves it only when the stage's queue is applied.
    if (instance->m_pPreviousObject == object) instance->m_pPreviousObject = nullptr;
}

bool Object_Delete(int32_t index)
{
    CObject* object = FindObject(index);
    if (object == nullptr) return true;
    // Nothing may keep pointing at the destroyed object: its instances lose their object, its children lose
    // their parent link (their indices stay as they were). The chain is cut below the object's ancestors, so
    // they lose the instances of the object and of every descendant: none could take them out later.
    ForEachListingAbove(object, [](CInstance* instance, CObject* a) { a->m_InstancesRecursive.Remove(instance); });
    for (CObjectInstanceNode* node = object->m_Instances.m_pFirst; node != nullptr; node = node->m_pNext)
        Object_ForgetIn(node->m_pInstance, object);
    HashIterator<CObject> it;
    for (CObject* other = it.Begin(g_pObjectMap); other != nullptr; other = it.Next())
        if (other->m_pParent == object) other->m_pParent = nullptr;
    g_pObjectMap->Delete(index, HASH_KEEP_VALUE);
    s_Retired.push_back(object);
    Object_ChainsChanged();
    return true;
}

CObject* FindObject(int32_t index)
{
    if (g_pObjectMap == nullptr) return nullptr;
    return g_pObjectMap->Find(index);
}

bool Object_Exists(int32_t index)
{
    return FindObject(index) != nullptr;
}

int32_t Object_Count()
{
    return g_ObjectCount;
}

const char* Object_GetName(int32_t index)
{
    CObject* object = FindObject(index);
    if (object == nullptr || object->m_pName == nullptr) return "<undefined>";
    return object->m_pName;
}

int32_t Object_Find(const char* name)
{
    if (name == nullptr || g_pObjectMap == nullptr) return -1;
    for (int32_t i = 0; i < g_ObjectCount; ++i)
    {
        CObject* object = FindObject(i);
        if (object != nullptr && object->m_pName != nullptr && std::strcmp(object->m_pName, name) == 0) return i;
    }
    return -1;
}

void Object_ResetInstanceLists()
{
    Object_ChainsChanged();
    if (g_pObjectMap == nullptr) return;
    HashIterator<CObject> it;
    for (CObject* object = it.Begin(g_pObjectMap); object != nullptr; object = it.Next())
    {
        object->m_Instances.Clear();
        object->m_InstancesRecursive.Clear();
    }
}

void Object_ClearAll()
{
    Object_ChainsChanged();
    Object_FreeRetired();
    if (g_pObjectMap != nullptr)
    {
        g_pObjectMap->Clear(HASH_DELETE_VALUE);
        delete g_pObjectMap;
        g_pObjectMap = nullptr;
    }
    g_ObjectCount = 0;
}

void Object_ShutdownStep() {}

// The object map and the instance lists of object definitions.
#include "Files/Run/Run_Object.h"

#include "Files/Run/Instance.h"
#include "Platform/MemoryManager.h"

#include <cstdio>
#include <cstring>

// Keeps object definitions in a hash map by index, each with two linked lists: the instances of
// exactly that object, and those of it and its descendants. Object_LinkParents turns parent
// indices into the pointers that AddInstance, RemoveInstance and IsChildOf climb, so it has to run
// before instances are added, or the ancestors' lists miss them. The lists own their nodes, not
// the instances.
HashMap<CObject>* g_pObjectMap = nullptr;
int32_t g_ObjectCount = 0;

namespace
{
const char* const kSource = "Files/Run/Run_Object";
constexpr int32_t kMaxObjectIndex = 99999;
} // namespace

void CObjectInstanceList::Append(CInstance* instance)
{
    // m_pNext is not assigned here, so walks that stop at null depend on the allocation returning
    // cleared memory.
    auto* node =
        static_cast<CObjectInstanceNode*>(MemoryManager::Alloc(sizeof(CObjectInstanceNode), kSource, __LINE__, true));
    node->m_pInstance = instance;
    node->m_pPrev = m_pLast;
    if (m_pLast != nullptr)
        m_pLast->m_pNext = node;
    else
        m_pFirst = node;
    m_pLast = node;
    ++m_Count;
}

void CObjectInstanceList::Remove(CInstance* instance)
{
    // A linear search from the head; only the first matching node goes, so an instance appended
    // twice needs two calls.
    CObjectInstanceNode* node = m_pFirst;
    while (node != nullptr && node->m_pInstance != instance)
        node = node->m_pNext;
    if (node == nullptr) return;
    if (node->m_pPrev != nullptr)
        node->m_pPrev->m_pNext = node->m_pNext;
    else
        m_pFirst = node->m_pNext;
    if (node->m_pNext != nullptr)
        node->m_pNext->m_pPrev = node->m_pPrev;
    else
        m_pLast = node->m_pPrev;
    MemoryManager::Free(node);
    --m_Count;
}

void CObjectInstanceList::Clear()
{
    CObjectInstanceNode* node = m_pFirst;
    while (node != nullptr)
    {
        // Read before the node is freed, since the link lives inside it.
        CObjectInstanceNode* next = node->m_pNext;
        MemoryManager::Free(node);
        node = next;
    }
    m_pFirst = nullptr;
    m_pLast = nullptr;
    m_Count = 0;
}

CObject::CObject(int32_t index)
    : m_Flags(OBJECT_FLAG_VISIBLE), m_SpriteIndex(-1), m_Depth(0), m_ParentIndex(-1), m_MaskIndex(-1), m_pName(nullptr),
      m_Index(index), m_pParent(nullptr)
{
}

CObject::~CObject()
{
    MemoryManager::Free(m_pName);
    m_Instances.Clear();
    m_InstancesRecursive.Clear();
}

void CObject::SetName(const char* name)
{
    // The old name is freed before the copy, so the argument must not point into it.
    MemoryManager::Free(m_pName);
    m_pName = nullptr;
    if (name != nullptr && name[0] != '\0')
    {
        size_t length = std::strlen(name);
        m_pName = static_cast<char*>(MemoryManager::Alloc(length + 1, kSource, __LINE__, false));
        std::memcpy(m_pName, name, length + 1);
    }
}

bool CObject::IsChildOf(int32_t objectIndex) const
{
    // A parent cycle in hand-made data must not hang the walk.
    int32_t steps = 0;
    // With 3 objects a sound chain has at most 2 ancestors; the bound lets the walk visit 4 before
    // giving up.
    for (const CObject* parent = m_pParent; parent != nullptr && steps <= g_ObjectCount; parent = parent->m_pParent)
    {
        if (parent->m_Index == objectIndex) return true;
        ++steps;
    }
    return false;
}

void CObject::AddInstance(CInstance* instance)
{
    m_Instances.Append(instance);
    int32_t steps = 0;
    // Starts at this object, so its own instances stand in both of its lists. In a two-object
    // cycle A-B-A, adding to A visits A, B and A, and A's recursive list gets the instance twice.
    for (CObject* object = this; object != nullptr && steps <= g_ObjectCount; object = object->m_pParent, ++steps)
        object->m_InstancesRecursive.Append(instance);
}

void CObject::RemoveInstance(CInstance* instance)
{
    m_Instances.Remove(instance);
    int32_t steps = 0;
    // Takes the same path and bound as AddInstance, so duplicates from a cycle are removed too,
    // provided parents and the object count have not changed in between.
    for (CObject* object = this; object != nullptr && steps <= g_ObjectCount; object = object->m_pParent, ++steps)
        object->m_InstancesRecursive.Remove(instance);
}

void Object_Init()
{
    Object_ClearAll();
    g_pObjectMap = new HashMap<CObject>(512);
}

void Object_ClearAll()
{
    if (g_pObjectMap != nullptr)
    {
        g_pObjectMap->Clear(HASH_DELETE_VALUE);
        delete g_pObjectMap;
        g_pObjectMap = nullptr;
    }
    g_ObjectCount = 0;
}

int32_t Object_Add()
{
    if (g_pObjectMap == nullptr) g_pObjectMap = new HashMap<CObject>(512);
    // The count doubles as the next index: with 5 objects the new one gets index 5 and the name
    // "__newobject5", and the count becomes 6.
    int32_t index = g_ObjectCount;
    auto* object = new CObject(index);
    char name[32];
    std::snprintf(name, sizeof(name), "__newobject%d", index);
    object->SetName(name);
    g_pObjectMap->Insert(index, object);
    g_ObjectCount += 1;
    return index;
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

const char* Object_GetName(int32_t index)
{
    CObject* object = FindObject(index);
    if (object == nullptr || object->m_pName == nullptr) return "<undefined>";
    return object->m_pName;
}

void Object_LinkParents()
{
    if (g_pObjectMap == nullptr) return;
    HashIterator<CObject> it;
    for (CObject* object = it.Begin(g_pObjectMap); object != nullptr; object = it.Next())
    {
        // A negative index means no parent. An index in range that names no object leaves
        // m_pParent as it was.
        if (object->m_ParentIndex < 0 || object->m_ParentIndex > kMaxObjectIndex) continue;
        CObject* parent = FindObject(object->m_ParentIndex);
        if (parent != nullptr) object->m_pParent = parent;
    }
}

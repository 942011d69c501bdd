// The running instance: construction with its defaults, its object, the depth-ordered list and the id map.
#include "Files/Run/Instance.h"

#include "Files/Code/Code_Variable.h"
#include "Files/Object/Object_Main.h"

// Builds instances from an object's defaults and keeps them reachable by id and in doubly linked
// lists. Construction binds the object and registers the instance in the object table; destruction
// undoes both. Entering the id map or an InstanceList is a separate step for the caller.
InstanceIdMap g_InstanceIdMap;

CInstance::CInstance(float x, float y, int32_t id, int32_t objectIndex, bool addToObjectList)
    : ZVObjectBase(g_VariableInstanceCount, VALUE_UNSET), m_BBoxDirty(1), m_Visible(1), m_Solid(0), m_Persistent(0),
      m_Marked(0), m_Deactivated(0), m_DestroyDone(0), m_CarriedIn(0), m_Created(0), m_CreationStamp(0), m_ID(id),
      m_ObjectIndex(0), m_pObject(nullptr), m_X(x), m_Y(y), m_pNext(nullptr), m_pPrev(nullptr), m_Depth(0.0f),
      m_ListDepth(0.0f)
{
    SetObjectIndex(objectIndex, addToObjectList);
    ZVObjectTable_Add(this);
    m_ObjectKind = OBJECT_KIND_INSTANCE;
}

CInstance::~CInstance()
{
    // No InstanceList is touched here, so an instance still linked must be removed from its list
    // first, or its neighbours keep pointers to it.
    if (m_pObject != nullptr) m_pObject->RemoveInstance(this);
    ZVObjectTable_Remove(this);
}

void CInstance::SetObjectIndex(int32_t objectIndex, bool addToObjectList)
{
    m_ObjectIndex = objectIndex;
    if (m_pObject != nullptr) m_pObject->RemoveInstance(this);
    if (m_ObjectIndex == -1) m_ObjectIndex = 0;
    m_pObject = FindObject(objectIndex);
    // With no such object, depth and flags keep their earlier values, and the null m_pObject makes
    // the destructor skip the removal.
    if (m_pObject == nullptr) return;
    if (addToObjectList) m_pObject->AddInstance(this);
    // Only m_Depth changes; m_ListDepth still holds the depth the instance was linked at, so its
    // list stays ordered.
    m_Depth = float(m_pObject->m_Depth);
    m_Solid = (m_pObject->m_Flags & OBJECT_FLAG_SOLID) != 0;
    m_Visible = (m_pObject->m_Flags & OBJECT_FLAG_VISIBLE) != 0;
    m_Persistent = (m_pObject->m_Flags & OBJECT_FLAG_PERSISTENT) != 0;
    m_BBoxDirty = 1;
}

void InstanceList::InsertByDepth(CInstance* instance)
{
    instance->m_ListDepth = instance->m_Depth;
    CInstance* before = m_pFirst;
    // Stops at the first strictly greater depth, so ties go last: 5 put into 0, 5, 10 lands before
    // the 10.
    while (before != nullptr && !(before->m_ListDepth > instance->m_Depth))
        before = before->m_pNext;
    if (before == nullptr)
    {
        Append(instance);
        return;
    }
    instance->m_pNext = before;
    instance->m_pPrev = before->m_pPrev;
    if (before->m_pPrev != nullptr)
        before->m_pPrev->m_pNext = instance;
    else
        m_pFirst = instance;
    before->m_pPrev = instance;
    ++m_Count;
}

void InstanceList::Append(CInstance* instance)
{
    instance->m_pNext = nullptr;
    instance->m_pPrev = m_pLast;
    if (m_pLast != nullptr)
        m_pLast->m_pNext = instance;
    else
        m_pFirst = instance;
    m_pLast = instance;
    ++m_Count;
}

void InstanceList::Remove(CInstance* instance)
{
    // No predecessor and not the head means the instance is not in this list, and the count stays
    // as it is.
    if (instance->m_pPrev != nullptr)
        instance->m_pPrev->m_pNext = instance->m_pNext;
    else if (m_pFirst == instance)
        m_pFirst = instance->m_pNext;
    else
        return;
    if (instance->m_pNext != nullptr)
        instance->m_pNext->m_pPrev = instance->m_pPrev;
    else
        m_pLast = instance->m_pPrev;
    instance->m_pNext = nullptr;
    instance->m_pPrev = nullptr;
    --m_Count;
}

CInstance* FindInstance(int32_t id)
{
    if (id < 0) return nullptr;
    return g_InstanceIdMap.Find(id);
}

void Instance_FreeAll()
{
    HashIterator<CInstance> it;
    CInstance* instance = it.Begin(&g_InstanceIdMap.m_Map);
    while (instance != nullptr)
    {
        // The key is read and the iterator advanced before the entry it stood on is deleted.
        int32_t id = it.Current()->m_Key;
        instance = it.Next();
        g_InstanceIdMap.Delete(id, HASH_DELETE_VALUE);
    }
    g_InstanceIdMap.Clear(HASH_DELETE_VALUE);
}

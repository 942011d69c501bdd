// The least of the object table that instances and variable targets need: object definitions with their
// parent and instance lists, kept in the object map by object index.
#pragma once

#include "Platform/Hash.h"

#include <cstdint>

class CInstance;

struct CObjectInstanceNode
{
    CObjectInstanceNode* m_pNext;
    CObjectInstanceNode* m_pPrev;
    CInstance* m_pInstance;
};

// Nodes are appended at the tail.
struct CObjectInstanceList
{
    void Append(CInstance* instance);
    // A missing entry is ignored.
    void Remove(CInstance* instance);
    void Clear();

    CObjectInstanceNode* m_pFirst = nullptr;
    CObjectInstanceNode* m_pLast = nullptr;
    int32_t m_Count = 0;
};

// Flags of an object definition.
constexpr uint32_t OBJECT_FLAG_SOLID = 1u << 0;
constexpr uint32_t OBJECT_FLAG_VISIBLE = 1u << 1;
constexpr uint32_t OBJECT_FLAG_PERSISTENT = 1u << 2;

class CObject
{
public:
    explicit CObject(int32_t index);
    ~CObject();
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    // Copies the text; an empty text leaves no name.
    void SetName(const char* name);
    // Whether the index is one of this object's ancestors (not the object itself).
    bool IsChildOf(int32_t objectIndex) const;
    // The direct list of this object and the all-instances lists of it and of every ancestor.
    void AddInstance(CInstance* instance);
    void RemoveInstance(CInstance* instance);

    uint32_t m_Flags;
    int32_t m_SpriteIndex;
    int32_t m_Depth;
    int32_t m_ParentIndex;
    int32_t m_MaskIndex;
    char* m_pName;
    int32_t m_Index;
    CObject* m_pParent;
    CObjectInstanceList m_Instances;          // instances whose object is exactly this one
    CObjectInstanceList m_InstancesRecursive; // instances of this object and of every descendant
};

// The object map: 512 buckets keyed by object index.
extern HashMap<CObject>* g_pObjectMap;
extern int32_t g_ObjectCount;

void Object_Init();
// Destroys every object and the map; the count becomes 0.
void Object_ClearAll();
// A new object with default fields named "__newobject" followed by its index; returns the index.
int32_t Object_Add();
bool Object_Exists(int32_t index);
// The object's name, "<undefined>" when there is none.
const char* Object_GetName(int32_t index);
void Object_LinkParents();

// The object of an index, null when absent.
CObject* FindObject(int32_t index);

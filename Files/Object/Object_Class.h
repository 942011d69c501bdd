// An object definition: its fields, physics settings, events by kind and number, and the lists of its
// instances.
#pragma once

#include "Platform/cARRAY.h"

#include <cstdint>

class CEvent;
class ContainerAllowance;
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

// Event kinds 0 to 11 each have a slot; time-line moments run as kind 100000 outside them.
constexpr int32_t OBJECT_EVENT_KINDS = 12;
// Object indices run from 0 to this; larger values name instances.
constexpr int32_t OBJECT_INDEX_MAX = 99999;

class CObject
{
public:
    explicit CObject(int32_t index);
    ~CObject();
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    // Back to the defaults of a new object: name, shape points and events freed, instance lists emptied.
    void Clear();
    // Copies the text; an empty text leaves no name.
    void SetName(const char* name);
    // Adopts an engine-memory text.
    void TakeName(char* name);
    // Reads an OBJT record of the loaded container (the name is set by the caller). False, with the
    // container error set, when a count or offset of the record leads outside the container, or when what
    // it reads and makes runs the chunk's allowance out.
    bool LoadFromChunk(const uint8_t* record, ContainerAllowance* allowance);
    bool Prepare();

    // The parent object when the parent index names an existing object.
    CObject* GetParent() const;
    // This object's own event; none for a number beyond the array, an empty slot or an event without
    // code. A negative number or a kind outside 0 to 11 is a fatal runtime error.
    CEvent* GetEvent(int32_t kind, int32_t number) const;
    // The event an instance of this object runs, found through the parent chain and, for collisions,
    // through the other object's ancestors; owner receives the object whose table holds it.
    CEvent* FindEvent(int32_t kind, int32_t number, CObject** owner = nullptr) const;
    // Whether this object or an ancestor has code for the event (no collision rule).
    bool HasEvent(int32_t kind, int32_t number) const;
    // Whether the index is one of this object's ancestors (not the object itself).
    bool IsChildOf(int32_t objectIndex) const;
    // The direct list of this object and the all-instances lists of it and of every ancestor.
    void AddInstance(CInstance* instance);
    void RemoveInstance(CInstance* instance);
    // visit(object) for this object and then each ancestor, each once: a parent cycle in hand-made data ends
    // the walk where it comes back to an object already visited. visit may not walk a chain itself.
    template <typename Visit> void ForEachInChain(Visit visit) const;

    uint32_t m_Flags;
    int32_t m_SpriteIndex;
    int32_t m_Depth;
    int32_t m_ParentIndex;
    int32_t m_MaskIndex;
    char* m_pName;
    int32_t m_Index;
    uint8_t m_UsesPhysics;
    uint8_t m_IsSensor;
    int32_t m_CollisionShape;
    int32_t m_Group;
    float m_Density;
    float m_Restitution;
    float m_LinearDamping;
    float m_AngularDamping;
    float m_Friction;
    uint8_t m_Awake;
    uint8_t m_Kinematic;
    int32_t m_PointCount;
    float* m_pShapePoints; // m_PointCount pairs {x, y}
    CObject* m_pParent;
    cARRAY_CLASS<CEvent> m_Events[OBJECT_EVENT_KINDS]; // indexed by event number
    CObjectInstanceList m_Instances;                   // instances whose object is exactly this one
    CObjectInstanceList m_InstancesRecursive;          // instances of this object and of every descendant
    mutable uint64_t m_ChainWalk = 0;                  // the last ForEachInChain that visited this object
};

// Counts the walks of ForEachInChain; 64 bits, so that no mark left by an earlier walk is ever taken again.
extern uint64_t g_ObjectChainWalk;

template <typename Visit> void CObject::ForEachInChain(Visit visit) const
{
    const uint64_t walk = ++g_ObjectChainWalk;
    for (CObject* o = const_cast<CObject*>(this); o != nullptr && o->m_ChainWalk != walk; o = o->GetParent())
    {
        o->m_ChainWalk = walk;
        visit(o);
    }
}

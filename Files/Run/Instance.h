// A running instance of an object, the instance-id map and the depth-ordered instance list of a room.
#pragma once

#include "Files/Run/ObjectBase.h"
#include "Platform/Hash.h"

#include <cstdint>

class CObject;

class CInstance : public ZVObjectBase
{
public:
    // The slots are one per instance variable (g_VariableInstanceCount), all unset; the room, not the
    // constructor, puts the instance into the id map and a room list.
    CInstance(float x, float y, int32_t id, int32_t objectIndex, bool addToObjectList);
    ~CInstance() override;

    void SetObjectIndex(int32_t objectIndex, bool addToObjectList);
    // Neither marked for deletion nor deactivated.
    bool IsActive() const { return !m_Marked && !m_Deactivated; }

    uint8_t m_BBoxDirty;
    uint8_t m_Visible;
    uint8_t m_Solid;
    uint8_t m_Persistent;
    uint8_t m_Marked;
    uint8_t m_Deactivated;
    uint8_t m_DestroyDone;
    uint8_t m_CarriedIn;
    uint8_t m_Created;
    uint64_t m_CreationStamp;
    int32_t m_ID;
    int32_t m_ObjectIndex;
    CObject* m_pObject;
    float m_X;
    float m_Y;
    CInstance* m_pNext;
    CInstance* m_pPrev;
    float m_Depth;
    float m_ListDepth;
    int32_t m_TimelineIndex = -1;
    float m_TimelinePositionPrevious = 0.0f; // at the start of the last time-line step
    float m_TimelinePosition = 0.0f;
    float m_TimelineSpeed = 1.0f;
    uint8_t m_TimelineRunning = 0;
    uint8_t m_TimelineLoop = 0;
    int32_t m_LayerID = -1; // the layer holding the instance
    uint8_t m_OnLayer = 0;  // registered with that layer
};

// Instances linked through m_pNext and m_pPrev; a room's active list is ordered by ascending depth, earlier
// insertions first among equal depths.
struct InstanceList
{
    void InsertByDepth(CInstance* instance);
    void Append(CInstance* instance);
    void Remove(CInstance* instance);

    CInstance* m_pFirst = nullptr;
    CInstance* m_pLast = nullptr;
    int32_t m_Count = 0;
};

// Ownership modes of Delete and Clear: HASH_DELETE_VALUE, HASH_FREE_VALUE, HASH_DESTRUCT_FREE.
class InstanceIdMap
{
public:
    InstanceIdMap() : m_Map(512) {}

    void Insert(int32_t id, CInstance* instance) { m_Map.Insert(id, instance); }
    CInstance* Find(int32_t id) const { return m_Map.Find(id); }
    // Unlinks the first node of the id; the instance is left alone.
    bool Remove(int32_t id) { return m_Map.Delete(id, HASH_KEEP_VALUE); }
    bool Delete(int32_t id, int32_t mode) { return m_Map.Delete(id, mode); }
    void Clear(int32_t mode) { m_Map.Clear(mode); }
    int32_t Count() const { return m_Map.m_Count; }

    HashMap<CInstance> m_Map;
};
extern InstanceIdMap g_InstanceIdMap;

// The instance of an id, null for an absent or negative id.
CInstance* FindInstance(int32_t id);
// Shut-down: deletes every instance of the id map.
void Instance_FreeAll();

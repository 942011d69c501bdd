// A running instance of an object, the instance-id map and the depth-ordered instance list of a room.
#pragma once

#include "Files/Base/ObjectBase.h"
#include "Files/Base/RunConfig.h"
#include "Files/Instance/CollisionGrid.h"
#include "Files/Instance/Instance_Script.h"
#include "Platform/Hash.h"

#include <cstddef>
#include <cstdint>
#include <new>

class CCode;
class CObject;
class CPhysicsObject;
class CPhysicsWorld;
class CRoom;
class CSkeletonInstance;
class IBuffer;

constexpr int32_t INSTANCE_ALARM_COUNT = 12;

// Aligned to a cache line so that the fields read by every pass share as few lines as they can.
class alignas(64) CInstance : public ZVObjectBase
{
public:
    // The slots are one per instance variable (g_VariableInstanceCount), all unset; the room, not the
    // constructor, puts the instance into the id map and a room list.
    CInstance(float x, float y, int32_t id, int32_t objectIndex, bool addToObjectList);
    ~CInstance() override;

    // Instances come from cells of their own size kept close together (Instance_Memory.cpp).
    static void* operator new(size_t size, std::align_val_t alignment);
    static void operator delete(void* memory, size_t size, std::align_val_t alignment);

    // Neither marked for deletion nor deactivated.
    bool IsActive() const { return !m_Marked && !m_Deactivated; }

    void SetPosition(float x, float y);
    void SetMaskIndex(int32_t mask);
    void SetImageXScale(float value);
    void SetImageYScale(float value);
    void SetImageAngle(float value);
    void SetSpriteIndex(int32_t sprite);
    void SetObjectIndex(int32_t objectIndex, bool addToObjectList);
    // The two halves of an object change: at once, and after the current stage from the run loop's queue.
    void ChangeObject(int32_t objectIndex);
    void ApplyObjectChange();

    void SetDirection(float value);
    void SetSpeed(float value);
    void SetHSpeed(float value);
    void SetVSpeed(float value);
    void AddMotion(float direction, float amount);
    void ApplyFrictionGravity();
    void SetFriction(float value);
    void SetGravity(float value);
    void UpdateHVSpeed();
    void UpdateDirectionSpeed();

    // Indexes outside 0 to 11 read -1 and are not written.
    int32_t GetAlarm(int32_t index) const;
    void SetAlarm(int32_t index, int32_t value);

    void SetPathPosition(float value);
    void SetPathPositionPrevious(float value);
    void SetPathSpeed(float value) { m_PathSpeed = value; }
    void StartPath(int32_t path, float speed, float scale, float orientation, bool relative, int32_t endAction);
    // True when an end of the path was reached while the path speed was not zero.
    bool AdvancePath();
    // Back to the previous path position, on the path where it lay: a step that continued the path past its end
    // has moved the path on, and the position it had before lies on the path as it was before that step.
    void ReturnToPreviousPathPosition();

    CSkeletonInstance* GetSkeletonInstance();
    int32_t GetImageNumber();

    // Builds the body in the room's physics world when the object asks for physics and its shape is sound.
    void CreatePhysicsBody(CRoom* room);
    // Any old body goes first.
    void RecreatePhysicsBody(CRoom* room);
    // The body of a new object: in the current room's world, or, for an instance of a room not being played
    // (a kept room's, reached by its id), in the world its old body was in, the one of the room that holds it.
    void ChangePhysicsBody(CRoom* current);
    void DestroyPhysicsBody();
    void CreatePhysicsBodyIn(CPhysicsWorld* world);

    void CopyFrom(const CInstance* source, bool addToObjectList);
    // The script values that name the other instance name this one from now on: this one goes on as it (a
    // persistent instance carried to the next room as a copy of itself).
    void TakeOverScriptReferences(CInstance* other);
    // With the script object runtime on: the accessor properties through which script code reads and writes the
    // built-in variables. They are the runtime's, not saved: an instance read back gets them again.
    void AddScriptAccessors();
    void Serialise(IBuffer* buffer);
    // False when the stream is short or corrupt; the fields read before the fault keep their new values.
    bool Deserialise(IBuffer* buffer, bool addActive);

    // The mask sprite is mask_index when it is 0 or more, else sprite_index.
    int32_t GetMaskSpriteIndex() const { return m_MaskIndex >= 0 ? m_MaskIndex : m_SpriteIndex; }
    void ComputeBoundingBox();
    bool CollidesWithPoint(float x, float y, bool precise);
    bool CollidesWithRectangle(float x1, float y1, float x2, float y2, bool precise);
    bool CollidesWithEllipse(float x1, float y1, float x2, float y2, bool precise);
    bool CollidesWithLine(float x1, float y1, float x2, float y2, bool precise);
    bool CollidesWithInstance(CInstance* other, bool precise);

    // Every change that may move the box goes through here, so that the collision grid files it again.
    void MarkBBoxDirty()
    {
        m_BBoxDirty = 1;
        if (m_Grid.epoch != 0) CollisionGrid_Touch(this);
    }

    // What every pass of a frame reads comes first and starts a cache line of its own (the base's fields fill
    // the line before it): the walks' checks, the animation's fields and the positions a step reads share this
    // one line, so that the animation pass and a step pass each touch one line an instance, and a room of many
    // instances keeps what the frame reads small enough to stay near the core.
    alignas(64) uint8_t m_Marked;
    uint8_t m_Deactivated;
    uint8_t m_TimelineRunning;
    uint8_t m_BBoxDirty;
    int32_t m_ObjectIndex;
    uint64_t m_CreationStamp;
    float m_X;
    float m_Y;
    float m_XPrevious;
    float m_YPrevious;
    int32_t m_PathIndex;
    float m_PathPosition;
    float m_PathPositionPrevious;
    float m_Speed;
    float m_ImageIndex;
    float m_ImageSpeed;
    int32_t m_SpriteIndex;
    int32_t m_TimelineIndex;
    // The second line: the motion pass (which runs only while some instance may move), then what events and
    // the lists read most.
    float m_HSpeed;
    float m_VSpeed;
    float m_Friction;
    float m_Gravity;
    float m_Direction;
    float m_GravityDirection;
    CInstance* m_pNext;
    CObject* m_pObject;
    CInstance* m_pPrev;

    uint8_t m_Visible;
    uint8_t m_Solid;
    uint8_t m_Persistent;
    uint8_t m_DestroyDone;
    uint8_t m_CarriedIn;
    uint8_t m_Created;
    uint8_t m_Precise;
    uint8_t m_TimelineLoop;
    uint8_t m_OutsideRoom;
    uint8_t m_OnLayer;
    int32_t m_ID;
    CPhysicsObject* m_pPhysicsObject;
    CSkeletonInstance* m_pSkeleton;
    float m_ImageXScale;
    float m_ImageYScale;
    float m_ImageAngle;
    float m_ImageAlpha;
    uint32_t m_ImageBlend;
    int32_t m_MaskIndex;
    float m_XStart;
    float m_YStart;
    int32_t m_BBoxLeft;
    int32_t m_BBoxTop;
    int32_t m_BBoxRight;
    int32_t m_BBoxBottom;
    int32_t m_Alarms[INSTANCE_ALARM_COUNT];
    float m_PathSpeed;
    float m_PathScale;
    float m_PathOrientation;
    int32_t m_PathEndAction;
    float m_PathXStart;
    float m_PathYStart;
    // The path origin before the last path step (or as the path was started), where the previous path position
    // lies; not saved: a loaded instance has taken no step yet.
    float m_PathXStartPrevious;
    float m_PathYStartPrevious;
    float m_TimelinePositionPrevious; // at the start of the last time-line step
    float m_TimelinePosition;
    float m_TimelineSpeed;
    CCode* m_pCreationCode;
    CObject* m_pPreviousObject;
    int32_t m_MouseState; // bits 0-1: 1 over, 2 not over; bits 2-3: what changed at the last check
    int32_t m_LayerID;
    float m_Depth;
    float m_ListDepth;
    CollisionGridEntry m_Grid;
    // The object whose AddInstance put it into the object lists (its own and its ancestors' recursive ones),
    // and the parent stamp then; a stamp of 0 means its list membership is not known.
    CObject* m_pListedObject;
    uint32_t m_ListedStamp;
    // The room list that holds the instance (its active or its inactive list), null in none. Its deactivated
    // flag alone cannot tell: a (de)activation moves it only when the queues are applied.
    InstanceList* m_pList = nullptr;
    // For each of the run loop's queues (object change, depth change, activation), the generation of the queue
    // when it took the instance: a queue's generation moves on each time it is emptied, so any other number means
    // the instance is not on it.
    uint64_t m_QueueGeneration[3] = {0, 0, 0};

private:
    void DeleteSkeleton();
    // Refreshes the box from the skeleton state when it can give one; true when it did.
    bool RefreshSkeletonBox();
    void PrepareBox();
    bool SkeletonCollision(CInstance* other, bool precise);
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
    // The first instance of the id that the room list holds, null when none: another room's instance may come
    // first with the same id (a room assigned at run time holds instances with the ids of its source's).
    CInstance* FindInList(int32_t id, const InstanceList* list) const
    {
        const HashBucket<CInstance>& bucket = m_Map.m_pBuckets[uint32_t(id) & uint32_t(m_Map.m_Mask)];
        for (const HashNode<CInstance>* node = bucket.m_pFirst; node != nullptr; node = node->m_pNext)
            if (node->m_Key == id && node->m_pValue != nullptr && node->m_pValue->m_pList == list)
                return node->m_pValue;
        return nullptr;
    }
    // The first instance of the id that one of the two lists holds, null when neither holds one.
    CInstance* FindInLists(int32_t id, const InstanceList* a, const InstanceList* b) const
    {
        const HashBucket<CInstance>& bucket = m_Map.m_pBuckets[uint32_t(id) & uint32_t(m_Map.m_Mask)];
        for (const HashNode<CInstance>* node = bucket.m_pFirst; node != nullptr; node = node->m_pNext)
            if (node->m_Key == id && node->m_pValue != nullptr &&
                (node->m_pValue->m_pList == a || node->m_pValue->m_pList == b))
                return node->m_pValue;
        return nullptr;
    }
    // Whether a node of the id names this very instance; the instance itself is not touched, so it may be gone.
    bool Holds(int32_t id, const CInstance* instance) const
    {
        const HashBucket<CInstance>& bucket = m_Map.m_pBuckets[uint32_t(id) & uint32_t(m_Map.m_Mask)];
        for (const HashNode<CInstance>* node = bucket.m_pFirst; node != nullptr; node = node->m_pNext)
            if (node->m_Key == id && node->m_pValue == instance) return true;
        return false;
    }
    // Unlinks the first node of the id; the instance is left alone.
    bool Remove(int32_t id) { return m_Map.Delete(id, HASH_KEEP_VALUE); }
    // Unlinks the node of the id that names this very instance, wherever it stands among other nodes of the
    // same id (a room assigned at run time holds instances with the ids of live ones); the rest keep their order.
    bool RemoveInstance(int32_t id, const CInstance* instance)
    {
        HashBucket<CInstance>& bucket = m_Map.m_pBuckets[uint32_t(id) & uint32_t(m_Map.m_Mask)];
        for (HashNode<CInstance>* node = bucket.m_pFirst; node != nullptr; node = node->m_pNext)
        {
            if (node->m_Key != id || node->m_pValue != instance) continue;
            (node->m_pPrev != nullptr ? node->m_pPrev->m_pNext : bucket.m_pFirst) = node->m_pNext;
            (node->m_pNext != nullptr ? node->m_pNext->m_pPrev : bucket.m_pLast) = node->m_pPrev;
            MemoryManager::Free(node);
            --m_Map.m_Count;
            return true;
        }
        return false;
    }
    bool Delete(int32_t id, int32_t mode) { return m_Map.Delete(id, mode); }
    void Clear(int32_t mode) { m_Map.Clear(mode); }
    int32_t Count() const { return m_Map.m_Count; }

    HashMap<CInstance> m_Map;
};
extern InstanceIdMap g_InstanceIdMap;

// Moves whenever an instance joins or leaves any instance list, a room's or an object's: an array taken of a
// list under an earlier value may no longer hold its order.
extern uint32_t g_InstanceListsVersion;
// Every join or leave of an instance list goes through here.
inline void Instance_ListsChanged()
{
    ++g_InstanceListsVersion;
    ++g_WalkArrayGeneration;
}

// Set whenever an instance may have been marked for deletion (or a marked one joined a list); the frame
// sweeps the room only then, so a frame in which nothing was destroyed does not walk the room again.
extern bool g_InstanceMarkPending;

// Set whenever an instance may have come to need the motion pass: a speed, friction, gravity or path was
// set, or an instance joined a list. The motion pass clears it when it finds no instance that may move, and
// is skipped while it stays clear.
extern bool g_InstanceMotionPending;

// The last instance id handed out; the game-data header sets it at load.
extern int32_t g_InstanceLastId;
// The next instance id: the counter plus 1, stored back. An id below the first instance id (objects and the
// keywords) or past the largest starts again at the first, and an id that an instance of the id map holds is
// passed over, so a new id is never that of another live instance.
int32_t Instance_NewId();

// Shut-down: deletes every instance of the id map.
void Instance_FreeAll();

// Values within 0.0001 of a whole number (nearest, ties to even) become that number.
float Instance_Snap(float value);
// Degrees to radians in single precision.
float Instance_Radians(float degrees);
// The single-precision floating remainder of a by b.
float Math_FModF(float a, float b);

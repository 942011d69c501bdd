// The running instance: construction with its defaults, its object and sprite, copying, the depth-ordered
// list and the id map.
#include "Files/Instance/Instance.h"

#include "Files/Animation/Skeleton.h"
#include "Files/Base/Code_Targets.h"
#include "Files/Base/VariableList.h"
#include "Files/Instance/InstanceQueue.h"
#include "Files/Object/Event_Main.h"
#include "Files/Object/Object_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Sprite/Sprite_Main.h"

#include <climits>
#include <cmath>

InstanceIdMap g_InstanceIdMap;
bool g_InstanceMarkPending = false;
bool g_InstanceMotionPending = true;
uint32_t g_InstanceListsVersion = 0;

namespace
{
// Only references are dropped and taken: an owned pointer in either cell belongs to whoever put it there.
void CopySlot(RValue* cell, const RValue* value)
{
    uint32_t oldKind = cell->Kind();
    if (oldKind == VALUE_STRING || oldKind == VALUE_ARRAY) RValueRelease(cell);
    cell->v64 = value->v64;
    RValue_AddReference(value, cell);
    cell->kind = value->kind;
    cell->flags = value->flags;
}
} // namespace
int32_t g_InstanceLastId = 100000;

CInstance::CInstance(float x, float y, int32_t id, int32_t objectIndex, bool addToObjectList)
    : ZVObjectBase(g_VariableInstanceCount, VALUE_UNSET), m_Marked(0), m_Deactivated(0), m_TimelineRunning(0),
      m_BBoxDirty(1), m_ObjectIndex(0), m_CreationStamp(g_StageCounter), m_X(x), m_Y(y), m_XPrevious(x),
      m_YPrevious(y), m_PathIndex(-1), m_PathPosition(0.0f), m_PathPositionPrevious(0.0f), m_Speed(0.0f),
      m_ImageIndex(0.0f), m_ImageSpeed(1.0f), m_SpriteIndex(-1), m_TimelineIndex(-1), m_HSpeed(0.0f), m_VSpeed(0.0f),
      m_Friction(0.0f), m_Gravity(0.0f), m_Direction(0.0f), m_GravityDirection(270.0f), m_pNext(nullptr),
      m_pObject(nullptr), m_pPrev(nullptr), m_Visible(1), m_Solid(0), m_Persistent(0), m_DestroyDone(0), m_CarriedIn(0),
      m_Created(0), m_Precise(0), m_TimelineLoop(0), m_OutsideRoom(0), m_OnLayer(0), m_ID(id),
      m_pPhysicsObject(nullptr), m_pSkeleton(nullptr), m_ImageXScale(1.0f), m_ImageYScale(1.0f), m_ImageAngle(0.0f),
      m_ImageAlpha(1.0f), m_ImageBlend(0xFFFFFF), m_MaskIndex(-1), m_XStart(x), m_YStart(y), m_BBoxLeft(0),
      m_BBoxTop(0), m_BBoxRight(0), m_BBoxBottom(0), m_PathSpeed(0.0f), m_PathScale(1.0f), m_PathOrientation(0.0f),
      m_PathEndAction(0), m_PathXStart(0.0f), m_PathYStart(0.0f), m_PathXStartPrevious(0.0f),
      m_PathYStartPrevious(0.0f), m_TimelinePositionPrevious(0.0f), m_TimelinePosition(0.0f), m_TimelineSpeed(1.0f),
      m_pCreationCode(nullptr), m_pPreviousObject(nullptr), m_MouseState(2), m_LayerID(-1), m_Depth(0.0f),
      m_ListDepth(0.0f), m_pListedObject(nullptr), m_ListedStamp(g_ObjectChainStamp)
{
    for (int32_t& alarm : m_Alarms)
        alarm = -1;
    SetObjectIndex(objectIndex, addToObjectList);
    // The object's sprite may have moved the frame; a new instance always starts on frame 0.
    m_ImageIndex = 0.0f;
    MarkBBoxDirty();
    ZVObjectTable_Add(this);
    m_ObjectKind = OBJECT_KIND_INSTANCE;
    AddScriptAccessors();
}

void CInstance::AddScriptAccessors()
{
    if (g_ObjectModel && g_pInstanceAccessorsAdd != nullptr) g_pInstanceAccessorsAdd(this);
}

CInstance::~CInstance()
{
    CollisionGrid_Forget(this);
    if (m_pObject != nullptr) m_pObject->RemoveInstance(this);
    // An object change not applied yet leaves it listed under the object it had: deleted before the change
    // queue reaches it (a room change's events sweep their marked instances at once), it must leave that too.
    if (m_pPreviousObject != nullptr && m_pPreviousObject != m_pObject) m_pPreviousObject->RemoveInstance(this);
    DestroyPhysicsBody();
    DeleteSkeleton();
    // Script objects do not own what they point at: a global or a property may still hold this instance.
    ZVObject_Forget(this);
    ZVObjectTable_Remove(this);
}

void CInstance::TakeOverScriptReferences(CInstance* other)
{
    ZVObject_Retarget(other, this);
}

void CInstance::DeleteSkeleton()
{
    if (m_pSkeleton == nullptr) return;
    m_pSkeleton->Destroy();
    delete m_pSkeleton;
    m_pSkeleton = nullptr;
}

void CInstance::SetObjectIndex(int32_t objectIndex, bool addToObjectList)
{
    m_ObjectIndex = objectIndex;
    if (m_pObject != nullptr) m_pObject->RemoveInstance(this);
    if (m_ObjectIndex == -1) m_ObjectIndex = 0;
    m_pObject = FindObject(objectIndex);
    if (m_pObject == nullptr) return;
    if (addToObjectList) m_pObject->AddInstance(this);
    m_MaskIndex = m_pObject->m_MaskIndex;
    m_Depth = float(m_pObject->m_Depth);
    m_Solid = (m_pObject->m_Flags & OBJECT_FLAG_SOLID) != 0;
    m_Visible = (m_pObject->m_Flags & OBJECT_FLAG_VISIBLE) != 0;
    m_Persistent = (m_pObject->m_Flags & OBJECT_FLAG_PERSISTENT) != 0;
    SetSpriteIndex(m_pObject->m_SpriteIndex);
    MarkBBoxDirty();
}

void CInstance::ChangeObject(int32_t objectIndex)
{
    g_ObjectChangeQueue.Add(this);
    if (m_pPreviousObject == nullptr) m_pPreviousObject = m_pObject;
    m_ObjectIndex = objectIndex;
    m_pObject = FindObject(objectIndex);
    if (m_pObject == nullptr) return;
    m_MaskIndex = m_pObject->m_MaskIndex;
    m_Depth = float(m_pObject->m_Depth);
    m_Solid = (m_pObject->m_Flags & OBJECT_FLAG_SOLID) != 0;
    m_Visible = (m_pObject->m_Flags & OBJECT_FLAG_VISIBLE) != 0;
    m_Persistent = (m_pObject->m_Flags & OBJECT_FLAG_PERSISTENT) != 0;
    SetSpriteIndex(m_pObject->m_SpriteIndex);
    g_DepthChangeQueue.Add(this);
    ChangePhysicsBody(Run_Room);
    MarkBBoxDirty();
}

void CInstance::ApplyObjectChange()
{
    if (m_pPreviousObject != nullptr)
    {
        m_pPreviousObject->RemoveInstance(this);
        m_pPreviousObject = nullptr;
    }
    // One activated in this stage still sits in the inactive list; the activation lists it with its object. One
    // of a room not being played (a room asset's, a kept room's) is listed by entering its room.
    const bool listedLater = Run_Room != nullptr && m_pList != nullptr && m_pList != &Run_Room->m_Active;
    if (m_pObject != nullptr && !listedLater) m_pObject->AddInstance(this);
    if (Run_Room != nullptr && m_pList == &Run_Room->m_Active)
    {
        Run_Room->m_Active.Remove(this);
        Run_Room->m_Active.InsertByDepth(this);
    }
}

void CInstance::SetPosition(float x, float y)
{
    if (x == m_X && y == m_Y) return;
    m_X = x;
    m_Y = y;
    MarkBBoxDirty();
}

void CInstance::SetMaskIndex(int32_t mask)
{
    if (mask == m_MaskIndex) return;
    m_MaskIndex = mask;
    MarkBBoxDirty();
}

void CInstance::SetImageXScale(float value)
{
    if (value == m_ImageXScale) return;
    m_ImageXScale = value;
    MarkBBoxDirty();
}

void CInstance::SetImageYScale(float value)
{
    if (value == m_ImageYScale) return;
    m_ImageYScale = value;
    MarkBBoxDirty();
}

void CInstance::SetImageAngle(float value)
{
    if (value == m_ImageAngle) return;
    m_ImageAngle = value;
    MarkBBoxDirty();
}

void CInstance::SetSpriteIndex(int32_t sprite)
{
    m_SpriteIndex = sprite;
    int32_t frames = 0;
    if (CSprite* data = Sprite_Data(sprite); data != nullptr)
    {
        frames = data->m_NumFrames;
        DeleteSkeleton();
        GetSkeletonInstance();
    }
    MarkBBoxDirty();
    if (std::trunc(m_ImageIndex) >= float(frames) && m_ImageIndex > -1.0f) m_ImageIndex = 0.0f;
}

CSkeletonInstance* CInstance::GetSkeletonInstance()
{
    CSprite* sprite = Sprite_Data(m_SpriteIndex);
    const bool skeletal = sprite != nullptr && sprite->m_Kind == SPRITE_KIND_SKELETAL;
    // A state belongs to the skeleton it was made from: once the sprite is replaced or deleted under the
    // instance, the instance poses and collides as what the sprite is now.
    if (m_pSkeleton != nullptr)
    {
        const CSkeletonSprite* skeleton = skeletal ? sprite->m_pSkeletonSprite : nullptr;
        const bool current = skeleton != nullptr ? m_pSkeleton->MadeFrom(skeleton)
                                                 : skeletal && m_pSkeleton->m_pSprite == nullptr;
        if (!current) DeleteSkeleton();
    }
    if (skeletal && m_pSkeleton == nullptr) m_pSkeleton = new CSkeletonInstance(sprite->m_pSkeletonSprite);
    return m_pSkeleton;
}

int32_t CInstance::GetImageNumber()
{
    CSprite* sprite = Sprite_Data(m_SpriteIndex);
    if (sprite == nullptr) return 0;
    if (sprite->m_Kind != SPRITE_KIND_SKELETAL) return sprite->m_NumFrames;
    CSkeletonInstance* skeleton = GetSkeletonInstance();
    return skeleton != nullptr ? skeleton->GetFrameCount() : 0;
}

int32_t CInstance::GetAlarm(int32_t index) const
{
    return uint32_t(index) < uint32_t(INSTANCE_ALARM_COUNT) ? m_Alarms[index] : -1;
}

void CInstance::SetAlarm(int32_t index, int32_t value)
{
    if (uint32_t(index) < uint32_t(INSTANCE_ALARM_COUNT)) m_Alarms[index] = value;
}

void CInstance::CopyFrom(const CInstance* source, bool addToObjectList)
{
    if (m_pObject != nullptr) m_pObject->RemoveInstance(this);
    m_CarriedIn = 0;
    m_ID = source->m_ID;
    m_SpriteIndex = source->m_SpriteIndex;
    m_ImageIndex = source->m_ImageIndex;
    m_ImageSpeed = source->m_ImageSpeed;
    m_ImageXScale = source->m_ImageXScale;
    m_ImageYScale = source->m_ImageYScale;
    m_ImageAngle = source->m_ImageAngle;
    m_ImageAlpha = source->m_ImageAlpha;
    m_ImageBlend = source->m_ImageBlend;
    m_MaskIndex = source->m_MaskIndex;
    m_Depth = source->m_Depth;
    m_Precise = source->m_Precise;
    m_X = source->m_X;
    m_Y = source->m_Y;
    m_XStart = source->m_XStart;
    m_YStart = source->m_YStart;
    m_XPrevious = source->m_XPrevious;
    m_YPrevious = source->m_YPrevious;
    m_Direction = source->m_Direction;
    m_Speed = source->m_Speed;
    m_Friction = source->m_Friction;
    m_GravityDirection = source->m_GravityDirection;
    m_Gravity = source->m_Gravity;
    m_HSpeed = source->m_HSpeed;
    m_VSpeed = source->m_VSpeed;
    g_InstanceMotionPending = true;
    m_BBoxDirty = source->m_BBoxDirty;
    m_BBoxLeft = source->m_BBoxLeft;
    m_BBoxTop = source->m_BBoxTop;
    m_BBoxRight = source->m_BBoxRight;
    m_BBoxBottom = source->m_BBoxBottom;
    m_Visible = source->m_Visible;
    m_Solid = source->m_Solid;
    m_Persistent = source->m_Persistent;
    m_ObjectIndex = source->m_ObjectIndex;
    m_pObject = source->m_pObject;
    if (addToObjectList && m_pObject != nullptr) m_pObject->AddInstance(this);
    for (int32_t i = 0; i < INSTANCE_ALARM_COUNT; ++i)
        m_Alarms[i] = source->m_Alarms[i];
    if (source->m_pVariables != nullptr)
    {
        if (m_pVariables == nullptr) m_pVariables = new CVariableList();
        VariableMap_CopyFrom(m_pVariables, source->m_pVariables);
    }
    // Both have one slot per instance variable; a shorter destination only takes what fits.
    int32_t slots = source->m_SlotCount < m_SlotCount ? source->m_SlotCount : m_SlotCount;
    for (int32_t i = 0; i < slots; ++i)
        CopySlot(&m_pSlots[i], &source->m_pSlots[i]);
    m_Marked = source->m_Marked;
    if (m_Marked) g_InstanceMarkPending = true;
    // The box comes across as it stands, so the grid files the copy again.
    if (m_Grid.epoch != 0) CollisionGrid_Touch(this);
    m_Deactivated = source->m_Deactivated;
    m_PathIndex = source->m_PathIndex;
    m_PathPosition = source->m_PathPosition;
    m_PathPositionPrevious = source->m_PathPositionPrevious;
    m_PathSpeed = source->m_PathSpeed;
    m_PathScale = source->m_PathScale;
    m_PathOrientation = source->m_PathOrientation;
    m_PathEndAction = source->m_PathEndAction;
    m_PathXStart = source->m_PathXStart;
    m_PathYStart = source->m_PathYStart;
    m_PathXStartPrevious = source->m_PathXStartPrevious;
    m_PathYStartPrevious = source->m_PathYStartPrevious;
    m_TimelineIndex = source->m_TimelineIndex;
    m_TimelinePositionPrevious = source->m_TimelinePositionPrevious;
    m_TimelinePosition = source->m_TimelinePosition;
    m_TimelineSpeed = source->m_TimelineSpeed;
    m_TimelineRunning = source->m_TimelineRunning;
    m_TimelineLoop = source->m_TimelineLoop;
    m_pCreationCode = source->m_pCreationCode;
    m_OutsideRoom = source->m_OutsideRoom;
    if (source->m_pSkeleton != nullptr)
    {
        DeleteSkeleton();
        m_pSkeleton = new CSkeletonInstance(source->m_pSkeleton);
    }
}

void InstanceList::InsertByDepth(CInstance* instance)
{
    Instance_ListsChanged();
    g_InstanceMotionPending = true;
    if (instance->m_Marked) g_InstanceMarkPending = true;
    instance->m_ListDepth = instance->m_Depth;
    instance->m_pList = this;
    // The place is before the first node whose depth is greater, looked for from both ends at once: a depth at
    // or past every other is placed in a step from the end, one before every other in a step from the front.
    // The depths that are numbers stand in ascending order, so the walk back may stop at the last node that is
    // not greater, unless that depth is no number (one may stand among the greater ones): the walk from the
    // front then goes on alone.
    const float depth = instance->m_Depth;
    CInstance* before = nullptr;
    CInstance* front = m_pFirst;
    CInstance* back = m_pLast;
    bool fromBack = true;
    while (front != nullptr)
    {
        if (front->m_ListDepth > depth)
        {
            before = front;
            break;
        }
        front = front->m_pNext;
        if (!fromBack || back == nullptr) continue;
        if (back->m_ListDepth > depth)
            back = back->m_pPrev;
        else if (std::isnan(back->m_ListDepth))
            fromBack = false;
        else
        {
            before = back->m_pNext;
            break;
        }
    }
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
    CollisionGrid_Added(this, instance);
}

void InstanceList::Append(CInstance* instance)
{
    Instance_ListsChanged();
    g_InstanceMotionPending = true;
    if (instance->m_Marked) g_InstanceMarkPending = true;
    instance->m_pList = this;
    instance->m_pNext = nullptr;
    instance->m_pPrev = m_pLast;
    if (m_pLast != nullptr)
        m_pLast->m_pNext = instance;
    else
        m_pFirst = instance;
    m_pLast = instance;
    ++m_Count;
    CollisionGrid_Added(this, instance);
}

void InstanceList::Remove(CInstance* instance)
{
    // Unlinking an instance of another list would break both.
    if (instance->m_pList != this) return;
    Instance_ListsChanged();
    instance->m_pList = nullptr;
    if (instance->m_pPrev != nullptr)
        instance->m_pPrev->m_pNext = instance->m_pNext;
    else
        m_pFirst = instance->m_pNext;
    if (instance->m_pNext != nullptr)
        instance->m_pNext->m_pPrev = instance->m_pPrev;
    else
        m_pLast = instance->m_pPrev;
    instance->m_pNext = nullptr;
    instance->m_pPrev = nullptr;
    --m_Count;
    CollisionGrid_Removed(this, instance);
}

CInstance* FindInstance(int32_t id)
{
    if (id < 0) return nullptr;
    CInstance* first = g_InstanceIdMap.Find(id);
    if (first == nullptr || Run_Room == nullptr) return first;
    if (first->m_pList == &Run_Room->m_Active || first->m_pList == &Run_Room->m_Deactive) return first;
    // A room assigned at run time holds instances with the ids of its source's, filed before the ones of the room
    // being played: the id names the current room's own instance when it has one.
    CInstance* own = g_InstanceIdMap.FindInLists(id, &Run_Room->m_Active, &Run_Room->m_Deactive);
    return own != nullptr ? own : first;
}

void Instance_FreeAll()
{
    HashIterator<CInstance> it;
    CInstance* instance = it.Begin(&g_InstanceIdMap.m_Map);
    while (instance != nullptr)
    {
        int32_t id = it.Current()->m_Key;
        instance = it.Next();
        g_InstanceIdMap.Delete(id, HASH_DELETE_VALUE);
    }
    g_InstanceIdMap.Clear(HASH_DELETE_VALUE);
}

int32_t Instance_NewId()
{
    int64_t next = int64_t(g_InstanceLastId) + 1;
    for (;;)
    {
        if (next < TARGET_INSTANCE_ID_BASE || next > INT32_MAX) next = TARGET_INSTANCE_ID_BASE;
        if (g_InstanceIdMap.Find(int32_t(next)) == nullptr) break;
        ++next;
    }
    g_InstanceLastId = int32_t(next);
    return g_InstanceLastId;
}

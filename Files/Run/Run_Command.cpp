// Instance commands: life, placement and collision searches, counts and distances, activation, room and
// game requests. Every search answers as a walk of the room's or the object's instance list in order would;
// the collision searches take their candidates from the grid and walk only to order several hits.
#include "Files/Run/Run_Command.h"

#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Base/ZVError.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/Readback.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Main.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Instance/CollisionGrid.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Platform/Assert.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <utility>

namespace
{
constexpr float kLargestFloat = 3.4028235e38f;

inline bool IsLive(const CInstance* instance)
{
    return instance != nullptr && instance->IsActive();
}

inline CInstance* FirstActive()
{
    return Run_Room != nullptr ? Run_Room->m_Active.m_pFirst : nullptr;
}

inline CInstance* LiveInstanceOfId(int32_t id)
{
    CInstance* instance = FindInstance(id);
    return IsLive(instance) ? instance : nullptr;
}

// Whether the object lists of `target` hold the instance: the object that listed it and that object's
// ancestors, as they were when it was listed (the stamp says they still are).
bool ListedUnder(const CInstance* instance, int32_t target)
{
    int32_t steps = 0;
    for (const CObject* o = instance->m_pListedObject; o != nullptr && steps <= Object_Count();
         o = o->GetParent(), ++steps)
        if (o->m_Index == target) return true;
    return false;
}

// Whether the object's list (its instances and its descendants') holds the instance.
bool InObjectList(const CObject* object, const CInstance* instance)
{
    if (instance->m_ListedStamp == g_ObjectChainStamp) return ListedUnder(instance, object->m_Index);
    for (CObjectInstanceNode* node = object->m_InstancesRecursive.m_pFirst; node != nullptr; node = node->m_pNext)
        if (node->m_pInstance == instance) return true;
    return false;
}

bool IsOfObject(const CInstance* instance, int32_t objectIndex)
{
    if (instance->m_ObjectIndex == objectIndex) return true;
    CObject* object = FindObject(instance->m_ObjectIndex);
    return object != nullptr && object->IsChildOf(objectIndex);
}

// Calls visit on the live instances that join the object's list when the stage's queues are applied and are not
// in it yet: those changed into the object or one of its descendants, and those activated. One on both queues is
// met once.
template <typename Visit> CInstance* FirstJoining(const CObject* object, int32_t target, Visit visit)
{
    for (const InstanceQueue* queue : {&g_ObjectChangeQueue, &g_ActivationQueue})
        for (int32_t i = 0; i < queue->m_Count; ++i)
        {
            CInstance* q = queue->m_pItems[i];
            if (queue == &g_ActivationQueue &&
                q->m_QueueGeneration[g_ObjectChangeQueue.m_Slot] == g_ObjectChangeQueue.m_Generation)
                continue;
            if (q->IsActive() && IsOfObject(q, target) && !InObjectList(object, q) && visit(q)) return q;
        }
    return nullptr;
}

// Calls visit on every live instance that a target of all, an id or an object index stands for, in list
// order, until visit answers true; answers the instance it stopped at. An object stands also for the instances
// about to join its list, after those in it: every search of an object, its count and its existence test agree
// in the stage that changed or activated them. (A with statement takes those of exactly that object only, not
// of its descendants.)
template <typename Visit> CInstance* FirstOfTarget(int32_t target, Visit visit)
{
    if (target == TARGET_ALL)
    {
        for (CInstance* q = FirstActive(); q != nullptr; q = q->m_pNext)
            if (q->IsActive() && visit(q)) return q;
        return nullptr;
    }
    if (target >= TARGET_INSTANCE_ID_BASE)
    {
        CInstance* q = LiveInstanceOfId(target);
        return q != nullptr && visit(q) ? q : nullptr;
    }
    if (target < 0 || target > OBJECT_INDEX_MAX) return nullptr;
    CObject* object = FindObject(target);
    if (object == nullptr) return nullptr;
    for (CObjectInstanceNode* node = object->m_InstancesRecursive.m_pFirst; node != nullptr; node = node->m_pNext)
    {
        CInstance* q = node->m_pInstance;
        if (q->IsActive() && visit(q)) return q;
    }
    return FirstJoining(object, target, visit);
}

// An object target with this many instances or fewer is walked: the grid would not save anything.
constexpr int32_t SMALL_TARGET = 16;
// Query coordinates beyond this (or not finite) are left to the walk.
constexpr float GRID_COORDINATE_LIMIT = 1.0e9f;

// The grid's answer to FirstOfTarget(target, hit) for a hit that only instances whose box meets the pixel box
// [left, right] × [top, bottom] can give: false when the grid cannot answer and the caller must walk.
template <typename Hit>
bool GridFirstOfTarget(int32_t target, int64_t left, int64_t top, int64_t right, int64_t bottom, Hit hit,
                       CInstance** answer)
{
    if (target != TARGET_ALL && (target < 0 || target > OBJECT_INDEX_MAX)) return false;
    if (target != TARGET_ALL)
    {
        const CObject* object = FindObject(target);
        if (object == nullptr || object->m_InstancesRecursive.m_Count <= SMALL_TARGET) return false;
        // The grid files the active list alone and answers for the listed: instances about to join are walked.
        if (FirstJoining(object, target, [](CInstance*) { return true; }) != nullptr) return false;
    }
    CInstance* const* found = nullptr;
    int32_t count = 0;
    if (!CollisionGrid_Gather(left, top, right, bottom, &found, &count)) return false;
    const uint64_t search = CollisionGrid_NewSearch();
    CInstance* first = nullptr;
    int32_t hits = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        CInstance* q = found[i];
        if (!q->IsActive()) continue;
        if (target != TARGET_ALL)
        {
            if (q->m_ListedStamp != g_ObjectChainStamp) return false;
            if (!ListedUnder(q, target)) continue;
        }
        if (!hit(q)) continue;
        q->m_Grid.hit = search;
        first = q;
        ++hits;
    }
    // Several hits: the list decides which comes first.
    if (hits > 1) first = FirstOfTarget(target, [search](CInstance* q) { return q->m_Grid.hit == search; });
    *answer = first;
    return true;
}

// The pixel box that a query rectangle's box test can meet, one pixel wider on every side; false when a
// coordinate is out of the grid's reach.
bool QueryBox(float x1, float y1, float x2, float y2, int64_t box[4])
{
    for (float v : {x1, y1, x2, y2})
        if (!(std::fabs(v) < GRID_COORDINATE_LIMIT)) return false;
    box[0] = int64_t(std::floor(std::min(x1, x2))) - 1;
    box[1] = int64_t(std::floor(std::min(y1, y2))) - 1;
    box[2] = int64_t(std::floor(std::max(x1, x2))) + 1;
    box[3] = int64_t(std::floor(std::max(y1, y2))) + 1;
    return true;
}

// The collision searches: ids are not looked up when notme names the caller, and object lookups make -1,
// -2 and -4 find nothing. Every test rejects an instance whose box misses the query's rectangle.
template <typename Test>
CInstance* CollisionSearch(CInstance* instance, int32_t target, bool notme, float x1, float y1, float x2, float y2,
                           Test test)
{
    if (target >= TARGET_INSTANCE_ID_BASE && notme && instance != nullptr && instance->m_ID == target) return nullptr;
    if (target != TARGET_ALL && target < TARGET_INSTANCE_ID_BASE && FindObject(target) == nullptr) return nullptr;
    auto visit = [&](CInstance* q) { return !(notme && q == instance) && test(q); };
    int64_t box[4];
    CInstance* answer = nullptr;
    if (QueryBox(x1, y1, x2, y2, box) && GridFirstOfTarget(target, box[0], box[1], box[2], box[3], visit, &answer))
        return answer;
    return FirstOfTarget(target, visit);
}

// The box of an instance moved for a placement test, when the grid can use it: a skeleton refreshes its box
// inside the test, so it is left to the walk.
bool PlacedBox(CInstance* instance, int64_t box[4])
{
    if (instance->m_pSkeleton != nullptr) return false;
    if (const CSprite* sprite = Sprite_Data(instance->m_SpriteIndex);
        sprite != nullptr && sprite->m_Kind == SPRITE_KIND_SKELETAL)
        return false;
    if (instance->m_BBoxDirty) instance->ComputeBoundingBox();
    box[0] = instance->m_BBoxLeft;
    box[1] = instance->m_BBoxTop;
    box[2] = instance->m_BBoxRight;
    box[3] = instance->m_BBoxBottom;
    return true;
}

// Moves the instance to (x, y) for the test and back; the box is recomputed lazily by the instance tests.
template <typename Test> bool AtPlace(CInstance* instance, float x, float y, Test test)
{
    float oldX = instance->m_X, oldY = instance->m_Y;
    instance->SetPosition(x, y);
    bool answer = test();
    instance->SetPosition(oldX, oldY);
    return answer;
}

bool PlaceWalk(CInstance* instance, float x, float y, bool solidOnly)
{
    return AtPlace(instance, x, y,
                   [&]
                   {
                       auto blocks = [&](CInstance* q)
                       { return (!solidOnly || q->m_Solid) && q->CollidesWithInstance(instance, true); };
                       int64_t box[4];
                       CInstance* const* found = nullptr;
                       int32_t count = 0;
                       if (PlacedBox(instance, box) &&
                           CollisionGrid_Gather(box[0], box[1], box[2], box[3], &found, &count))
                       {
                           for (int32_t i = 0; i < count; ++i)
                               if (blocks(found[i])) return false;
                           return true;
                       }
                       for (CInstance* q = FirstActive(); q != nullptr; q = q->m_pNext)
                           if (blocks(q)) return false;
                       return true;
                   });
}

// Bounding-box distance between two instances, in whole pixels.
double BoxDistance(CInstance* a, CInstance* self)
{
    if (a == nullptr || a == self || !a->IsActive()) return COMMAND_NO_DISTANCE;
    if (a->m_BBoxDirty) a->ComputeBoundingBox();
    if (self->m_BBoxDirty) self->ComputeBoundingBox();
    // Edges of boxes on either side of the room's far reaches are more than the int32 range apart.
    int64_t dx = 0, dy = 0;
    if (a->m_BBoxRight < self->m_BBoxLeft)
        dx = int64_t(a->m_BBoxRight) - self->m_BBoxLeft;
    else if (self->m_BBoxRight < a->m_BBoxLeft)
        dx = int64_t(a->m_BBoxLeft) - self->m_BBoxRight;
    if (a->m_BBoxBottom < self->m_BBoxTop)
        dy = int64_t(a->m_BBoxBottom) - self->m_BBoxTop;
    else if (self->m_BBoxBottom < a->m_BBoxTop)
        dy = int64_t(a->m_BBoxTop) - self->m_BBoxBottom;
    return float(std::sqrt(double(dx) * dx + double(dy) * dy));
}

void ReportMissingObject(const char* text, int32_t objectIndex)
{
    Error_ShowAction(Command_ConcatInt(text, objectIndex), false);
}

// The collector list shared by the activation commands, kept for the run.
CInstance** s_pCollected = nullptr;
int32_t s_CollectedCount = 0;
int32_t s_CollectedCapacity = 0;

void Collect(CInstance* instance)
{
    if (s_CollectedCount == s_CollectedCapacity)
    {
        s_CollectedCapacity = s_CollectedCapacity == 0 ? 32 : s_CollectedCapacity * 2;
        size_t bytes = sizeof(CInstance*) * size_t(s_CollectedCapacity);
        if (s_pCollected == nullptr)
            s_pCollected = static_cast<CInstance**>(MemoryManager::Alloc(bytes, __FILE__, __LINE__, true));
        else
            MemoryManager::SetLength(&s_pCollected, bytes, __FILE__, __LINE__);
    }
    s_pCollected[s_CollectedCount++] = instance;
}

// Live instances (active list, then the inactive list where activations of this stage still wait), or
// deactivated ones that are not marked, into the collector list.
void CollectInstances(bool deactivated)
{
    s_CollectedCount = 0;
    if (Run_Room == nullptr) return;
    for (InstanceList* list : {&Run_Room->m_Active, &Run_Room->m_Deactive})
        for (CInstance* q = list->m_pFirst; q != nullptr; q = q->m_pNext)
        {
            bool take = deactivated ? (!q->m_Marked && q->m_Deactivated) : q->IsActive();
            if (take) Collect(q);
        }
}

// A destroyed instance is not deactivated: it leaves with the sweep, as the searches that collect live instances
// already have it.
void Deactivate(CInstance* instance)
{
    if (instance->m_Marked) return;
    g_ActivationQueue.Add(instance);
    instance->m_Deactivated = 1;
}

void Activate(CInstance* instance)
{
    g_ActivationQueue.Add(instance);
    instance->m_Deactivated = 0;
    g_InstanceMotionPending = true;
}

struct Region
{
    uint8_t inside;
    float left, top, right, bottom;
};
Region s_Region{};

void StoreRegion(float left, float top, float width, float height, bool inside)
{
    s_Region.inside = inside ? 1 : 0;
    s_Region.left = left;
    s_Region.top = top;
    s_Region.right = left + width;
    s_Region.bottom = top + height;
}

// Touching edges count as in.
bool InRegion(CInstance* q)
{
    const Region& r = s_Region;
    if (Sprite_Exists(q->m_SpriteIndex) || Sprite_Exists(q->m_MaskIndex))
    {
        if (q->m_BBoxDirty) q->ComputeBoundingBox();
        return !(r.left > float(q->m_BBoxRight) || float(q->m_BBoxLeft) > r.right || r.top > float(q->m_BBoxBottom) ||
                 float(q->m_BBoxTop) > r.bottom);
    }
    return !(r.left > q->m_X || q->m_X > r.right || r.top > q->m_Y || q->m_Y > r.bottom);
}

// The instance whose change is running its Destroy event: destroyed from inside it, it is destroyed without that
// event again.
CInstance* s_ChangeDestroying = nullptr;

void FireDestroy(CInstance* instance)
{
    instance->m_DestroyDone = 1;
    if (instance != s_ChangeDestroying) PerformInstanceEvent(instance, instance, EVENT_DESTROY, 0);
    instance->m_Marked = 1;
    g_InstanceMarkPending = true;
    // Deactivated earlier in this stage (or by its Destroy event), it still stands in the active list, where the
    // sweep deletes it: moved to the inactive list, it would wait there for ever, out of reach of every activation.
    if (Run_Room != nullptr && instance->m_pList == &Run_Room->m_Active) instance->m_Deactivated = 0;
}
} // namespace

const char* Command_ConcatInt(const char* text, int32_t value)
{
    static char buffer[1024];
    std::snprintf(buffer, sizeof buffer, "%s%d", text != nullptr ? text : "", value);
    return buffer;
}

float Math_FloorF(float value)
{
    return std::floor(value);
}

// ---- Instance life

CInstance* Command_CreateInstance(int32_t objectIndex, float x, float y)
{
    if (!Object_Exists(objectIndex))
    {
        ReportMissingObject("Creating instance for non-existing object: ", objectIndex);
        return nullptr;
    }
    if (Run_Room == nullptr) return nullptr;
    CInstance* instance = Run_Room->CreateInstance(x, y, objectIndex);
    PerformInstanceEvent(instance, instance, EVENT_CREATE, 0);
    instance->m_Created = 1;
    return instance;
}

CInstance* Command_CopyInstance(CInstance* instance, bool performEvent)
{
    ZV_ASSERT(instance != nullptr, "instance_copy copies only the instance that runs it");
    if (Run_Room == nullptr) return nullptr;
    CInstance* copy = Run_Room->CreateInstance(instance->m_X, instance->m_Y, instance->m_ObjectIndex);
    int32_t id = copy->m_ID;
    copy->CopyFrom(instance, true);
    copy->m_ID = id;
    // The copy is a new instance of the room: a source destroyed or deactivated earlier in the same event does
    // not pass that on, which would delete the copy without a Destroy event or leave it in the active list out
    // of every event, where no activation reaches it.
    copy->m_Marked = 0;
    copy->m_Deactivated = 0;
    // The body made with the instance had the default turn and scale; the copy's own are known only now.
    if (copy->m_pPhysicsObject != nullptr) copy->RecreatePhysicsBody(Run_Room);
    g_DepthChangeQueue.Add(copy);
    if (performEvent)
    {
        PerformInstanceEvent(copy, copy, EVENT_CREATE, 0);
        copy->m_Created = 1;
    }
    return copy;
}

void Command_DestroyInstance(CInstance* instance)
{
    if (instance == nullptr || instance->m_DestroyDone) return;
    FireDestroy(instance);
}

void Command_ChangeInstance(CInstance* instance, int32_t objectIndex, bool performEvents)
{
    if (!Object_Exists(objectIndex))
    {
        ReportMissingObject("Asking to change into non-existing object: ", objectIndex);
        return;
    }
    if (instance == nullptr || objectIndex == instance->m_ObjectIndex) return;
    if (performEvents && !instance->m_DestroyDone)
    {
        CInstance* const outer = s_ChangeDestroying;
        s_ChangeDestroying = instance;
        PerformInstanceEvent(instance, instance, EVENT_DESTROY, 0);
        s_ChangeDestroying = outer;
        // Destroyed by its own Destroy event: it leaves as what it was.
        if (instance->m_DestroyDone) return;
    }
    instance->ChangeObject(objectIndex);
    if (performEvents) PerformInstanceEvent(instance, instance, EVENT_CREATE, 0);
}

void Command_SetInstanceSprite(CInstance* instance, int32_t sprite)
{
    if (!Sprite_Exists(sprite))
    {
        Error_ShowAction(Command_ConcatInt("Setting instance to non-existing sprite: ", sprite), false);
        return;
    }
    if (instance != nullptr) instance->SetSpriteIndex(sprite);
}

// Both walks pass over an instance deactivated in this stage, which stays in the active list until the
// queue is applied but is no longer live, and over instances that their events make (debris left at the
// point): they act on what was there when they were called.
void Command_PositionDestroy(float x, float y)
{
    const uint64_t stamp = Event_TakeStageStamp();
    for (CInstance* q = FirstActive(); q != nullptr;)
    {
        CInstance* next = q->m_pNext;
        if (q->IsActive() && q->m_CreationStamp <= stamp && q->CollidesWithPoint(x, y, true) && !q->m_DestroyDone)
            FireDestroy(q);
        q = next;
    }
}

void Command_PositionChange(float x, float y, int32_t objectIndex, bool performEvents)
{
    if (!Object_Exists(objectIndex))
    {
        ReportMissingObject("Asking to change into non-existing object: ", objectIndex);
        return;
    }
    const uint64_t stamp = Event_TakeStageStamp();
    for (CInstance* q = FirstActive(); q != nullptr;)
    {
        CInstance* next = q->m_pNext;
        if (q->IsActive() && q->m_CreationStamp <= stamp && q->CollidesWithPoint(x, y, true))
            Command_ChangeInstance(q, objectIndex, performEvents);
        q = next;
    }
}

int32_t Instance_CreateAt(float x, float y, int32_t objectIndex)
{
    CInstance* instance = Command_CreateInstance(objectIndex, x, y);
    return instance != nullptr ? instance->m_ID : -1;
}

void Instance_DestroySelf(CInstance* instance)
{
    Command_DestroyInstance(instance);
}

// ---- Placement

bool Command_PlaceFree(CInstance* instance, float x, float y)
{
    return PlaceWalk(instance, x, y, true);
}

bool Command_PlaceEmpty(CInstance* instance, float x, float y)
{
    return PlaceWalk(instance, x, y, false);
}

CInstance* Command_InstancePlace(CInstance* instance, float x, float y, int32_t target)
{
    CInstance* found = nullptr;
    AtPlace(instance, x, y,
            [&]
            {
                auto hit = [&](CInstance* q) { return q->CollidesWithInstance(instance, true); };
                int64_t box[4];
                if (!PlacedBox(instance, box) ||
                    !GridFirstOfTarget(target, box[0], box[1], box[2], box[3], hit, &found))
                    found = FirstOfTarget(target, hit);
                return found != nullptr;
            });
    return found;
}

bool Command_PlaceMeeting(CInstance* instance, int32_t target, float x, float y)
{
    return Command_InstancePlace(instance, x, y, target) != nullptr;
}

// ---- Searches

CInstance* Command_CollisionPoint(CInstance* instance, float x, float y, int32_t target, bool precise, bool notme)
{
    return CollisionSearch(instance, target, notme, x, y, x, y,
                           [&](CInstance* q) { return q->CollidesWithPoint(x, y, precise); });
}

CInstance* Command_CollisionRectangle(CInstance* instance, float x1, float y1, float x2, float y2, int32_t target,
                                      bool precise, bool notme)
{
    return CollisionSearch(instance, target, notme, x1, y1, x2, y2,
                           [&](CInstance* q) { return q->CollidesWithRectangle(x1, y1, x2, y2, precise); });
}

CInstance* Command_CollisionEllipse(CInstance* instance, float x1, float y1, float x2, float y2, int32_t target,
                                    bool precise, bool notme)
{
    return CollisionSearch(instance, target, notme, x1, y1, x2, y2,
                           [&](CInstance* q) { return q->CollidesWithEllipse(x1, y1, x2, y2, precise); });
}

CInstance* Command_CollisionLine(CInstance* instance, float x1, float y1, float x2, float y2, int32_t target,
                                 bool precise, bool notme)
{
    return CollisionSearch(instance, target, notme, x1, y1, x2, y2,
                           [&](CInstance* q) { return q->CollidesWithLine(x1, y1, x2, y2, precise); });
}

CInstance* Command_InstancePosition(float x, float y, int32_t target)
{
    return Command_CollisionPoint(nullptr, x, y, target, true, false);
}

bool Command_PositionMeeting(float x, float y, int32_t target)
{
    return Command_InstancePosition(x, y, target) != nullptr;
}

namespace
{
// Nearest keeps a strictly smaller squared distance, furthest a strictly greater one; ties keep the first.
// The best is held in single precision, except a squared distance past the float range, which is held as it
// is: rounded to infinity, it would be beaten by every farther instance (or, as the nearest's start, meet none).
CInstance* ByDistance(float x, float y, int32_t target, bool nearest)
{
    if (target != TARGET_ALL && (target < 0 || target > OBJECT_INDEX_MAX)) return nullptr;
    CInstance* best = nullptr;
    double bestDistance = nearest ? std::numeric_limits<double>::infinity() : -1.0;
    FirstOfTarget(target,
                  [&](CInstance* q)
                  {
                      double dx = double(q->m_X) - x, dy = double(q->m_Y) - y;
                      double d = dx * dx + dy * dy;
                      if (nearest ? d < bestDistance : d > bestDistance)
                      {
                          bestDistance = d <= double(kLargestFloat) ? double(float(d)) : d;
                          best = q;
                      }
                      return false;
                  });
    return best;
}
} // namespace

CInstance* Command_InstanceNearest(float x, float y, int32_t target)
{
    return ByDistance(x, y, target, true);
}

CInstance* Command_InstanceFurthest(float x, float y, int32_t target)
{
    return ByDistance(x, y, target, false);
}

int32_t Command_InstanceFind(int32_t target, int32_t n)
{
    // A negative n names no instance.
    if (n < 0) return TARGET_NOONE;
    if (target >= TARGET_INSTANCE_ID_BASE) return n == 0 && LiveInstanceOfId(target) != nullptr ? target : TARGET_NOONE;
    if (target != TARGET_ALL && (target < 0 || target > OBJECT_INDEX_MAX)) return TARGET_NOONE;
    int32_t seen = 0;
    CInstance* found = FirstOfTarget(target, [&](CInstance*) { return seen++ == n; });
    return found != nullptr ? found->m_ID : TARGET_NOONE;
}

bool Target_Exists(CInstance* self, CInstance* other, int32_t target)
{
    if (target == TARGET_OTHER) return IsLive(other);
    if (target == TARGET_SELF) return IsLive(self);
    if (target >= TARGET_INSTANCE_ID_BASE) return LiveInstanceOfId(target) != nullptr;
    if (target != TARGET_ALL && target < 0) return false;
    return FirstOfTarget(target, [](CInstance*) { return true; }) != nullptr;
}

int32_t Command_InstanceNumber(int32_t target)
{
    if (target >= TARGET_INSTANCE_ID_BASE) return LiveInstanceOfId(target) != nullptr ? 1 : 0;
    int32_t count = 0;
    FirstOfTarget(target,
                  [&](CInstance*)
                  {
                      ++count;
                      return false;
                  });
    return count;
}

int32_t Instance_Number(CInstance* self, CInstance* other, int32_t target)
{
    if (target == TARGET_SELF) return IsLive(self) ? 1 : 0;
    if (target == TARGET_OTHER) return IsLive(other) ? 1 : 0;
    return Command_InstanceNumber(target);
}

// ---- Distances

double Command_DistanceToPoint(CInstance* self, double x, double y)
{
    if (self->m_BBoxDirty) self->ComputeBoundingBox();
    double dx = 0.0, dy = 0.0;
    if (x < self->m_BBoxLeft)
        dx = x - self->m_BBoxLeft;
    else if (x > self->m_BBoxRight)
        dx = x - self->m_BBoxRight;
    if (y < self->m_BBoxTop)
        dy = y - self->m_BBoxTop;
    else if (y > self->m_BBoxBottom)
        dy = y - self->m_BBoxBottom;
    return std::sqrt(dx * dx + dy * dy);
}

double Command_DistanceToObject(CInstance* self, CInstance* other, int32_t target)
{
    double best = COMMAND_NO_DISTANCE;
    auto consider = [&](CInstance* q) { best = std::fmin(best, BoxDistance(q, self)); };
    if (target == TARGET_ALL)
    {
        for (CInstance* q = FirstActive(); q != nullptr; q = q->m_pNext)
            consider(q);
    }
    else if (target == TARGET_OTHER)
    {
        consider(other);
    }
    else if (target >= TARGET_INSTANCE_ID_BASE)
    {
        if (CInstance* q = LiveInstanceOfId(target)) consider(q);
    }
    else if (target >= 0)
    {
        FirstOfTarget(target,
                      [&](CInstance* q)
                      {
                          consider(q);
                          return false;
                      });
    }
    return best;
}

// ---- Activation

void Command_DeactivateAll(CInstance* self, bool notme)
{
    CollectInstances(false);
    for (int32_t i = 0; i < s_CollectedCount; ++i)
        Deactivate(s_pCollected[i]);
    if (self != nullptr && notme && !self->m_Marked) Activate(self);
}

void Command_DeactivateObject(CInstance* self, CInstance* other, int32_t target)
{
    if (target == TARGET_SELF || target == TARGET_OTHER)
    {
        CInstance* q = target == TARGET_SELF ? self : other;
        if (q != nullptr) Deactivate(q);
        return;
    }
    if (target >= TARGET_INSTANCE_ID_BASE)
    {
        if (CInstance* q = LiveInstanceOfId(target)) Deactivate(q);
        return;
    }
    if (target != TARGET_ALL && (target < 0 || !Object_Exists(target))) return;
    CollectInstances(false);
    for (int32_t i = 0; i < s_CollectedCount; ++i)
        if (target == TARGET_ALL || IsOfObject(s_pCollected[i], target)) Deactivate(s_pCollected[i]);
}

void Command_DeactivateRegion(CInstance* self, float left, float top, float width, float height, bool inside,
                              bool notme)
{
    StoreRegion(left, top, width, height, inside);
    CollectInstances(false);
    for (int32_t i = 0; i < s_CollectedCount; ++i)
        if (InRegion(s_pCollected[i]) == inside) Deactivate(s_pCollected[i]);
    if (self != nullptr && notme && !self->m_Marked && self->m_Deactivated) Activate(self);
}

void Command_ActivateAll()
{
    CollectInstances(true);
    for (int32_t i = 0; i < s_CollectedCount; ++i)
        Activate(s_pCollected[i]);
}

void Command_ActivateObject(CInstance* self, CInstance* other, int32_t target)
{
    if (target == TARGET_SELF || target == TARGET_OTHER)
    {
        CInstance* q = target == TARGET_SELF ? self : other;
        if (q != nullptr && !q->m_Marked) Activate(q);
        return;
    }
    if (target >= TARGET_INSTANCE_ID_BASE)
    {
        CInstance* q = FindInstance(target);
        // A kept room's deactivated instances keep their ids while another room runs; they are that room's.
        const bool here = q != nullptr && Run_Room != nullptr &&
                          (q->m_pList == &Run_Room->m_Deactive || q->m_pList == &Run_Room->m_Active);
        if (here && !q->m_Marked && q->m_Deactivated) Activate(q);
        return;
    }
    if (target != TARGET_ALL && target < 0) return;
    CollectInstances(true);
    for (int32_t i = 0; i < s_CollectedCount; ++i)
        if (target == TARGET_ALL || IsOfObject(s_pCollected[i], target)) Activate(s_pCollected[i]);
}

void Command_ActivateRegion(float left, float top, float width, float height, bool inside)
{
    StoreRegion(left, top, width, height, inside);
    CollectInstances(true);
    for (int32_t i = 0; i < s_CollectedCount; ++i)
        if (InRegion(s_pCollected[i]) == inside) Activate(s_pCollected[i]);
}

// ---- Rooms and game

namespace
{
// A game stopping after a fatal error stops: a request that the same code makes afterwards, for a room, a
// restart or the end, would have the tick carry it out instead. In a game that a game change started with an
// exit file the error asks for the game's end rather than the stop, and the game's code goes on after it.
bool StoppingAfterAnError()
{
    return RoomRequest == ROOM_REQUEST_ABORT || (g_ErrorAborting && RoomRequest == ROOM_REQUEST_END_GAME);
}

// A room change that cannot be made is a fatal error, and the game stops. In a debugger's watch the error only
// fails the watch: the request the game had stays.
void StopForMissingRoom(const char* message, int32_t request)
{
    Error_ShowAction(message, true);
    RoomRequest = g_WatchEvaluation ? request : ROOM_REQUEST_ABORT;
}
} // namespace

void Command_RoomGoto(int32_t room)
{
    if (StoppingAfterAnError()) return;
    const int32_t request = RoomRequest;
    RoomRequest = room;
    g_TransitionKind = 0;
    if (!Room_Exists(room)) StopForMissingRoom(Command_ConcatInt("Unexisting room number: ", room), request);
}

void Command_RoomGotoPrevious()
{
    if (g_RunRoomIndex == Room_First())
    {
        StopForMissingRoom("Moving to previous room before the first room.", RoomRequest);
        return;
    }
    Command_RoomGoto(Room_Previous(g_RunRoomIndex));
}

void Command_RoomGotoNext()
{
    if (g_RunRoomIndex == Room_Last())
    {
        StopForMissingRoom("Moving to next room after the last room.", RoomRequest);
        return;
    }
    Command_RoomGoto(Room_Next(g_RunRoomIndex));
}

void Command_RoomRestart()
{
    Command_RoomGoto(g_RunRoomIndex);
}

int32_t Command_RoomPrevious(int32_t room)
{
    return Room_Exists(room) && room != Room_First() ? Room_Previous(room) : -1;
}

int32_t Command_RoomNext(int32_t room)
{
    return Room_Exists(room) && room != Room_Last() ? Room_Next(room) : -1;
}

void Command_GameEnd()
{
    if (!StoppingAfterAnError()) RoomRequest = ROOM_REQUEST_END_GAME;
}

void Command_GameRestart()
{
    if (!StoppingAfterAnError()) RoomRequest = ROOM_REQUEST_RESTART;
}

void Game_End()
{
    Command_GameEnd();
}

void Game_Restart()
{
    Command_GameRestart();
}

// ---- Screen

bool write_png_file(const char* name, uint8_t* pixels, int32_t width, int32_t height);

void Command_SaveScreen(const char* file)
{
    if (file == nullptr || file[0] == '\0')
    {
        Error_ShowAction("Trying to save screen to empty image file name.", false);
        return;
    }
    int32_t width = g_BackBufferWidth, height = g_BackBufferHeight;
    auto* pixels = static_cast<uint8_t*>(Graphics_ReadBackBuffer(width, height, 0, 0, &width, &height));
    if (pixels == nullptr) return;
    for (int64_t i = 0; i < int64_t(width) * height; ++i)
        std::swap(pixels[i * 4], pixels[i * 4 + 2]);
    write_png_file(file, pixels, width, height);
    MemoryManager::Free(pixels);
}

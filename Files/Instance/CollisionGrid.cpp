// The grid of the collision searches. Instances are filed by the cells their box covers; an instance whose
// box may have changed waits in a queue and is filed again (its box computed) before the next gathering, so a
// frame in which many instances move pays once per moved instance, not once per search. Instances whose box
// is refreshed by every test (skeletons) or that cover many cells sit in a wide list that every gathering takes.
#include "Files/Instance/CollisionGrid.h"

#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Room.h"
#include "Files/Sprite/Sprite_Main.h"

#include <algorithm>
#include <vector>

bool g_CollisionGridEnabled = true;

namespace
{
constexpr int32_t CELL_SHIFT = 6;     // 64-pixel cells
constexpr int64_t WIDE_CELLS = 16;    // an instance covering more cells than this goes to the wide list
constexpr int64_t GATHER_CELLS = 256; // a search covering more cells than this walks its list
constexpr uint32_t MIN_BUCKETS = 1024;

struct Grid
{
    std::vector<std::vector<CInstance*>> buckets;
    uint32_t mask = 0;
    std::vector<CInstance*> wide;
    std::vector<CInstance*> queue;
    std::vector<CInstance*> found;
    CRoom* room = nullptr;
    bool valid = false;
    uint32_t epoch = 0;
    int32_t members = 0;
    uint64_t visit = 0;
    uint64_t search = 0;
};
Grid s_Grid;

inline bool IsMember(const CInstance* instance)
{
    return s_Grid.valid && instance->m_Grid.epoch == s_Grid.epoch;
}

inline std::vector<CInstance*>& Bucket(int32_t cx, int32_t cy)
{
    const uint32_t h = (uint32_t(cx) * 0x9E3779B1u) ^ (uint32_t(cy) * 0x85EBCA77u);
    return s_Grid.buckets[(h ^ (h >> 15)) & s_Grid.mask];
}

// Index-carrying removal from one of the grid's lists: the last element takes the removed one's place.
void RemoveAt(std::vector<CInstance*>& list, int32_t index, int32_t CollisionGridEntry::*field)
{
    CInstance* last = list.back();
    list[size_t(index)] = last;
    last->m_Grid.*field = index;
    list.pop_back();
}

void Unfile(CInstance* instance)
{
    CollisionGridEntry& e = instance->m_Grid;
    for (int32_t cy = e.top; cy <= e.bottom && e.left <= e.right; ++cy)
        for (int32_t cx = e.left; cx <= e.right; ++cx)
        {
            std::vector<CInstance*>& bucket = Bucket(cx, cy);
            auto at = std::find(bucket.begin(), bucket.end(), instance);
            if (at == bucket.end()) continue;
            *at = bucket.back();
            bucket.pop_back();
        }
    e.left = 0;
    e.right = -1;
    if (e.wideIndex >= 0)
    {
        RemoveAt(s_Grid.wide, e.wideIndex, &CollisionGridEntry::wideIndex);
        e.wideIndex = -1;
    }
}

void Queue(CInstance* instance)
{
    CollisionGridEntry& e = instance->m_Grid;
    if (e.queueIndex >= 0) return;
    e.queueIndex = int32_t(s_Grid.queue.size());
    s_Grid.queue.push_back(instance);
}

// A box that a test refreshes for itself (a skeleton's) is never filed by cells.
bool RefreshesItsBox(CInstance* instance)
{
    if (instance->m_pSkeleton != nullptr) return true;
    const CSprite* sprite = Sprite_Data(instance->m_SpriteIndex);
    return sprite != nullptr && sprite->m_Kind == SPRITE_KIND_SKELETAL;
}

// Files a member by its current box, computed first when it is out of date.
void File(CInstance* instance)
{
    if (instance->m_BBoxDirty) instance->ComputeBoundingBox();
    CollisionGridEntry& e = instance->m_Grid;
    const int32_t left = std::min(instance->m_BBoxLeft, instance->m_BBoxRight) >> CELL_SHIFT;
    const int32_t right = std::max(instance->m_BBoxLeft, instance->m_BBoxRight) >> CELL_SHIFT;
    const int32_t top = std::min(instance->m_BBoxTop, instance->m_BBoxBottom) >> CELL_SHIFT;
    const int32_t bottom = std::max(instance->m_BBoxTop, instance->m_BBoxBottom) >> CELL_SHIFT;
    const bool wide =
        RefreshesItsBox(instance) || (int64_t(right) - left + 1) * (int64_t(bottom) - top + 1) > WIDE_CELLS;
    if (wide)
    {
        if (e.wideIndex >= 0) return;
        Unfile(instance);
        e.wideIndex = int32_t(s_Grid.wide.size());
        s_Grid.wide.push_back(instance);
        return;
    }
    if (e.wideIndex < 0 && e.left == left && e.right == right && e.top == top && e.bottom == bottom) return;
    Unfile(instance);
    for (int32_t cy = top; cy <= bottom; ++cy)
        for (int32_t cx = left; cx <= right; ++cx)
            Bucket(cx, cy).push_back(instance);
    e.left = left;
    e.right = right;
    e.top = top;
    e.bottom = bottom;
}

void Join(CInstance* instance)
{
    CollisionGridEntry& e = instance->m_Grid;
    e = CollisionGridEntry{};
    e.epoch = s_Grid.epoch;
    ++s_Grid.members;
    Queue(instance);
}

void Leave(CInstance* instance)
{
    Unfile(instance);
    CollisionGridEntry& e = instance->m_Grid;
    if (e.queueIndex >= 0) RemoveAt(s_Grid.queue, e.queueIndex, &CollisionGridEntry::queueIndex);
    e = CollisionGridEntry{};
    --s_Grid.members;
}

void Rebuild()
{
    ++s_Grid.epoch;
    if (s_Grid.epoch == 0) ++s_Grid.epoch; // 0 marks instances outside the grid
    s_Grid.room = Run_Room;
    s_Grid.valid = true;
    s_Grid.members = 0;
    s_Grid.wide.clear();
    s_Grid.queue.clear();
    uint32_t buckets = MIN_BUCKETS;
    while (buckets < uint32_t(Run_Room->m_Active.m_Count) && buckets < (1u << 20))
        buckets <<= 1;
    if (s_Grid.buckets.size() != buckets) s_Grid.buckets.resize(buckets);
    s_Grid.mask = buckets - 1;
    for (std::vector<CInstance*>& bucket : s_Grid.buckets)
        bucket.clear();
    for (CInstance* instance = Run_Room->m_Active.m_pFirst; instance != nullptr; instance = instance->m_pNext)
        Join(instance);
}

// The grid holds exactly the current room's active list and every member is filed by its current box.
bool Ready()
{
    if (!g_CollisionGridEnabled || Run_Room == nullptr) return false;
    // The count catches a list changed behind the grid's back; it is rebuilt rather than trusted.
    if (!s_Grid.valid || s_Grid.room != Run_Room || s_Grid.members != Run_Room->m_Active.m_Count ||
        uint32_t(s_Grid.members) > 2 * (s_Grid.mask + 1))
        Rebuild();
    // Filing may compute a box, which touches the instance again: it is still queued then, so the queue does
    // not grow while it is emptied.
    for (CInstance* instance : s_Grid.queue)
        File(instance);
    for (CInstance* instance : s_Grid.queue)
        instance->m_Grid.queueIndex = -1;
    s_Grid.queue.clear();
    return true;
}

inline bool IsRoomList(const InstanceList* list)
{
    return s_Grid.valid && Run_Room != nullptr && s_Grid.room == Run_Room && list == &Run_Room->m_Active;
}
} // namespace

void CollisionGrid_Added(const InstanceList* list, CInstance* instance)
{
    if (!IsRoomList(list) || IsMember(instance)) return;
    Join(instance);
}

void CollisionGrid_Removed(const InstanceList* list, CInstance* instance)
{
    if (IsRoomList(list) && IsMember(instance)) Leave(instance);
}

void CollisionGrid_Touch(CInstance* instance)
{
    if (IsMember(instance)) Queue(instance);
}

void CollisionGrid_Forget(CInstance* instance)
{
    if (IsMember(instance)) Leave(instance);
}

void CollisionGrid_Invalidate()
{
    s_Grid.valid = false;
    s_Grid.room = nullptr;
}

bool CollisionGrid_Gather(int64_t left, int64_t top, int64_t right, int64_t bottom, CInstance* const** found,
                          int32_t* count)
{
    const int64_t cl = std::min(left, right) >> CELL_SHIFT, cr = std::max(left, right) >> CELL_SHIFT;
    const int64_t ct = std::min(top, bottom) >> CELL_SHIFT, cb = std::max(top, bottom) >> CELL_SHIFT;
    if ((cr - cl + 1) * (cb - ct + 1) > GATHER_CELLS) return false;
    if (!Ready()) return false;
    const uint64_t visit = ++s_Grid.visit;
    s_Grid.found.clear();
    for (CInstance* instance : s_Grid.wide)
    {
        instance->m_Grid.visit = visit;
        s_Grid.found.push_back(instance);
    }
    for (int64_t cy = ct; cy <= cb; ++cy)
        for (int64_t cx = cl; cx <= cr; ++cx)
            for (CInstance* instance : Bucket(int32_t(cx), int32_t(cy)))
                if (instance->m_Grid.visit != visit)
                {
                    instance->m_Grid.visit = visit;
                    s_Grid.found.push_back(instance);
                }
    *found = s_Grid.found.data();
    *count = int32_t(s_Grid.found.size());
    return true;
}

uint64_t CollisionGrid_NewSearch()
{
    return ++s_Grid.search;
}

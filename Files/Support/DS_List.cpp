#include "Files/Support/DS_List.h"

#include "Files/Support/DS_IdTable.h"
#include "Files/Support/DS_Value.h"
#include "Platform/MemoryManager.h"
#include "Platform/Random.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

DsIdTable<CDS_List> g_DsLists;

int32_t DsList_AllocSlot()
{
    return g_DsLists.Allocate();
}

CDS_List* DsList_FromIndex(int32_t id)
{
    return g_DsLists.Find(id);
}

void DsList_DestroyChild(int32_t id)
{
    CDS_List* list = g_DsLists.Find(id);
    if (list == nullptr || list->m_Clearing) return;
    g_DsLists.Take(id);
    delete list;
}

CDS_List::~CDS_List()
{
    Clear();
    MemoryManager::Free(m_pItems);
}

void CDS_List::Grow(int32_t capacity)
{
    if (capacity <= m_Capacity) return;
    // The capacity follows the list's own rule, but the slot array under it grows fourfold (by half once it
    // is large), so that a list built by adding copies each value about once, not once per step of the rule.
    // The steep steps also keep the blocks a list leaves behind smaller than the one it holds, so that freeing
    // a large list does not make the C heap hand its pages back to the system only to fault them in again.
    // Slots past the count are never read, so neither growing nor shortening the list writes them.
    if (capacity > m_Allocated)
    {
        constexpr int64_t kSteepUpTo = int64_t(1) << 20;
        const int64_t grown = m_Allocated < kSteepUpTo ? int64_t(m_Allocated) * 4 : int64_t(m_Allocated) * 3 / 2;
        const int64_t wanted = std::max<int64_t>(capacity, grown);
        const auto allocated = int32_t(std::min<int64_t>(wanted, std::max<int64_t>(capacity, DS_LIST_MAX_COUNT + 16)));
        auto* items =
            static_cast<RValue*>(MemoryManager::Alloc(sizeof(RValue) * size_t(allocated), __FILE__, __LINE__, false));
        if (m_Count > 0) std::memcpy(items, m_pItems, sizeof(RValue) * size_t(m_Count));
        // A list that holds nothing counted holds no array whose owner could move.
        if (m_Holding) RValue_MoveOwners(m_pItems, items, m_Count);
        MemoryManager::Free(m_pItems);
        m_pItems = items;
        m_Allocated = allocated;
    }
    m_Capacity = capacity;
}

void CDS_List::GrowForAdd()
{
    const int32_t capacity = m_Count + (m_Capacity / 8 > 16 ? m_Capacity / 8 : 16);
    // Most steps of the rule fit in the slot array already.
    if (capacity <= m_Allocated && capacity > m_Capacity)
        m_Capacity = capacity;
    else
        Grow(capacity);
}

void CDS_List::NoteStored(int32_t pos, uint32_t kindWord)
{
    if (HoldsNothing(kindWord))
    {
        if (pos == m_PlainCount) ++m_PlainCount;
        return;
    }
    m_Holding = true;
    if (pos < m_PlainCount) m_PlainCount = pos;
}

void CDS_List::Rescan()
{
    int32_t plain = 0;
    while (plain < m_Count && HoldsNothing(m_pItems[plain].kind))
        ++plain;
    m_PlainCount = plain;
    bool holding = false;
    for (int32_t i = plain; i < m_Count && !holding; ++i)
        holding = !HoldsNothing(m_pItems[i].kind);
    m_Holding = holding;
}

RValue* CDS_List::ItemToChange(int32_t pos)
{
    if (pos < 0 || pos >= m_Count) return nullptr;
    m_Holding = true;
    if (pos < m_PlainCount) m_PlainCount = pos;
    return &m_pItems[pos];
}

void CDS_List::AddSlow(RValue value)
{
    if (m_Count >= m_Capacity) GrowForAdd();
    RValue* slot = &m_pItems[m_Count];
    if (HoldsNothing(value.kind))
    {
        // As the inline path: the plain run may lag behind the count.
        CopyPlain(slot, &value);
        ++m_Count;
        return;
    }
    RValue_SetUndefined(slot);
    RValueAssign(slot, &value);
    NoteStored(m_Count, slot->kind);
    ++m_Count;
}

void CDS_List::Insert(int32_t pos, const RValue* value)
{
    if (pos < 0 || pos > m_Count) return;
    // The counted copy is taken before the slot array grows or moves, since value may point into it.
    RValue copy;
    RValue_SetUndefined(&copy);
    RValueAssign(&copy, value);
    if (m_Count >= m_Capacity) Grow(m_Count + 16);
    std::memmove(&m_pItems[pos + 1], &m_pItems[pos], sizeof(RValue) * size_t(m_Count - pos));
    if (m_Holding) RValue_MoveOwners(&m_pItems[pos], &m_pItems[pos + 1], m_Count - pos);
    m_pItems[pos] = copy;
    RValue_MoveOwners(&copy, &m_pItems[pos], 1);
    ++m_Count;
    // The plain run below m_PlainCount moved up by one with the slots above pos.
    if (HoldsNothing(copy.kind) && pos <= m_PlainCount)
        ++m_PlainCount;
    else
        NoteStored(pos, copy.kind);
}

bool CDS_List::SetSlow(int64_t pos, RValue value, RValue* previous)
{
    if (pos < 0 || pos >= DS_LIST_MAX_COUNT) return false;
    const auto at = int32_t(pos);
    RValue copy;
    RValue_SetUndefined(&copy);
    RValueAssign(&copy, &value);
    if (at >= m_Count)
    {
        const int32_t count = at + 1;
        if (count >= m_Capacity) Grow(count + 16);
        for (int32_t i = m_Count; i < count; ++i)
        {
            m_pItems[i].val = 0.0;
            m_pItems[i].flags = 0;
            m_pItems[i].kind = VALUE_REAL;
        }
        // The zeros lengthen a plain run that reached the old end.
        if (m_PlainCount == m_Count) m_PlainCount = at;
        m_Count = count;
    }
    if (previous != nullptr) RValueAssign(previous, &m_pItems[at]);
    RValueRelease(&m_pItems[at]);
    m_pItems[at] = copy;
    RValue_MoveOwners(&copy, &m_pItems[at], 1);
    NoteStored(at, copy.kind);
    // Adding does not move m_PlainCount: while nothing is held, every slot is plain.
    if (!m_Holding) m_PlainCount = m_Count;
    return true;
}

void CDS_List::Replace(int32_t pos, const RValue* value)
{
    if (pos < 0 || pos >= m_Count) return;
    RValueAssign(&m_pItems[pos], value);
    NoteStored(pos, m_pItems[pos].kind);
}

void CDS_List::Delete(int32_t pos)
{
    if (pos < 0 || pos >= m_Count) return;
    RValueRelease(&m_pItems[pos]);
    std::memmove(&m_pItems[pos], &m_pItems[pos + 1], sizeof(RValue) * size_t(m_Count - pos - 1));
    if (m_Holding) RValue_MoveOwners(&m_pItems[pos + 1], &m_pItems[pos], m_Count - pos - 1);
    --m_Count;
    if (pos < m_PlainCount) --m_PlainCount;
    if (m_Count == 0) m_Holding = false;
}

namespace
{
// The least float whose double is at least the tolerance: for any float x, double(x) < tolerance exactly when
// x < this bound, so a search compares in single precision alone. A NaN tolerance gives a NaN bound (nothing
// is within it).
float FloatBound(double tolerance)
{
    float bound = float(tolerance);
    if (double(bound) < tolerance) bound = std::nextafter(bound, std::numeric_limits<float>::infinity());
    return bound;
}
} // namespace

int32_t CDS_List::FindIndex(const RValue* value) const
{
    const RValue* const items = m_pItems;
    const int32_t count = m_Count;
    if (value->kind == VALUE_REAL)
    {
        // A real probe against real items, inline: the same single-precision rule as RValueCompare. The
        // difference is taken in single precision: a double holds the difference of two floats closely enough
        // that rounding it to float gives the float difference itself, so the answer is the same.
        const float probe = float(value->val);
        const float bound = FloatBound(DsPrecision);
        const auto near = [&](const RValue* item) { return std::fabs(float(item->val) - probe) < bound; };
        int32_t i = 0;
        // Two items a step while both are reals: one test of their kinds and one branch for either match.
        for (; i + 2 <= count; i += 2)
        {
            const RValue* a = &items[i];
            if (__builtin_expect(((a[0].kind | a[1].kind) & KIND_MASK) != 0, 0)) break;
            const bool first = near(&a[0]);
            const bool second = near(&a[1]);
            if (first | second) return first ? i : i + 1;
        }
        for (; i < count; ++i)
        {
            const RValue* item = &items[i];
            if (item->Kind() == VALUE_REAL)
            {
                if (near(item)) return i;
            }
            else if (RValueCompare(item, value, DsPrecision) == 0)
                return i;
        }
        return -1;
    }
    for (int32_t i = 0; i < count; ++i)
        if (RValueCompare(&items[i], value, DsPrecision) == 0) return i;
    return -1;
}

void CDS_List::Clear()
{
    if (m_Clearing) return;
    // A list that never held a counted or marked value has nothing to release; one of plain reals, the
    // common case, is told by one read-only pass.
    if (!m_Holding || DS_AllUnmarkedReals(m_pItems, size_t(m_Count)))
    {
        m_Count = 0;
        m_PlainCount = 0;
        m_Holding = false;
        return;
    }
    m_Clearing = true;
    for (int32_t i = 0; i < m_Count; ++i)
    {
        RValue* item = &m_pItems[i];
        // A plain unmarked value holds nothing: it may stay in its slot past the end.
        if (!RValue_IsCounted(item->kind) && (item->kind & ~KIND_MASK) == 0) continue;
        DS_DestroyMarkedChild(item);
        item->kind &= KIND_MASK;
        RValueRelease(item);
        RValue_SetUndefined(item);
    }
    m_Count = 0;
    m_PlainCount = 0;
    m_Holding = false;
    m_Clearing = false;
}

void CDS_List::Copy(const CDS_List* source)
{
    if (source == this) return;
    if (source == nullptr)
    {
        Clear();
        return;
    }
    if (source->m_Count > m_Capacity) Grow(source->m_Capacity);
    for (int32_t i = 0; i < source->m_Count; ++i)
    {
        // Slots past this list's count hold nothing yet.
        if (i >= m_Count) RValue_SetUndefined(&m_pItems[i]);
        DS_CopyUnmarked(&m_pItems[i], &source->m_pItems[i]);
    }
    for (int32_t i = source->m_Count; i < m_Count; ++i)
    {
        m_pItems[i].kind &= KIND_MASK;
        RValueRelease(&m_pItems[i]);
        RValue_SetUndefined(&m_pItems[i]);
    }
    m_Count = source->m_Count;
    // A copy of a plain value is plain, and the copies carry no marks of their own.
    m_PlainCount = source->m_PlainCount;
    m_Holding = source->m_Holding;
}

void CDS_List::Sort(bool ascending)
{
    // An insertion sort: ascending keeps equal values in order, descending reverses them. Values move as
    // plain bytes, so no reference changes hands; an array's owner moves with the value.
    for (int32_t i = 1; i < m_Count; ++i)
    {
        for (int32_t j = i; j > 0; --j)
        {
            const int32_t c = RValueCompare(&m_pItems[j - 1], &m_pItems[j], DsPrecision);
            if (ascending ? c != 1 : c == 1) break;
            RValue_Swap(&m_pItems[j - 1], &m_pItems[j]);
        }
    }
    Rescan();
}

void CDS_List::Shuffle()
{
    if (m_Count == 0) return;
    const int64_t swaps = int64_t(m_Count) * 8;
    for (int64_t k = 0; k < swaps; ++k)
    {
        const int32_t a = Random_Int(m_Count);
        const int32_t b = Random_Int(m_Count);
        RValue_Swap(&m_pItems[a], &m_pItems[b]);
    }
    Rescan();
}

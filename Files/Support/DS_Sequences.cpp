/*
 * Keeps stacks, queues and priority queues in growable arrays of RValue slots, reached by id
 * through three global tables. Storing copies a value into the next slot, first making room for
 * sixteen more when the slots are used up. Taking from a stack or queue only moves an index, so
 * the value stays referenced in its slot until a later store or a clear. The priority queue holds
 * unsorted pairs in two parallel arrays, searches them linearly and fills a removed pair's place
 * with the last one. An array value is owned by the slot that holds it, so code that moves slots
 * must also move the owners.
 */
#include "Files/Support/DS_Sequences.h"

#include "Files/Support/DS_IdTable.h"
#include "Files/Support/DS_Value.h"
#include "Platform/MemoryManager.h"

DsIdTable<CDS_Stack> g_DsStacks;
DsIdTable<CDS_Queue> g_DsQueues;
DsIdTable<CDS_Priority> g_DsPriorities;

namespace
{
// Grows a slot array (new slots zero, that is real 0) to the given number of slots; arrays owned by its
// slots (there are none unless arrays may be held) stay owned by them where the block moves to.
void GrowSlots(RValue** items, int32_t* capacity, int32_t slots, bool mayHoldArrays)
{
    // Owners are told apart by slot address, so the old address is kept from before the block can
    // move. It serves only as a range to match; the capacity still counts the old slots until the
    // end.
    const RValue* before = *items;
    MemoryManager::SetLength(items, sizeof(RValue) * size_t(slots), __FILE__, __LINE__);
    if (before != nullptr && mayHoldArrays) RValue_MoveOwners(before, *items, *capacity);
    *capacity = slots;
}

// Kind() leaves out a nesting mark, which a comparison of the raw kind word would trip over.
bool IsArray(const RValue* value)
{
    return value->Kind() == VALUE_ARRAY;
}

void ReleaseSlots(RValue* items, int32_t count)
{
    // Resetting each slot to real 0 after its release means that a later store or clear finds
    // nothing left to release there. An empty container passes a null array with count 0, and the
    // loop does not run.
    for (int32_t i = 0; i < count; ++i)
    {
        RValueRelease(&items[i]);
        items[i].v64 = 0;
        items[i].flags = 0;
        items[i].kind = VALUE_REAL;
    }
}

// Copies every slot of a source array over this one, the old contents released, and takes the source's
// capacity: a copied queue writes the same slots as its source. Slots past the new capacity stay allocated,
// released to real 0 as a new array's are.
void CopySlots(RValue** items, int32_t* capacity, const RValue* from, int32_t fromCapacity, bool mayHoldArrays)
{
    if (*capacity < fromCapacity) GrowSlots(items, capacity, fromCapacity, mayHoldArrays);
    for (int32_t i = 0; i < fromCapacity; ++i)
        RValueAssign(&(*items)[i], &from[i]);
    if (*capacity > fromCapacity) ReleaseSlots(*items + fromCapacity, *capacity - fromCapacity);
    *capacity = fromCapacity;
}
} // namespace

CDS_Stack* DsStack_FromIndex(int32_t id)
{
    return g_DsStacks.Find(id);
}

CDS_Queue* DsQueue_FromIndex(int32_t id)
{
    return g_DsQueues.Find(id);
}

CDS_Priority* DsPriority_FromIndex(int32_t id)
{
    return g_DsPriorities.Find(id);
}

// Hands out the table's own slot array, not a copy.
CDS_Stack** DS_GetStacks(int32_t* count)
{
    *count = g_DsStacks.count;
    return g_DsStacks.slots;
}

CDS_Queue** DS_GetQueues(int32_t* count)
{
    *count = g_DsQueues.count;
    return g_DsQueues.slots;
}

CDS_Priority** DS_GetPriorities(int32_t* count)
{
    *count = g_DsPriorities.count;
    return g_DsPriorities.slots;
}

// Stack.

CDS_Stack::~CDS_Stack()
{
    Clear();
}

void CDS_Stack::Push(const RValue* value)
{
    // Growth starts from the count: the first push makes 16 slots, the seventeenth makes 32. The
    // flag passed describes the slots already filled, so it is raised for the new value only
    // afterwards.
    if (m_Count >= m_Capacity) GrowSlots(&m_pItems, &m_Capacity, m_Count + 16, m_MayHoldArrays);
    RValueAssign(&m_pItems[m_Count], value);
    if (IsArray(value)) m_MayHoldArrays = true;
    ++m_Count;
}

RValue* CDS_Stack::Pop()
{
    if (m_Count == 0) return nullptr;
    // The flag for arrays stays up, since a popped array still sits in its slot.
    return &m_pItems[--m_Count];
}

void CDS_Stack::Clear()
{
    // Releases up to the capacity rather than the count, because popped values remain in the slots
    // above the count.
    ReleaseSlots(m_pItems, m_Capacity);
    MemoryManager::Free(m_pItems);
    m_pItems = nullptr;
    m_Count = 0;
    m_Capacity = 0;
    m_MayHoldArrays = false;
}

void CDS_Stack::Copy(const CDS_Stack* source)
{
    if (source == this) return;
    if (source == nullptr)
    {
        Clear();
        return;
    }
    // Any growth moves this stack's old contents, so its own flag is passed; the source's flag is
    // taken over only once its values are in.
    CopySlots(&m_pItems, &m_Capacity, source->m_pItems, source->m_Capacity, m_MayHoldArrays);
    m_Count = source->m_Count;
    m_MayHoldArrays = source->m_MayHoldArrays;
}

// Queue.

CDS_Queue::~CDS_Queue()
{
    Clear();
    // Clear keeps a queue's array for reuse, so the destructor has to free it.
    MemoryManager::Free(m_pItems);
}

void CDS_Queue::Enqueue(const RValue* value)
{
    // Slots before the head count too, so room is measured from the end index and not from the
    // size.
    if (m_End >= m_Capacity) GrowSlots(&m_pItems, &m_Capacity, m_End + 16, m_MayHoldArrays);
    RValueAssign(&m_pItems[m_End], value);
    if (IsArray(value)) m_MayHoldArrays = true;
    ++m_End;
}

RValue* CDS_Queue::Dequeue()
{
    if (m_End == m_Head) return nullptr;
    const int32_t h = m_Head++;
    // Moves the live values to the front once more than 16 slots, and more than half of those
    // used, lie before the head. With 20 values, the 17th dequeue makes the head 17: slots 17 to
    // 19 go to 0 to 2, the end becomes 3, and slot 16 is returned untouched.
    if (m_Head > 16 && m_Head > m_End / 2)
    {
        // The live values move below h, so the dequeued value in slot h survives for the caller.
        for (int32_t i = m_Head; i < m_End; ++i)
            RValueAssign(&m_pItems[i - m_Head], &m_pItems[i]);
        // The slots left behind still hold their values, but an array a live value owned is owned at its new
        // place.
        if (m_MayHoldArrays) RValue_MoveOwners(&m_pItems[m_Head], m_pItems, m_End - m_Head);
        m_End -= m_Head;
        m_Head = 0;
    }
    return &m_pItems[h];
}

void CDS_Queue::Clear()
{
    // The array stays allocated for reuse; the capacity counts from zero again, so the slot count of the
    // text form and the growth steps are those of a new queue.
    ReleaseSlots(m_pItems, m_Capacity);
    m_End = 0;
    m_Head = 0;
    m_Capacity = 0;
    m_MayHoldArrays = false;
}

void CDS_Queue::Copy(const CDS_Queue* source)
{
    if (source == this) return;
    if (source == nullptr)
    {
        Clear();
        return;
    }
    CopySlots(&m_pItems, &m_Capacity, source->m_pItems, source->m_Capacity, m_MayHoldArrays);
    m_End = source->m_End;
    m_MayHoldArrays = source->m_MayHoldArrays;
    m_Head = source->m_Head;
}

// Priority queue.

CDS_Priority::~CDS_Priority()
{
    Clear();
}

void CDS_Priority::Add(const RValue* value, const RValue* priority)
{
    // Both arrays grow to the same length, as a value and its priority share one index.
    if (m_Count >= m_ValueCapacity || m_Count >= m_PriorityCapacity)
    {
        GrowSlots(&m_pValues, &m_ValueCapacity, m_Count + 16, m_MayHoldArrays);
        GrowSlots(&m_pPriorities, &m_PriorityCapacity, m_Count + 16, m_MayHoldArrays);
    }
    RValueAssign(&m_pValues[m_Count], value);
    RValueAssign(&m_pPriorities[m_Count], priority);
    if (IsArray(value) || IsArray(priority)) m_MayHoldArrays = true;
    ++m_Count;
}

// Add does not look for duplicates, so a value may be present several times; the first slot that
// compares equal within DsPrecision is the one found, changed or deleted.
int32_t CDS_Priority::IndexOf(const RValue* value) const
{
    for (int32_t i = 0; i < m_Count; ++i)
        if (RValueCompare(&m_pValues[i], value, DsPrecision) == 0) return i;
    return -1;
}

int32_t CDS_Priority::Extreme(int32_t sign) const
{
    if (m_Count == 0) return -1;
    int32_t best = 0;
    // A sign of -1 finds the smallest priority and 1 the largest. Only a strict difference
    // replaces the best so far, so the lowest slot wins a tie: priorities 5, 2, 2 give index 1 for
    // the minimum.
    for (int32_t i = 1; i < m_Count; ++i)
        if (RValueCompare(&m_pPriorities[i], &m_pPriorities[best], DsPrecision) == sign) best = i;
    return best;
}

RValue* CDS_Priority::FindPriority(const RValue* value) const
{
    const int32_t i = IndexOf(value);
    return i >= 0 ? &m_pPriorities[i] : nullptr;
}

RValue* CDS_Priority::FindMin() const
{
    const int32_t i = Extreme(-1);
    return i >= 0 ? &m_pValues[i] : nullptr;
}

RValue* CDS_Priority::FindMax() const
{
    const int32_t i = Extreme(1);
    return i >= 0 ? &m_pValues[i] : nullptr;
}

// Needs an index below the count. The last pair takes the freed place, so ties do not keep their
// insertion order: with a, b, c at one priority, DeleteMin takes a, c moves to slot 0 and is taken
// next, before b.
void CDS_Priority::RemoveAt(int32_t index)
{
    RValueRelease(&m_pValues[index]);
    RValueRelease(&m_pPriorities[index]);
    const int32_t last = m_Count - 1;
    m_pValues[index] = m_pValues[last];
    m_pPriorities[index] = m_pPriorities[last];
    // The copy above moved the values without telling their arrays, which still name the last slot
    // as owner. When the index is the last one, source and target are the same slot.
    RValue_MoveOwners(&m_pValues[last], &m_pValues[index], 1);
    RValue_MoveOwners(&m_pPriorities[last], &m_pPriorities[index], 1);
    if (index != last)
    {
        // Blanked without a release, because the reference now belongs to the slot at index;
        // releasing here would drop it twice.
        RValue_SetUndefined(&m_pValues[last]);
        RValue_SetUndefined(&m_pPriorities[last]);
    }
    else
    {
        RValue_SetUndefined(&m_pValues[index]);
        RValue_SetUndefined(&m_pPriorities[index]);
    }
    m_Count = last;
}

void CDS_Priority::DeleteMin(RValue* result)
{
    const int32_t i = Extreme(-1);
    if (i < 0)
    {
        // The caller's result may already hold a value, so that is released before real 0 is
        // written over it.
        RValueRelease(result);
        result->kind = VALUE_REAL;
        result->flags = 0;
        result->val = 0.0;
        return;
    }
    // The copy has to come first, since RemoveAt releases the slot.
    RValueAssign(result, &m_pValues[i]);
    RemoveAt(i);
}

void CDS_Priority::DeleteMax(RValue* result)
{
    const int32_t i = Extreme(1);
    if (i < 0)
    {
        RValueRelease(result);
        result->kind = VALUE_REAL;
        result->flags = 0;
        result->val = 0.0;
        return;
    }
    RValueAssign(result, &m_pValues[i]);
    RemoveAt(i);
}

void CDS_Priority::DeleteValue(const RValue* value)
{
    const int32_t i = IndexOf(value);
    if (i >= 0) RemoveAt(i);
}

void CDS_Priority::ChangePriority(const RValue* value, const RValue* priority)
{
    const int32_t i = IndexOf(value);
    if (i < 0) return;
    RValueAssign(&m_pPriorities[i], priority);
    if (IsArray(priority)) m_MayHoldArrays = true;
}

void CDS_Priority::Clear()
{
    // Each array is released by its own capacity, which has to happen before the capacities are
    // zeroed.
    ReleaseSlots(m_pValues, m_ValueCapacity);
    ReleaseSlots(m_pPriorities, m_PriorityCapacity);
    MemoryManager::Free(m_pValues);
    MemoryManager::Free(m_pPriorities);
    m_pValues = nullptr;
    m_pPriorities = nullptr;
    m_ValueCapacity = 0;
    m_PriorityCapacity = 0;
    m_Count = 0;
    m_MayHoldArrays = false;
}

void CDS_Priority::Copy(const CDS_Priority* source)
{
    if (source == this) return;
    if (source == nullptr)
    {
        Clear();
        return;
    }
    CopySlots(&m_pValues, &m_ValueCapacity, source->m_pValues, source->m_ValueCapacity, m_MayHoldArrays);
    CopySlots(&m_pPriorities, &m_PriorityCapacity, source->m_pPriorities, source->m_PriorityCapacity, m_MayHoldArrays);
    m_Count = source->m_Count;
    m_MayHoldArrays = source->m_MayHoldArrays;
}

// The run loop's queues of instances.
#include "Files/Instance/InstanceQueue.h"

#include "Files/Instance/Instance.h"
#include "Platform/MemoryManager.h"

// Collects instances in growing pointer arrays, in the order added, and uses a stamp in each
// instance to refuse duplicates without a search.
InstanceQueue g_ObjectChangeQueue(0);
// The argument picks the instance's stamp, so each queue needs its own number from 0 to 2.
InstanceQueue g_DepthChangeQueue(1);
InstanceQueue g_ActivationQueue(2);

void InstanceQueue::Add(CInstance* instance)
{
    uint64_t& taken = instance->m_QueueGeneration[m_Slot];
    if (taken == m_Generation) return;
    taken = m_Generation;
    if (m_Count == m_Capacity)
    {
        // Capacity runs 16, 32, 64: the 17th instance doubles it.
        m_Capacity = m_Capacity == 0 ? 16 : m_Capacity * 2;
        if (m_pItems == nullptr)
            m_pItems = static_cast<CInstance**>(
                MemoryManager::Alloc(sizeof(CInstance*) * size_t(m_Capacity), "Files/Instance/InstanceQueue", __LINE__, true));
        else
            MemoryManager::SetLength(&m_pItems, sizeof(CInstance*) * size_t(m_Capacity), "Files/Instance/InstanceQueue",
                                     __LINE__);
    }
    m_pItems[m_Count++] = instance;
}

void InstanceQueue::Remove(CInstance* instance)
{
    if (instance->m_QueueGeneration[m_Slot] != m_Generation) return;
    // Clearing the stamp lets a later Add take the instance again.
    instance->m_QueueGeneration[m_Slot] = 0;
    for (int32_t i = 0; i < m_Count; ++i)
    {
        if (m_pItems[i] == instance)
        {
            // Closes the gap by shifting, so A, B, C without B stays A, C in order.
            for (int32_t j = i + 1; j < m_Count; ++j)
                m_pItems[j - 1] = m_pItems[j];
            --m_Count;
            return;
        }
    }
}

void InstanceQueue::Free()
{
    MemoryManager::Free(m_pItems);
    m_pItems = nullptr;
    m_Count = 0;
    m_Capacity = 0;
    // Outdates the stamps of instances still queued, without visiting them.
    ++m_Generation;
}

void Run_ClearQueues()
{
    g_ObjectChangeQueue.Clear();
    g_DepthChangeQueue.Clear();
    // The activation queue names instances as well: one left over would be read after its room is gone.
    g_ActivationQueue.Clear();
}

// The queues hold bare pointers, so an instance must leave all three before its memory goes.
void Run_ForgetQueued(CInstance* instance)
{
    g_ObjectChangeQueue.Remove(instance);
    g_DepthChangeQueue.Remove(instance);
    g_ActivationQueue.Remove(instance);
}

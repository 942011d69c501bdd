// The run loop's queues of instances whose object, depth or activation changed in the stage being run: the
// instances and the rooms add to them, the end of the stage works them off.
#pragma once

#include <cstdint>

class CInstance;

// A growable array of instance pointers that holds each instance once, in the order they were added. Each
// instance notes the generation of the queue that took it (in its slot of m_QueueGeneration), so that adding an
// instance already there is found at once.
struct InstanceQueue
{
    explicit InstanceQueue(int32_t slot) : m_Slot(slot) {}
    void Add(CInstance* instance);
    void Remove(CInstance* instance);
    void Clear()
    {
        m_Count = 0;
        ++m_Generation;
    }
    void Free();

    CInstance** m_pItems = nullptr;
    int32_t m_Count = 0;
    int32_t m_Capacity = 0;
    int32_t m_Slot;
    uint64_t m_Generation = 1;
};

extern InstanceQueue g_ObjectChangeQueue;
extern InstanceQueue g_DepthChangeQueue;
extern InstanceQueue g_ActivationQueue;

// Empties the object-change, depth-change and activation queues (module start, game end).
void Run_ClearQueues();
// Takes one instance off those queues: a stand-in instance that code ran on, about to be freed, must leave no
// entry that the end of the stage would read.
void Run_ForgetQueued(CInstance* instance);

// The current room and the run loop's instance queues.
#include "Files/Run/Run_Room.h"

#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_RoomChange.h"

#include "Platform/MemoryManager.h"

InstanceQueue g_ObjectChangeQueue(0);
InstanceQueue g_DepthChangeQueue(1);
InstanceQueue g_ActivationQueue(2);

void Run_SetCurrentRoom(CRoom* room)
{
    Run_Room = room;
    CollisionGrid_Invalidate();
    // A room entered again brings its instances without their joining a list.
    g_InstanceMotionPending = true;
}

void InstanceQueue::Add(CInstance* instance)
{
    uint64_t& taken = instance->m_QueueGeneration[m_Slot];
    if (taken == m_Generation) return;
    taken = m_Generation;
    if (m_Count == m_Capacity)
    {
        m_Capacity = m_Capacity == 0 ? 16 : m_Capacity * 2;
        if (m_pItems == nullptr)
            m_pItems = static_cast<CInstance**>(
                MemoryManager::Alloc(sizeof(CInstance*) * size_t(m_Capacity), "Files/Run/Run_Room", __LINE__, true));
        else
            MemoryManager::SetLength(&m_pItems, sizeof(CInstance*) * size_t(m_Capacity), "Files/Run/Run_Room",
                                     __LINE__);
    }
    m_pItems[m_Count++] = instance;
}

void InstanceQueue::Remove(CInstance* instance)
{
    if (instance->m_QueueGeneration[m_Slot] != m_Generation) return;
    instance->m_QueueGeneration[m_Slot] = 0;
    for (int32_t i = 0; i < m_Count; ++i)
    {
        if (m_pItems[i] == instance)
        {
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
    ++m_Generation;
}

void Run_ClearQueues()
{
    g_ObjectChangeQueue.Clear();
    g_DepthChangeQueue.Clear();
    // The activation queue names instances as well: one left over would be read after its room is gone.
    g_ActivationQueue.Clear();
}

void Run_ForgetQueued(CInstance* instance)
{
    g_ObjectChangeQueue.Remove(instance);
    g_DepthChangeQueue.Remove(instance);
    g_ActivationQueue.Remove(instance);
}

CInstance* Run_FirstActiveInstance()
{
    if (Run_Room == nullptr) return nullptr;
    for (CInstance* instance = Run_Room->m_Active.m_pFirst; instance != nullptr; instance = instance->m_pNext)
        if (instance->IsActive()) return instance;
    return nullptr;
}

namespace
{
void MarkInstancesIn(CRoom* room, int32_t sprite)
{
    if (room == nullptr) return;
    for (InstanceList* list : {&room->m_Active, &room->m_Deactive})
        for (CInstance* instance = list->m_pFirst; instance != nullptr; instance = instance->m_pNext)
            if (instance->m_SpriteIndex == sprite || instance->m_MaskIndex == sprite) instance->MarkBBoxDirty();
}
} // namespace

void Run_MarkInstancesOfSprite(int32_t sprite)
{
    MarkInstancesIn(Run_Room, sprite);
    // Kept rooms waiting for the player's return, and room assets holding instances that room_assign gave them.
    for (int32_t i = 0; i < Run_RuntimeRoomCount; ++i)
        if (CRoom* room = Run_RuntimeRooms[i]; room != Run_Room) MarkInstancesIn(room, sprite);
    for (int32_t i = 0; i < Room_Count(); ++i)
        if (CRoom* room = Room_Data(i); room != Run_Room) MarkInstancesIn(room, sprite);
}

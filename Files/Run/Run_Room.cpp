// The current room, its persistence as events ask it, the events sent to all its instances, its first active
// instance and the marking of its instances when a sprite changes.
#include "Files/Run/Run_Room.h"

#include "Files/Object/Event_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_RoomChange.h"

void Run_SetCurrentRoom(CRoom* room)
{
    Run_Room = room;
    CollisionGrid_Invalidate();
    // A room entered again brings its instances without their joining a list.
    g_InstanceMotionPending = true;
}

bool Run_RoomIsPersistent()
{
    return Run_Room != nullptr && Run_Room->m_Persistent;
}

void PerformEventAll(int32_t kind, int32_t number)
{
    if (RoomRequest != ROOM_REQUEST_NONE || Run_Room == nullptr) return;
    // The event goes to the instances there when it was called: one that its events make (a copy of itself in
    // Room Start) joins the list by depth, and would otherwise be met by the walk, or keep it going for ever.
    const uint64_t stamp = Event_TakeStageStamp();
    CInstance* next = nullptr;
    for (CInstance* instance = Run_Room->m_Active.m_pFirst; instance != nullptr; instance = next)
    {
        next = instance->m_pNext;
        if (!instance->IsActive() || instance->m_CreationStamp > stamp) continue;
        PerformInstanceEvent(instance, instance, kind, number);
    }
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

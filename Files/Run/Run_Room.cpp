// The current room, its first active instance and the marking of its instances when a sprite changes.
#include "Files/Run/Run_Room.h"

#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_RoomChange.h"

void Run_SetCurrentRoom(CRoom* room)
{
    Run_Room = room;
    CollisionGrid_Invalidate();
    // A room entered again brings its instances without their joining a list.
    g_InstanceMotionPending = true;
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

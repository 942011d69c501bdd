// Leaving and entering rooms: the events that fire, persistent instances carried to the next room, and
// persistent rooms kept with their instances until they are entered again.
#pragma once

#include "Files/Room/Room_Class.h"

#include <cstdint>

// One slot per room index, each null or the runtime room of that index.
extern CRoom** Run_RuntimeRooms;
extern int32_t Run_RuntimeRoomCount;
// 0 destroys every runtime room and frees the array; otherwise resizes it (new slots empty).
void RuntimeRooms_SetLength(int32_t count);

// Copies of persistent instances between leaving one room and entering the next.
extern CInstance** Run_CarryList;
extern int32_t Run_CarryCount;
// Resizes the carry-over array (0 frees it); the instances it points to are not destroyed.
void CarryList_SetLength(int32_t count);
// Destroys the instances left in the carry-over list and frees it.
void CarryList_Free();

void Run_EndRoom(bool gameEnding);
void Run_StartRoom(int32_t room, bool first);
void Run_GotoRoom(int32_t room);

// object_delete: the object goes, and every instance the run holds outside the object's own list (the current
// room's deactivated ones, those of kept rooms, those carried to the next room and those queued for an object
// change) forgets it first, so that none joins the lists of the freed object when woken or entered again.
bool Run_DeleteObject(int32_t index);

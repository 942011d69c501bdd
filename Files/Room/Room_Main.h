// The room tables: room assets by index, their names, the room order, and the tile id counter.
#pragma once

#include "Files/Room/Room_Class.h"

#include <cstdint>
#include <functional>

void Room_Init();
bool Room_Load(uint8_t* data, uint32_t size, uint8_t* container);
void RoomOrder_Load(const uint8_t* header);
void Room_SetLastInstanceId(int32_t id);
void Room_SetLastTileId(int32_t id);
// The next tile id: the counter plus 1, stored back. Past the largest id (or below 0) it starts again at the first
// id of a new game's counter, and an id that a tile of the current room holds is passed over.
int32_t Room_NewTileId();
int32_t Room_LastTileId();
bool Room_Prepare();

int32_t Room_Count();
bool Room_Exists(int32_t index);
CRoom* Room_Data(int32_t index);
const char* Room_GetName(int32_t index);
int32_t Room_Find(const char* name);
int32_t Room_First();
int32_t Room_Last();
int32_t Room_Previous(int32_t room);
int32_t Room_Next(int32_t room);
int32_t Room_Add();
int32_t Room_Duplicate(int32_t index);
bool Room_Assign(int32_t index, int32_t source);
// Deletes the rooms that assignments replaced while they held instances (see Room_Assign); called where marked
// instances are swept.
void Room_DeleteRetired();
void Room_Shutdown();

// The room order, for the header's loader and the room-change built-ins.
int32_t RoomOrder_Count();
int32_t RoomOrder_Get(int32_t position);

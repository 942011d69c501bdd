// What the group calls of game save and load by the names that module gives them; its own header replaces
// this one when it lands.
#pragma once

#include <cstdint>

// Game save and load.
bool SaveGame_ToBuffer(int32_t buffer);
void SaveGame_ToFile(const char* name);
void LoadGame_FromFile(const char* name);
bool LoadGame_QueueBuffer(int32_t buffer);

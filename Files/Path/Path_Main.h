// The path table: paths read from the PATH chunk and made at run time, by index and by name.
#pragma once

#include <cstdint>

class CPath;

void Path_Init();
// The PATH chunk reader. A record that does not lie whole inside the container is reported as corrupt
// game data and its slot stays empty.
bool Path_Load(uint8_t* data, uint32_t size, uint8_t* container);
void Path_Reset();
void Path_Free();

int32_t Path_Count();
bool Path_Exists(int32_t index);
// "<undefined>" for an index that holds no path.
const char* Path_GetName(int32_t index);
int32_t Path_Find(const char* name);
CPath* Path_Data(int32_t index);

int32_t Path_Add();
bool Path_Delete(int32_t index);
int32_t Path_Duplicate(int32_t index);
bool Path_Assign(int32_t target, int32_t source);

// The path built-ins of the resource group; Function_Resource_Init calls it.
void Path_InitFunctions();

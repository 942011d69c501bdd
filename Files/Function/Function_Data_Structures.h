// The data-structure built-ins (lists, maps, grids, stacks, queues, priority queues) and the helpers
// through which the runner's service code uses queues by id.
#pragma once

#include "Files/Base/RValue.h"

#include <cstdint>

// The one message of a bad data-structure id.
constexpr const char* DS_ERROR_NO_INDEX = "Data structure with index does not exist.";

int32_t DsQueue_Create();
// count items of (double real, void* pointer): a pointer value when the pointer is not null, else the real.
void DsQueue_EnqueueValues(int32_t id, int32_t count, ...);
void DsQueue_Dequeue(int32_t id, RValue* result);
int32_t DsQueue_Size(int32_t id);
void DsQueue_Clear(int32_t id);

// Result maps and lists for the runner's service code: ids and texts as C values, checked and reported as
// the built-ins do; every adder adds, so an existing key keeps its value.
int32_t DsMap_Create();
void DsMap_Clear(int32_t map);
void DsMap_AddInt(int32_t map, const char* key, int32_t value);
void DsMap_AddReal(int32_t map, const char* key, double value);
void DsMap_AddInt64(int32_t map, const char* key, int64_t value);
void DsMap_AddString(int32_t map, const char* key, const char* value);
// The list is stored with the list mark: the map owns it from then on.
void DsMap_AddList(int32_t map, const char* key, int32_t list);
int32_t DsList_Create();
void DsList_Clear(int32_t list);
void DsList_AddInt64(int32_t list, int64_t value);
// Appends the map id and marks it, so the list owns the map.
void DsList_AddMap(int32_t list, int32_t map);

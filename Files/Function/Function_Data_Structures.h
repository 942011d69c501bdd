// The data-structure built-ins (lists, maps, grids, stacks, queues, priority queues) and the helpers
// through which the runner's service code uses queues by id.
#pragma once

#include "Files/Code/RValue.h"

#include <cstdint>

// The one message of a bad data-structure id.
constexpr const char* DS_ERROR_NO_INDEX = "Data structure with index does not exist.";

int32_t DsQueue_Create();
// count items of (double real, void* pointer): a pointer value when the pointer is not null, else the real.
void DsQueue_EnqueueValues(int32_t id, int32_t count, ...);
void DsQueue_Dequeue(int32_t id, RValue* result);
int32_t DsQueue_Size(int32_t id);
void DsQueue_Clear(int32_t id);

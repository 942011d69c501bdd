// The buffer table: buffers by small index; a free index is reused first and the table never shrinks.
#include "Files/Buffer/IBuffer.h"

#include "Files/Base/RuntimeErrorReporting.h"
#include "Platform/MemoryManager.h"

namespace
{
// Maps small indices to heap-allocated buffers through two parallel arrays, one of pointers and
// one of generation counts, which grow together. Creating or storing a buffer fills a slot found
// by Buffer_AllocSlot; deleting one empties the slot and raises its count. A handle pairs an index
// with that count, so it stops resolving once its buffer is deleted, even if the index is reused.
IBuffer** s_pBuffers = nullptr;
int32_t s_Capacity = 0;
// Per slot: how many buffers have left it.
uint32_t* s_pGenerations = nullptr;
} // namespace

IBuffer* Buffer_GetFromIndex(int32_t index)
{
    if (index < 0 || index >= s_Capacity) return nullptr;
    return s_pBuffers[index];
}

// The slot is found, not reserved: until a buffer is stored there, another call returns the same
// index.
int32_t Buffer_AllocSlot()
{
    for (int32_t i = 0; i < s_Capacity; ++i)
        if (s_pBuffers[i] == nullptr) return i;
    // With all 32 slots taken, the capacity becomes 64 and index 32, the first new slot, is
    // returned.
    const int32_t first = s_Capacity;
    const int32_t capacity = s_Capacity == 0 ? 32 : s_Capacity * 2;
    MemoryManager::SetLength(&s_pBuffers, size_t(capacity) * sizeof(IBuffer*), "Files/Buffer/Buffer_Table", __LINE__);
    MemoryManager::SetLength(&s_pGenerations, size_t(capacity) * sizeof(uint32_t), "Files/Buffer/Buffer_Table",
                             __LINE__);
    s_Capacity = capacity;
    return first;
}

int32_t Buffer_Create(int32_t size, int32_t type, int32_t alignment)
{
    const int32_t index = Buffer_AllocSlot();
    if (type > BUFFER_VERTEX)
    {
        // Reported to the game, which goes on with an index that names no buffer.
        Error_ShowAction("Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, "
                         "buffer_vbuffer",
                         false);
        return index;
    }
    if (type == BUFFER_FAST)
        s_pBuffers[index] = new Buffer_Fast(size, type, alignment);
    else
        s_pBuffers[index] = new Buffer_Standard(size, type, alignment);
    return index;
}

// The table takes ownership: Buffer_Delete ends the buffer with delete, so it must come from new.
int32_t Buffer_Store(IBuffer* buffer)
{
    const int32_t index = Buffer_AllocSlot();
    s_pBuffers[index] = buffer;
    return index;
}

int32_t Buffer_CreateFromMemory(void* memory, int32_t size, bool ownsMemory)
{
    return Buffer_Store(new Buffer_Standard(memory, size, BUFFER_FIXED, 1, ownsMemory));
}

void Buffer_Delete(int32_t index)
{
    IBuffer* buffer = Buffer_GetFromIndex(index);
    if (buffer == nullptr) return;
    delete buffer;
    s_pBuffers[index] = nullptr;
    ++s_pGenerations[index];
}

// The counts are kept, so handles from before stay stale when the slots are refilled.
void Buffer_DeleteAll()
{
    for (int32_t i = 0; i < s_Capacity; ++i)
        Buffer_Delete(i);
}

uint64_t Buffer_Handle(int32_t index)
{
    if (Buffer_GetFromIndex(index) == nullptr) return BUFFER_NO_HANDLE;
    // Slot 5 with a count of 2 gives 0x0000000200000005.
    return uint64_t(s_pGenerations[index]) << 32 | uint32_t(index);
}

IBuffer* Buffer_GetFromHandle(uint64_t handle)
{
    const int32_t index = Buffer_HandleIndex(handle);
    IBuffer* buffer = Buffer_GetFromIndex(index);
    if (buffer == nullptr || s_pGenerations[index] != uint32_t(handle >> 32)) return nullptr;
    return buffer;
}

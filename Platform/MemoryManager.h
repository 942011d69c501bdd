// The engine allocator: every block carries a 16-byte header with two check words, so that engine
// memory can be recognised, and every call names its allocation site.
#pragma once

#include <cstddef>
#include <cstdint>

struct MemoryBlockHeader
{
    uint32_t size;
    uint32_t check1; // 0xDEADC0DE
    uint32_t check2; // 0xBAADB00B
    uint32_t interior;
};
static_assert(sizeof(MemoryBlockHeader) == 16);

namespace MemoryManager
{
constexpr uint32_t kCheck1 = 0xDEADC0DEu;
constexpr uint32_t kCheck2 = 0xBAADB00Bu;

void* Alloc(size_t size, const char* file, int line, bool zero);
void Free(void* p);
bool IsManaged(const void* p);
void* Realloc(void* p, size_t size, const char* file, int line, bool flag);
void SetLength(void** variable, size_t size, const char* file, int line);

// Typed convenience over SetLength for any table pointer.
template <typename T> inline void SetLength(T** variable, size_t size, const char* file, int line)
{
    SetLength(reinterpret_cast<void**>(variable), size, file, line);
}

// Called with the size asked for when an allocation fails; it must end the process. Without one, the
// handler of operator new is called, then a line is printed and the process ends.
void SetOutOfMemoryHandler(void (*handler)(size_t requested));

int64_t BytesInUse();
int32_t LiveBlocks();

// The size of a large page: blocks of this size, aligned to it, can be backed by one.
constexpr size_t kLargePageBytes = size_t(2) << 20;
// A zero-filled block of kLargePageBytes aligned to its size, for pools that keep their blocks for the life of
// the process; the system is asked to back it with a large page where it can. When the system has no memory
// to give, the out-of-memory handler ends the process.
void* AllocLargePageBlock();
} // namespace MemoryManager

void MemoryManager_LogUsage();
void MemoryManager_OnMainLoop(int number, const char* text);

// Shorthands of the code module.
void* ZVAlloc(size_t size);
void* ZVRealloc(void* p, size_t size);
void ZVFree(void* p);
void VMFree(void* p);

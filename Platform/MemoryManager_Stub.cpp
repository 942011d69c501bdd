// Least stand-in for the engine allocator until its implementation lands: headers, counters, growth.
#include "Platform/MemoryManager.h"

#include <cstdlib>
#include <cstring>

namespace
{
// Places a 16-byte header in front of every block taken from malloc and hands out the address just
// past it, so size and check words can be found again from the pointer alone. Alloc and Free move
// both counters together, counting requested bytes without headers, and Realloc and SetLength are
// built on that pair. No lock guards the counters.
int32_t g_BytesInUse = 0;
int32_t g_LiveBlocks = 0;

MemoryBlockHeader* HeaderOf(const void* p)
{
    return reinterpret_cast<MemoryBlockHeader*>(static_cast<char*>(const_cast<void*>(p)) - sizeof(MemoryBlockHeader));
}
} // namespace

namespace MemoryManager
{
void* Alloc(size_t size, const char* file, int line, bool zero)
{
    if (size == 0) return nullptr;
    auto* header = static_cast<MemoryBlockHeader*>(std::malloc(size + sizeof(MemoryBlockHeader)));
    if (header == nullptr) std::abort();
    *header = {static_cast<uint32_t>(size), kCheck1, kCheck2, 0};
    g_BytesInUse += static_cast<int32_t>(size);
    ++g_LiveBlocks;
    void* p = header + 1;
    if (zero) std::memset(p, 0, size);
    return p;
}

bool IsManaged(const void* p)
{
    if (p == nullptr) return false;
    const MemoryBlockHeader* header = HeaderOf(p);
    return header->check1 == kCheck1 && header->check2 == kCheck2;
}

void Free(void* p)
{
    if (p == nullptr) return;
    if (!IsManaged(p))
    {
        std::free(p);
        return;
    }
    MemoryBlockHeader* header = HeaderOf(p);
    g_BytesInUse -= static_cast<int32_t>(header->size);
    --g_LiveBlocks;
    std::free(header);
}

void* Realloc(void* p, size_t size, const char* file, int line, bool flag)
{
    if (p == nullptr) return Alloc(size, file, line, true);
    // A non-null p must come from Alloc, since its header is read unchecked. Shrinking keeps the
    // block and its recorded size: 100 bytes asked to become 40 still record 100, so growing to 80
    // later moves nothing.
    const uint32_t old = HeaderOf(p)->size;
    if (old >= size) return p;
    void* grown = Alloc(size, file, line, true);
    std::memcpy(grown, p, old);
    Free(p);
    return grown;
}

void SetLength(void** variable, size_t size, const char* file, int line)
{
    *variable = Realloc(*variable, size, file, line, false);
}

int32_t BytesInUse()
{
    return g_BytesInUse;
}
int32_t LiveBlocks()
{
    return g_LiveBlocks;
}
} // namespace MemoryManager

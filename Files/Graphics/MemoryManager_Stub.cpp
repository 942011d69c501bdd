// Least stand-in for the engine allocator until its implementation lands; weak, so the real one wins.
// Delete this file when Platform/MemoryManager.cpp defines these functions.
#include "Platform/MemoryManager.h"

#include <cstdlib>
#include <cstring>

namespace MemoryManager
{
__attribute__((weak)) void* Alloc(size_t size, const char*, int, bool zero)
{
    auto* header = static_cast<MemoryBlockHeader*>(zero ? std::calloc(1, size + sizeof(MemoryBlockHeader))
                                                        : std::malloc(size + sizeof(MemoryBlockHeader)));
    if (header == nullptr) std::abort();
    header->size = static_cast<uint32_t>(size);
    header->check1 = kCheck1;
    header->check2 = kCheck2;
    header->interior = 0;
    return header + 1;
}

__attribute__((weak)) void Free(void* p)
{
    if (p != nullptr) std::free(static_cast<MemoryBlockHeader*>(p) - 1);
}
} // namespace MemoryManager

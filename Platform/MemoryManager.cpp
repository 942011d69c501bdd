// The engine allocator: C heap blocks behind a 16-byte header with two check words, and usage counters.
#include "Platform/MemoryManager.h"

#include "Platform/Console.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace
{
// The audio, HTTP and loader threads allocate too: the counters must not lose an update between them. The bytes
// are counted in 64 bits: a 64-bit process may hold more than 2 GiB.
std::atomic<int64_t> s_bytesInUse{0};
std::atomic<int32_t> s_liveBlocks{0};

constexpr uint32_t kInteriorBit = 0x80000000u;
constexpr uint32_t kInteriorLimit = 8192u;

MemoryBlockHeader* HeaderOf(void* p)
{
    return static_cast<MemoryBlockHeader*>(p) - 1;
}

// Recognising a block reads the words in front of any pointer, including memory of the C heap that is
// not ours; those reads are deliberate and must not be reported by the address sanitizer.
__attribute__((no_sanitize("address"))) bool HasCheckWords(const void* p)
{
    const auto* words = static_cast<const uint32_t*>(p);
    return words[-3] == MemoryManager::kCheck1 && words[-2] == MemoryManager::kCheck2;
}

__attribute__((no_sanitize("address"))) bool IsInterior(const void* p)
{
    const uint32_t word = static_cast<const uint32_t*>(p)[-1];
    if ((word & kInteriorBit) == 0) return false;
    const uint32_t offset = word & ~kInteriorBit;
    if (offset >= kInteriorLimit) return false;
    return HasCheckWords(static_cast<const char*>(p) - offset);
}

void (*s_OutOfMemoryHandler)(size_t) = nullptr;

[[noreturn]] void OutOfMemory(size_t size)
{
    // The process installs its handler, which reports the size; failing that, the handler of operator new.
    if (s_OutOfMemoryHandler != nullptr) s_OutOfMemoryHandler(size);
    if (std::new_handler handler = std::get_new_handler()) handler();
    std::printf("Out of Memory allocating %lld bytes\n", static_cast<long long>(size));
    std::fflush(stdout);
    std::exit(-1);
}
} // namespace

namespace MemoryManager
{
void SetOutOfMemoryHandler(void (*handler)(size_t requested))
{
    s_OutOfMemoryHandler = handler;
}

void* Alloc(size_t size, const char* file, int line, bool zero)
{
    if (size == 0) return nullptr;
    // The header keeps the size in 32 bits.
    if (size > 0xFFFFFFFFu - sizeof(MemoryBlockHeader)) OutOfMemory(size);
    // A zeroed block comes from calloc: large ones arrive as fresh zero pages, so a big image that is only
    // partly written never pays for clearing (or committing) the rest.
    void* block =
        zero ? std::calloc(1, size + sizeof(MemoryBlockHeader)) : std::malloc(size + sizeof(MemoryBlockHeader));
    auto* header = static_cast<MemoryBlockHeader*>(block);
    if (header == nullptr) OutOfMemory(size);
    header->size = static_cast<uint32_t>(size);
    header->check1 = kCheck1;
    header->check2 = kCheck2;
    header->interior = 0;
    s_bytesInUse.fetch_add(static_cast<int64_t>(size), std::memory_order_relaxed);
    s_liveBlocks.fetch_add(1, std::memory_order_relaxed);
    return header + 1;
}

void Free(void* p)
{
    if (p == nullptr) return;
    if (HasCheckWords(p))
    {
        MemoryBlockHeader* header = HeaderOf(p);
        s_bytesInUse.fetch_sub(static_cast<int64_t>(header->size), std::memory_order_relaxed);
        s_liveBlocks.fetch_sub(1, std::memory_order_relaxed);
        // A freed block must not be recognised again through a stale pointer.
        header->check1 = 0;
        header->check2 = 0;
        std::free(header);
        return;
    }
    if (IsInterior(p)) return;
    std::free(p);
}

bool IsManaged(const void* p)
{
    if (p == nullptr) return false;
    return HasCheckWords(p) || IsInterior(p);
}

void* Realloc(void* p, size_t size, const char* file, int line, bool flag)
{
    if (p == nullptr) return Alloc(size, file, line, true);
    if (!HasCheckWords(p))
    {
        if (IsInterior(p)) return p;
        // Memory of unknown size cannot be grown safely: stop rather than let the caller overrun it.
        std::fprintf(stderr, "MemoryManager::Realloc of memory it does not own (%s:%d)\n", file, line);
        std::abort();
    }
    MemoryBlockHeader* header = HeaderOf(p);
    const uint32_t oldSize = header->size;
    if (oldSize >= size) return p;
    if (size > 0xFFFFFFFFu - sizeof(MemoryBlockHeader)) OutOfMemory(size);
    // Grown by the C heap, which extends the block where it lies when it can and moves large ones by remapping
    // their pages: a table or an array row grown one element at a time then costs about its growth, not a copy
    // of all it holds at every step. The old place must not be recognised through a stale pointer once the
    // block has moved, so its check words go before the move and come back in the block's new place.
    header->check1 = 0;
    header->check2 = 0;
    auto* grown = static_cast<MemoryBlockHeader*>(std::realloc(header, size + sizeof(MemoryBlockHeader)));
    if (grown == nullptr)
    {
        header->check1 = kCheck1;
        header->check2 = kCheck2;
        OutOfMemory(size);
    }
    grown->check1 = kCheck1;
    grown->check2 = kCheck2;
    grown->size = static_cast<uint32_t>(size);
    std::memset(reinterpret_cast<char*>(grown + 1) + oldSize, 0, size - oldSize);
    s_bytesInUse.fetch_add(static_cast<int64_t>(size - oldSize), std::memory_order_relaxed);
    return grown + 1;
}

void SetLength(void** variable, size_t size, const char* file, int line)
{
    *variable = Realloc(*variable, size, file, line, false);
}

int64_t BytesInUse()
{
    return s_bytesInUse.load(std::memory_order_relaxed);
}
int32_t LiveBlocks()
{
    return s_liveBlocks.load(std::memory_order_relaxed);
}
} // namespace MemoryManager

void MemoryManager_LogUsage()
{
    const int64_t used = MemoryManager::BytesInUse();
    RunnerConsole.Output("Total memory used = %lld(0x%08llx) bytes\n", static_cast<long long>(used),
                         static_cast<unsigned long long>(used));
}

void MemoryManager_OnMainLoop(int number, const char* text) {}

void* ZVAlloc(size_t size)
{
    return MemoryManager::Alloc(size, __FILE__, __LINE__, false);
}
void* ZVRealloc(void* p, size_t size)
{
    return MemoryManager::Realloc(p, size, __FILE__, __LINE__, false);
}
void ZVFree(void* p)
{
    MemoryManager::Free(p);
}
void VMFree(void* p)
{
    MemoryManager::Free(p);
}

void* MemoryManager::AllocLargePageBlock()
{
    // Twice the size is mapped so that an aligned block lies inside; the ends around it go back.
    void* mapped = mmap(nullptr, 2 * kLargePageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // Out of memory ends the process through its handler, as a failed allocation does: an exception here would
    // reach no handler of its own and abort the process with no report.
    if (mapped == MAP_FAILED) OutOfMemory(2 * kLargePageBytes);
    const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + kLargePageBytes - 1) & ~uintptr_t(kLargePageBytes - 1);
    if (aligned > start) munmap(mapped, aligned - start);
    const uintptr_t tail = aligned + kLargePageBytes;
    const uintptr_t mappedEnd = start + 2 * kLargePageBytes;
    if (mappedEnd > tail) munmap(reinterpret_cast<void*>(tail), mappedEnd - tail);
    // Only advice: without large pages the block works the same.
    madvise(reinterpret_cast<void*>(aligned), kLargePageBytes, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

// Where instances live. A pass of a frame reads one line of every instance of the room in list order, so the
// instances are kept close together: whole cells of their exact size, carved from large blocks that ask the
// system for large pages. A pass over thousands of instances then misses neither the address cache nor the
// hardware's stride prediction the way it does when instances lie scattered among the heap's other
// allocations. A freed cell is the next one handed out.
//
// Under the address sanitizer every instance comes from the general heap, so that a stale pointer to a
// destroyed instance is still caught.
#include "Files/Instance/Instance.h"

#include "Platform/MemoryManager.h"
#include "Platform/Sanitizers.h"

#include <cstdint>
#include <mutex>
#include <new>

#define INSTANCE_CELLS_FROM_HEAP SKARNHOLD_ADDRESS_SANITIZER

namespace
{
constexpr size_t CELL_BYTES = sizeof(CInstance);
constexpr size_t CELL_ALIGNMENT = alignof(CInstance);
// Blocks are kept for the life of the process; their cells are reused.
constexpr size_t BLOCK_BYTES = MemoryManager::kLargePageBytes;
static_assert(CELL_BYTES % CELL_ALIGNMENT == 0 && BLOCK_BYTES % CELL_ALIGNMENT == 0);

struct FreeCell
{
    FreeCell* next;
};

struct Cells
{
    std::mutex lock;
    FreeCell* free = nullptr;
    char* next = nullptr;
    char* end = nullptr;
};

Cells& TheCells()
{
    // Never destroyed: instances freed while the process ends still have somewhere to go.
    static Cells* cells = new Cells();
    return *cells;
}

void* TakeCell()
{
    Cells& cells = TheCells();
    std::lock_guard<std::mutex> hold(cells.lock);
    if (cells.free != nullptr)
    {
        FreeCell* cell = cells.free;
        cells.free = cell->next;
        return cell;
    }
    if (cells.next == cells.end)
    {
        cells.next = static_cast<char*>(MemoryManager::AllocLargePageBlock());
        cells.end = cells.next + BLOCK_BYTES / CELL_BYTES * CELL_BYTES;
    }
    void* cell = cells.next;
    cells.next += CELL_BYTES;
    return cell;
}

void GiveCell(void* memory)
{
    Cells& cells = TheCells();
    std::lock_guard<std::mutex> hold(cells.lock);
    auto* cell = static_cast<FreeCell*>(memory);
    cell->next = cells.free;
    cells.free = cell;
}
} // namespace

void* CInstance::operator new(size_t size, std::align_val_t alignment)
{
    if (INSTANCE_CELLS_FROM_HEAP || size != CELL_BYTES || size_t(alignment) > CELL_ALIGNMENT)
        return ::operator new(size, alignment);
    return TakeCell();
}

void CInstance::operator delete(void* memory, size_t size, std::align_val_t alignment)
{
    if (memory == nullptr) return;
    if (INSTANCE_CELLS_FROM_HEAP || size != CELL_BYTES || size_t(alignment) > CELL_ALIGNMENT)
    {
        ::operator delete(memory, alignment);
        return;
    }
    GiveCell(memory);
}

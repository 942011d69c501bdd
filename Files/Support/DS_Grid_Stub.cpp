// Least form of the ds_grid class and its table, enough for the grid planner to copy its cells into one;
// the data-structure module replaces it.
#include "Files/Support/DS_Grid.h"

#include "Platform/MemoryManager.h"

namespace
{
// Slot array indexed by grid id: a null slot below the count is a destroyed grid whose id may be
// handed out again.
CDS_Grid** g_ppDsGrids = nullptr;
int32_t g_DsGridCount = 0;
} // namespace

CDS_Grid::CDS_Grid(int32_t width, int32_t height) : m_Width(width), m_Height(height), m_pCells(nullptr)
{
    const size_t cells = size_t(width) * size_t(height);
    // A grid with no cells, such as 0 by 5, still asks for one, so the request is never zero
    // bytes.
    m_pCells = static_cast<RValue*>(
        MemoryManager::Alloc(sizeof(RValue) * (cells == 0 ? 1 : cells), "Files/Support/DS_Grid", __LINE__, true));
}

CDS_Grid::~CDS_Grid()
{
    const size_t cells = size_t(m_Width) * size_t(m_Height);
    // Cells let go of their contents before the block that holds them is freed.
    for (size_t i = 0; i < cells; ++i)
        RValueRelease(&m_pCells[i]);
    MemoryManager::Free(m_pCells);
}

void CDS_Grid::SetCell(int32_t x, int32_t y, const RValue* value)
{
    RValue* cell = GetCell(x, y);
    if (cell != nullptr) RValueAssign(cell, value);
}

RValue* CDS_Grid::GetCell(int32_t x, int32_t y)
{
    if (x < 0 || x >= m_Width || y < 0 || y >= m_Height) return nullptr;
    // Rows lie one after another: at width 4, cell (1, 2) is at 2 * 4 + 1 = 9.
    return &m_pCells[size_t(y) * size_t(m_Width) + size_t(x)];
}

CDS_Grid** DS_GetGrids(int32_t* count)
{
    *count = g_DsGridCount;
    return g_ppDsGrids;
}

int32_t DS_GridCreate(int32_t width, int32_t height)
{
    if (width < 0 || height < 0) return -1;
    auto* grid = new CDS_Grid(width, height);
    // With ids 0 to 2 handed out and 1 destroyed, the next grid becomes 1.
    for (int32_t i = 0; i < g_DsGridCount; ++i)
    {
        if (g_ppDsGrids[i] == nullptr)
        {
            g_ppDsGrids[i] = grid;
            return i;
        }
    }
    // Growing may move the array, so a pointer from DS_GetGrids must not be kept across a create.
    MemoryManager::SetLength(&g_ppDsGrids, sizeof(CDS_Grid*) * size_t(g_DsGridCount + 1), "Files/Support/DS_Grid",
                             __LINE__);
    g_ppDsGrids[g_DsGridCount] = grid;
    return g_DsGridCount++;
}

void DS_GridDestroy(int32_t id)
{
    if (id < 0 || id >= g_DsGridCount) return;
    delete g_ppDsGrids[id];
    // The count stays, so higher ids remain valid and a second destroy deletes null, which does
    // nothing.
    g_ppDsGrids[id] = nullptr;
}

void DS_GridFreeAll()
{
    for (int32_t i = 0; i < g_DsGridCount; ++i)
        delete g_ppDsGrids[i];
    MemoryManager::Free(g_ppDsGrids);
    g_ppDsGrids = nullptr;
    g_DsGridCount = 0;
}

// Grids of the grid planner: cell editing, instance marking, the breadth-first path search that marks
// distances in the cells themselves, and the grid table.
#include "Files/Motion/Motion_Grid.h"

#include "Files/Base/RunConfig.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Instance/Instance.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Path/Path_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Support/DS_Grid.h"
#include "Platform/Assert.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <climits>

namespace
{
// Keeps grids in a table whose index is the handle scripts hold, and edits, searches and draws
// their cells. Cells lie column by column in one array, so cell (h, v) is at h * m_VCells + v. To
// the search a negative cell is blocked, 0 is open and a positive one is a distance. FindPath
// spreads distances from the start through the shared queue, BuildPath walks them back from the
// goal, and the distances are then wiped. Searches therefore must not overlap, and MPGrid_FreeAll
// releases both table and queue.
CGrid** g_ppGrids = nullptr;
// Counts table slots, not living grids: a destroyed grid leaves a null slot that still counts.
int32_t g_GridCount = 0;

// The search queue shared by every grid: a power-of-two ring of cell indexes kept between searches.
struct SearchQueue
{
    int32_t* items = nullptr;
    // The next item to pop is at head, and the next push goes to tail; both wrap by masking with
    // capacity - 1, which works because capacity is a power of two.
    uint32_t head = 0;
    uint32_t tail = 0;
    uint32_t count = 0;
    uint32_t capacity = 0;

    void Clear() { head = tail = count = 0; }

    // Grows when moving tail on would meet head, so one slot stays unused: 4096 slots hold 4095
    // cells, and the push after that doubles the ring first.
    void Push(int32_t cell)
    {
        if (capacity == 0)
        {
            capacity = 4096;
            items = static_cast<int32_t*>(
                MemoryManager::Alloc(sizeof(int32_t) * capacity, "Files/Motion/Motion_Grid", __LINE__, false));
        }
        else if (((tail + 1) & (capacity - 1)) == head)
        {
            Grow();
        }
        items[tail] = cell;
        tail = (tail + 1) & (capacity - 1);
        ++count;
    }

    // Does not check for an empty queue; the caller must see that count is not 0 first.
    int32_t Pop()
    {
        int32_t cell = items[head];
        head = (head + 1) & (capacity - 1);
        --count;
        return cell;
    }

    void Grow()
    {
        const uint32_t newCapacity = capacity * 2;
        auto* grown = static_cast<int32_t*>(
            MemoryManager::Alloc(sizeof(int32_t) * newCapacity, "Files/Motion/Motion_Grid", __LINE__, false));
        // Copies in queue order from head on, which unrolls a wrapped ring. That is what lets head
        // restart at 0 and tail at count below.
        for (uint32_t i = 0; i < count; ++i)
            grown[i] = items[(head + i) & (capacity - 1)];
        MemoryManager::Free(items);
        items = grown;
        head = 0;
        tail = count;
        capacity = newCapacity;
    }

    void Free()
    {
        MemoryManager::Free(items);
        items = nullptr;
        // A capacity of 0 makes the next Push allocate the ring afresh.
        head = tail = count = capacity = 0;
    }
};
SearchQueue g_Queue;

// The most cells a grid holds: its cell array is one engine block, whose size is kept in 32 bits.
constexpr int64_t kMaxCells = int64_t(UINT32_MAX - 64) / int64_t(sizeof(int32_t));

// Truncating division towards zero, clamped to 0..last; 64-bit so that far-away coordinates cannot overflow.
inline int32_t CellOf(int32_t position, int32_t origin, int32_t size, int32_t count)
{
    // With origin 0, size 32 and 10 cells, position 95 gives cell 2, and 500 gives 15, held to 9.
    // Position -10 gives 0, so callers that must refuse outside points ask Contains first.
    int64_t cell = (int64_t(position) - origin) / size;
    return int32_t(std::clamp<int64_t>(cell, 0, std::max(count - 1, 0)));
}

// The cells from lo to hi along one axis, each end mapped by truncating division, held to the grid's cells; a
// range that lies wholly off the grid (past its last cell, or ending a whole cell or more before its first)
// holds none, and the answer is false.
inline bool CellRange(int32_t lo, int32_t hi, int32_t origin, int32_t size, int32_t count, int32_t* first,
                      int32_t* last)
{
    // With origin 0, size 32 and 10 cells, -40 to 70 gives -1 to 2 and is held to cells 0 to 2. A
    // range of -40 to -33 ends at -1 and one starting at 320 begins at 10, so both hold none. The
    // outputs are written only when the answer is true.
    const int64_t from = (int64_t(lo) - origin) / size, to = (int64_t(hi) - origin) / size;
    if (to < 0 || from > int64_t(count) - 1) return false;
    *first = int32_t(std::max<int64_t>(from, 0));
    *last = int32_t(std::min<int64_t>(to, int64_t(count) - 1));
    return true;
}

// The room coordinate of a cell edge; 64-bit so that grids far from the origin cannot overflow.
inline float CellEdge(int32_t origin, int32_t index, int32_t size)
{
    return float(int64_t(origin) + int64_t(index) * size);
}
} // namespace

// The product of the counts is taken in 32 bits, so the caller must have bounded it, as
// MPGrid_Create does. A grid without cells still gets a block of one cell.
CGrid::CGrid(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellWidth, int32_t cellHeight)
    : m_Left(left), m_Top(top), m_CellWidth(cellWidth), m_CellHeight(cellHeight), m_HCells(hcells), m_VCells(vcells),
      m_pCells(nullptr), m_CellCount(hcells * vcells)
{
    m_pCells = static_cast<int32_t*>(MemoryManager::Alloc(sizeof(int32_t) * size_t(std::max(m_CellCount, 1)),
                                                          "Files/Motion/Motion_Grid", __LINE__, true));
}

CGrid::~CGrid()
{
    MemoryManager::Free(m_pCells);
}

void CGrid::ClearAll()
{
    std::fill_n(m_pCells, m_CellCount, GRID_CELL_FREE);
}

// A cell outside the grid is silently ignored. With 10 rows, column 2 and row 3 is item 23.
void CGrid::SetCell(int32_t h, int32_t v, int32_t value)
{
    if (h < 0 || h >= m_HCells || v < 0 || v >= m_VCells) return;
    m_pCells[h * m_VCells + v] = value;
}

// Outside the grid reads as blocked, so a script probing past the edge sees a wall.
int32_t CGrid::GetCell(int32_t h, int32_t v) const
{
    if (h < 0 || h >= m_HCells || v < 0 || v >= m_VCells) return GRID_CELL_BLOCKED;
    return m_pCells[h * m_VCells + v];
}

int32_t CGrid::ColumnOf(int32_t x) const
{
    return CellOf(x, m_Left, m_CellWidth, m_HCells);
}

int32_t CGrid::RowOf(int32_t y) const
{
    return CellOf(y, m_Top, m_CellHeight, m_VCells);
}

// The right and bottom edges are exclusive: 10 cells of 32 from 0 cover 0 to 319. The sums are
// 64-bit so that a far edge cannot overflow.
bool CGrid::Contains(int32_t x, int32_t y) const
{
    return x >= m_Left && int64_t(x) < int64_t(m_Left) + int64_t(m_CellWidth) * m_HCells && y >= m_Top &&
           int64_t(y) < int64_t(m_Top) + int64_t(m_CellHeight) * m_VCells;
}

// The corners may come in either order, since each axis is sorted before mapping. Cells that the
// rectangle merely touches are set whole.
void CGrid::SetRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value)
{
    if (m_CellCount == 0) return;
    int32_t c1, c2, r1, r2;
    if (!CellRange(std::min(x1, x2), std::max(x1, x2), m_Left, m_CellWidth, m_HCells, &c1, &c2) ||
        !CellRange(std::min(y1, y2), std::max(y1, y2), m_Top, m_CellHeight, m_VCells, &r1, &r2))
        return;
    // The rows of a column are neighbours in the array, so one fill does a column; the + 1 is
    // there because the end of a fill is exclusive.
    for (int32_t i = c1; i <= c2; ++i)
        std::fill(m_pCells + i * m_VCells + r1, m_pCells + i * m_VCells + r2 + 1, value);
}

void CGrid::AddInstance(CInstance* instance, bool precise)
{
    if (m_CellCount == 0) return;
    // The box may be out of date after a move, and the cell range below depends on it.
    if (instance->m_BBoxDirty) instance->ComputeBoundingBox();
    int32_t c1, c2, r1, r2;
    if (!CellRange(instance->m_BBoxLeft, instance->m_BBoxRight, m_Left, m_CellWidth, m_HCells, &c1, &c2) ||
        !CellRange(instance->m_BBoxTop, instance->m_BBoxBottom, m_Top, m_CellHeight, m_VCells, &r1, &r2))
        return;
    for (int32_t i = c1; i <= c2; ++i)
    {
        for (int32_t j = r1; j <= r2; ++j)
        {
            int32_t& cell = m_pCells[i * m_VCells + j];
            if (!precise)
            {
                cell = GRID_CELL_BLOCKED;
                continue;
            }
            // A blocked cell cannot change here, so the costlier collision test is skipped.
            if (cell == GRID_CELL_BLOCKED) continue;
            const float x1 = CellEdge(m_Left, i, m_CellWidth), y1 = CellEdge(m_Top, j, m_CellHeight);
            // One less than the next cell's edge keeps the test inside this cell: column 2 of
            // width 32 from 0 tests 64 to 95, not 96, where column 3 begins.
            const float x2 = CellEdge(m_Left, i + 1, m_CellWidth) - 1.0f;
            const float y2 = CellEdge(m_Top, j + 1, m_CellHeight) - 1.0f;
            if (instance->CollidesWithRectangle(x1, y1, x2, y2, true)) cell = GRID_CELL_BLOCKED;
        }
    }
}

// Breadth-first search from start to goal. The path is changed only when the goal is reached; a
// point outside the grid or in a blocked cell fails before any cell is marked.
bool CGrid::FindPath(CPath* path, int32_t xstart, int32_t ystart, int32_t xgoal, int32_t ygoal, bool allowDiagonal)
{
    ZV_ASSERT(path != nullptr, "the grid path built-in finds the path before planning into it");
    // The last search may have stopped at its goal with cells still queued.
    g_Queue.Clear();
    if (!Contains(xstart, ystart) || !Contains(xgoal, ygoal)) return false;
    const int32_t vcells = m_VCells, hcells = m_HCells;
    const int32_t start = ColumnOf(xstart) * vcells + RowOf(ystart);
    const int32_t goal = ColumnOf(xgoal) * vcells + RowOf(ygoal);
    int32_t* const cells = m_pCells;
    if (cells[start] < 0 || cells[goal] < 0) return false;

    // The start counts as 1 because 0 means not yet reached.
    cells[start] = 1;
    g_Queue.Push(start);
    bool found = false;
    while (g_Queue.count != 0)
    {
        const int32_t cell = g_Queue.Pop();
        // Cells leave the queue in order of distance, so the goal is met by a route of the fewest
        // steps. When start and goal share a cell this holds at once.
        if (cell == goal)
        {
            found = true;
            break;
        }
        const int32_t c = cell / vcells, r = cell % vcells;
        const int32_t w = cells[cell] + 1;
        // Left and right are a whole column away, up and down one item. The bounds are tested
        // first, since without them cell - 1 from row 0 would be the last row of the previous
        // column.
        const bool left = c > 0 && cells[cell - vcells] == 0;
        const bool right = c < hcells - 1 && cells[cell + vcells] == 0;
        const bool up = r > 0 && cells[cell - 1] == 0;
        const bool down = r < vcells - 1 && cells[cell + 1] == 0;
        // The four orthogonal answers are taken before any is marked: a diagonal needs both of its sides
        // open as they were when this cell was reached.
        if (left) cells[cell - vcells] = w, g_Queue.Push(cell - vcells);
        if (right) cells[cell + vcells] = w, g_Queue.Push(cell + vcells);
        if (up) cells[cell - 1] = w, g_Queue.Push(cell - 1);
        if (down) cells[cell + 1] = w, g_Queue.Push(cell + 1);
        // A diagonal gets the same distance w as a straight step, so routes are shortest in steps,
        // not in length.
        if (!allowDiagonal) continue;
        if (down && left && cells[cell - vcells + 1] == 0)
            cells[cell - vcells + 1] = w, g_Queue.Push(cell - vcells + 1);
        if (up && left && cells[cell - vcells - 1] == 0) cells[cell - vcells - 1] = w, g_Queue.Push(cell - vcells - 1);
        if (down && right && cells[cell + vcells + 1] == 0)
            cells[cell + vcells + 1] = w, g_Queue.Push(cell + vcells + 1);
        if (up && right && cells[cell + vcells - 1] == 0) cells[cell + vcells - 1] = w, g_Queue.Push(cell + vcells - 1);
    }
    if (found) BuildPath(path, goal, start, xstart, ystart, xgoal, ygoal, allowDiagonal);
    // Wipes the distances, found or not, so the next search sees open cells again. It must follow
    // BuildPath, which reads them.
    for (int32_t i = 0; i < m_CellCount; ++i)
        if (cells[i] > 0) cells[i] = 0;
    return found;
}

// Replaces the path's points by walking from the goal to a neighbour one step nearer the start
// each time. The ends are the exact points asked for and the cells between give their centres:
// with the goal at distance 4, the path has goal, two centres and start.
void CGrid::BuildPath(CPath* path, int32_t goalCell, int32_t startCell, int32_t xstart, int32_t ystart, int32_t xgoal,
                      int32_t ygoal, bool allowDiagonal) const
{
    path->Clear();
    path->SetKind(PATH_KIND_STRAIGHT);
    path->SetClosed(false);
    path->AddPoint(float(xgoal), float(ygoal), 100.0f);
    const int32_t vcells = m_VCells, hcells = m_HCells;
    int32_t cell = goalCell;
    while (cell != startCell)
    {
        const int32_t c = cell / vcells, r = cell % vcells;
        // A cell other than the start holds at least 2, so want is at least 1 and cannot match an
        // unreached or blocked cell.
        const int32_t want = m_pCells[cell] - 1;
        const bool hasLeft = c > 0, hasRight = c<hcells - 1, hasUp = r> 0, hasDown = r < vcells - 1;
        // A diagonal step back is taken only past two sides that are not blocked, as the search took its
        // diagonals: a cell of the same distance beyond a blocked corner was reached some other way.
        const bool openLeft = hasLeft && m_pCells[cell - vcells] >= 0,
                   openRight = hasRight && m_pCells[cell + vcells] >= 0;
        const bool openUp = hasUp && m_pCells[cell - 1] >= 0, openDown = hasDown && m_pCells[cell + 1] >= 0;
        int32_t next = -1;
        // Straight neighbours are tried before diagonals, and the first match wins among equally
        // short routes.
        if (hasLeft && m_pCells[cell - vcells] == want)
            next = cell - vcells;
        else if (hasRight && m_pCells[cell + vcells] == want)
            next = cell + vcells;
        else if (hasUp && m_pCells[cell - 1] == want)
            next = cell - 1;
        else if (hasDown && m_pCells[cell + 1] == want)
            next = cell + 1;
        else if (allowDiagonal && openDown && openLeft && m_pCells[cell - vcells + 1] == want)
            next = cell - vcells + 1;
        else if (allowDiagonal && openDown && openRight && m_pCells[cell + vcells + 1] == want)
            next = cell + vcells + 1;
        else if (allowDiagonal && openUp && openLeft && m_pCells[cell - vcells - 1] == want)
            next = cell - vcells - 1;
        else if (allowDiagonal && openUp && openRight && m_pCells[cell + vcells - 1] == want)
            next = cell + vcells - 1;
        if (next < 0) break; // cannot happen with consistent distances; never loop on a broken grid
        cell = next;
        // The start cell's centre is left out, as the exact start point is added after the loop.
        if (cell == startCell) break;
        const int32_t nc = cell / vcells, nr = cell % vcells;
        // Column 2 of width 32 from 0 has its centre at 64 + 16 = 80; an odd size rounds its half
        // down.
        path->AddPoint(float(int64_t(m_Left) + int64_t(nc) * m_CellWidth + m_CellWidth / 2),
                       float(int64_t(m_Top) + int64_t(nr) * m_CellHeight + m_CellHeight / 2), 100.0f);
    }
    path->AddPoint(float(xstart), float(ystart), 100.0f);
    // The points were gathered from goal to start.
    path->Reverse();
}

void CGrid::Draw() const
{
    constexpr uint32_t kRed = 255, kGreen = 32768;
    for (int32_t i = 0; i < m_HCells; ++i)
    {
        for (int32_t j = 0; j < m_VCells; ++j)
        {
            const uint32_t colour = m_pCells[i * m_VCells + j] < 0 ? kRed : kGreen;
            Draw_RectangleColour(CellEdge(m_Left, i, m_CellWidth), CellEdge(m_Top, j, m_CellHeight),
                                 CellEdge(m_Left, i + 1, m_CellWidth), CellEdge(m_Top, j + 1, m_CellHeight), colour,
                                 colour, colour, colour, false);
        }
    }
}

// Gives the index of the first empty slot, or of a new one at the end, so the index of a destroyed
// grid may later name another.
int32_t MPGrid_Create(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellWidth, int32_t cellHeight)
{
    // A cell size of 0 would divide by zero in every mapping; a negative or overflowing count would size the
    // cell array wrongly, and cells past what one engine block holds would end the game for want of memory.
    if (cellWidth <= 0 || cellHeight <= 0 || hcells < 0 || vcells < 0) return -1;
    // Multiplied in 64 bits, since 100000 by 100000 cells would overflow 32.
    if (int64_t(hcells) * int64_t(vcells) > kMaxCells) return -1;
    auto* grid = new CGrid(left, top, hcells, vcells, cellWidth, cellHeight);
    for (int32_t i = 0; i < g_GridCount; ++i)
    {
        if (g_ppGrids[i] == nullptr)
        {
            g_ppGrids[i] = grid;
            return i;
        }
    }
    MemoryManager::SetLength(&g_ppGrids, sizeof(CGrid*) * size_t(g_GridCount + 1), "Files/Motion/Motion_Grid",
                             __LINE__);
    g_ppGrids[g_GridCount] = grid;
    return g_GridCount++;
}

// Empties the slot without shrinking the table, so other grids keep their indexes. A second call
// for the same empty slot answers false.
bool MPGrid_Destroy(int32_t index)
{
    CGrid* grid = MPGrid_Get(index);
    if (grid == nullptr) return false;
    delete grid;
    g_ppGrids[index] = nullptr;
    return true;
}

// Null for an index out of range and for an emptied slot alike, so callers test the result.
CGrid* MPGrid_Get(int32_t index)
{
    if (index < 0 || index >= g_GridCount) return nullptr;
    return g_ppGrids[index];
}

int32_t MPGrid_Count()
{
    return g_GridCount;
}

void MPGrid_FreeAll()
{
    // Emptied slots are null, which delete accepts.
    for (int32_t i = 0; i < g_GridCount; ++i)
        delete g_ppGrids[i];
    MemoryManager::Free(g_ppGrids);
    g_ppGrids = nullptr;
    g_GridCount = 0;
    g_Queue.Free();
}

// Marks the cells under the instances that target names: -1 is self, -2 is other, -3 the room's
// active list, a number above OBJECT_INDEX_MAX one instance, and the rest an object index whose
// recursive list is walked. A target that finds nothing leaves the grid as it was.
void MPGrid_AddInstances(CGrid* grid, CInstance* self, CInstance* other, int32_t target, bool precise)
{
    ZV_ASSERT(grid != nullptr, "the grid built-in finds the grid before filling it");
    if (target == -1 || target == -2)
    {
        CInstance* instance = target == -1 ? self : other;
        if (instance != nullptr) grid->AddInstance(instance, precise);
        return;
    }
    if (target == -3)
    {
        if (Run_Room == nullptr) return;
        for (CInstance* instance = Run_Room->m_Active.m_pFirst; instance != nullptr; instance = instance->m_pNext)
            grid->AddInstance(instance, precise);
        return;
    }
    if (target > OBJECT_INDEX_MAX)
    {
        CInstance* instance = FindInstance(target);
        if (instance != nullptr && instance->IsActive()) grid->AddInstance(instance, precise);
        return;
    }
    CObject* object = FindObject(target);
    if (object == nullptr) return;
    for (CObjectInstanceNode* node = object->m_InstancesRecursive.m_pFirst; node != nullptr; node = node->m_pNext)
        if (node->m_pInstance != nullptr) grid->AddInstance(node->m_pInstance, precise);
}

void MPGrid_ToDsGrid(int32_t source, int32_t destination)
{
    CGrid* grid = MPGrid_Get(source);
    int32_t dsCount = 0;
    CDS_Grid** dsGrids = DS_GetGrids(&dsCount);
    // A destination of -1, as a call without one passes, ends as null here and is reported below.
    CDS_Grid* dsGrid = destination >= 0 && destination < dsCount ? dsGrids[destination] : nullptr;
    if (grid == nullptr || dsGrid == nullptr)
    {
        Error_ShowAction("Invalid source or destination grid", false);
        return;
    }
    // Sizes must match exactly, columns to width and rows to height; this is checked before
    // copying, so a mismatch leaves the destination unchanged.
    if (dsGrid->m_Width != grid->m_HCells || dsGrid->m_Height != grid->m_VCells)
    {
        Error_ShowAction("Error, grid sizes do not match (mp_grid_to_ds_grid) ", false);
        return;
    }
    // One value serves the whole copy; its kind stays real and just the number changes per cell.
    RValue value;
    value.flags = 0;
    value.kind = VALUE_REAL;
    for (int32_t i = 0; i < grid->m_HCells; ++i)
    {
        for (int32_t j = 0; j < grid->m_VCells; ++j)
        {
            value.val = double(grid->m_pCells[i * grid->m_VCells + j]);
            dsGrid->SetCell(i, j, &value);
        }
    }
}

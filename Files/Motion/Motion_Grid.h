// The grid planner: grids of free and blocked cells over the room, their table, and the breadth-first
// search that turns a grid into a path of cell centres.
#pragma once

#include <cstdint>

class CInstance;
class CPath;

constexpr int32_t GRID_CELL_FREE = 0;
constexpr int32_t GRID_CELL_BLOCKED = -1;

class CGrid
{
public:
    // The caller checks the sizes first (MPGrid_Create): cell sizes above 0, counts of 0 or more whose
    // product fits an int32.
    CGrid(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellWidth, int32_t cellHeight);
    virtual ~CGrid();
    CGrid(const CGrid&) = delete;
    CGrid& operator=(const CGrid&) = delete;

    void ClearAll();
    // Cells outside the grid are ignored; reading one answers GRID_CELL_BLOCKED.
    void SetCell(int32_t h, int32_t v, int32_t value);
    int32_t GetCell(int32_t h, int32_t v) const;
    // Every cell under the rectangle (room coordinates, corners in any order) takes the value.
    void SetRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value);
    void AddInstance(CInstance* instance, bool precise);
    // True when a path was found; the path then runs from the exact start through the cell centres to the
    // exact goal. A failed search leaves the path (an existing one) as it was.
    bool FindPath(CPath* path, int32_t xstart, int32_t ystart, int32_t xgoal, int32_t ygoal, bool allowDiagonal);
    void Draw() const;

    int32_t m_Left;
    int32_t m_Top;
    int32_t m_CellWidth;
    int32_t m_CellHeight;
    int32_t m_HCells;
    int32_t m_VCells;
    int32_t* m_pCells; // cell (column i, row j) at i * m_VCells + j
    int32_t m_CellCount;

private:
    // Column and row under a room position, clamped to the grid.
    int32_t ColumnOf(int32_t x) const;
    int32_t RowOf(int32_t y) const;
    bool Contains(int32_t x, int32_t y) const;
    void BuildPath(CPath* path, int32_t goalCell, int32_t startCell, int32_t xstart, int32_t ystart, int32_t xgoal,
                   int32_t ygoal, bool allowDiagonal) const;
};

// The new grid's index, or -1 when a cell size is 0 or below, a count is negative, or the cell count does
// not fit an int32.
int32_t MPGrid_Create(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellWidth, int32_t cellHeight);
// False when the index names no grid.
bool MPGrid_Destroy(int32_t index);
// The grid of an index, null when the index is not valid.
CGrid* MPGrid_Get(int32_t index);
int32_t MPGrid_Count();
// Shut-down: deletes every grid and frees the table.
void MPGrid_FreeAll();

// mp_grid_add_instances into an existing grid: self (-1), other (-2), all (-3), an instance id or an object index.
void MPGrid_AddInstances(CGrid* grid, CInstance* self, CInstance* other, int32_t target, bool precise);
// mp_grid_to_ds_grid: copies the cells into an existing ds_grid of the same size; reports otherwise.
void MPGrid_ToDsGrid(int32_t source, int32_t destination);

// The data-structure grid (ds_grid): a width by height block of values with whole-grid, region and disk
// operations, and the table of grids by id.
#pragma once

#include "Files/Base/RValue.h"

#include <cstddef>
#include <cstdint>

enum GridOp : int32_t
{
    GridOp_Set = 1,
    GridOp_Add = 2,
    GridOp_Multiply = 3,
};

// The most cells one grid may hold; larger sizes are refused and reported by the built-ins.
constexpr int64_t DS_GRID_MAX_CELLS = int64_t(1) << 26;

// Applies one operation to one cell: set copies, add sums reals or joins strings (a join that would pass the
// longest string leaves the cell, with a line on the debug console), multiply only reals.
void Grid_ApplyOp(int32_t op, RValue* cell, const RValue* value);

// Whether w by h cells may be held: both sides 0 or more and the product within the cell limit.
bool DS_GridSizeValid(int64_t width, int64_t height);

class CDS_Grid
{
public:
    // Every cell starts as the real 0. The size must pass DS_GridSizeValid.
    CDS_Grid(int32_t width, int32_t height);
    ~CDS_Grid();
    CDS_Grid(const CDS_Grid&) = delete;
    CDS_Grid& operator=(const CDS_Grid&) = delete;

    void SetSize(int32_t width, int32_t height);
    // Releases the cell's old content and stores a counted copy; cells outside the grid are ignored.
    void SetCell(int32_t x, int32_t y, const RValue* value);
    // Null outside the grid.
    RValue* GetCell(int32_t x, int32_t y) const
    {
        if (x < 0 || x >= m_Width || y < 0 || y >= m_Height) return nullptr;
        return &m_pCells[size_t(y) * size_t(m_Width) + size_t(x)];
    }

    void Clear(const RValue* value);
    // Becomes a copy of source (a copy onto itself changes nothing).
    void Copy(const CDS_Grid* source);
    void Resize(int32_t width, int32_t height);

    // A cell outside the grid writes the bounds message with the grid's id to the debug console.
    void Operate(int32_t id, int32_t op, int32_t x, int32_t y, const RValue* value);
    void OperateRegion(int32_t op, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value);
    void OperateDisk(int32_t op, double xm, double ym, double r, const RValue* value);
    // source may be this grid: the visiting order reads every cell before it is overwritten.
    void OperateGridRegion(int32_t op, const CDS_Grid* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                           int32_t xpos, int32_t ypos);

    double GetSum(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    double GetMean(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    double GetDiskSum(double xm, double ym, double r) const;
    double GetDiskMean(double xm, double ym, double r) const;
    // Leave result untouched when the selection is empty.
    void GetMax(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetMin(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetDiskMax(RValue* result, double xm, double ym, double r) const;
    void GetDiskMin(RValue* result, double xm, double ym, double r) const;
    // The first cell equal to value, columns first; false (and -1, -1) when none.
    bool FindValue(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value, int32_t* x,
                   int32_t* y) const;
    bool FindValueDisk(double xm, double ym, double r, const RValue* value, int32_t* x, int32_t* y) const;

    void Sort(int32_t column, bool ascending);
    void Shuffle();

    // Text forms (ds_grid_write and ds_grid_read); ToText is null when the text would pass the longest string.
    char* ToText() const;
    // False, with the grid unchanged, when the text is not a whole grid.
    bool FromText(const char* text, bool legacy);

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    RValue* m_pCells = nullptr; // cell (x, y) at y * m_Width + x

private:
    void Region(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* xs, int32_t* ys, int32_t* xe,
                int32_t* ye) const;
    template <typename Visit> void ForRegion(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Visit visit) const;
    template <typename Visit> void ForDisk(double xm, double ym, double r, Visit visit) const;
};

// The ds_grid table: a slot per id, null for a destroyed grid.
CDS_Grid** DS_GetGrids(int32_t* count);
CDS_Grid* DsGrid_FromIndex(int32_t id);
// The id of a new grid in the lowest free slot; -1 for a size DS_GridSizeValid refuses.
int32_t DS_GridCreate(int32_t width, int32_t height);
void DS_GridDestroy(int32_t id);
// Destroys every grid; for test and shut-down use only.
void DS_GridFreeAll();

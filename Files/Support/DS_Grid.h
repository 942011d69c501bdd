// The data-structure grid (ds_grid): a width by height block of values, and the table of grids by id.
#pragma once

#include "Files/Code/RValue.h"

#include <cstdint>

class CDS_Grid
{
public:
    // Every cell starts as the real 0.
    CDS_Grid(int32_t width, int32_t height);
    ~CDS_Grid();
    CDS_Grid(const CDS_Grid&) = delete;
    CDS_Grid& operator=(const CDS_Grid&) = delete;

    // Releases the cell's old content and stores a counted copy; cells outside the grid are ignored.
    void SetCell(int32_t x, int32_t y, const RValue* value);
    // Null outside the grid.
    RValue* GetCell(int32_t x, int32_t y);

    int32_t m_Width;
    int32_t m_Height;
    RValue* m_pCells; // cell (x, y) at y * m_Width + x
};

// The ds_grid table: a slot per id, null for a destroyed grid.
CDS_Grid** DS_GetGrids(int32_t* count);
// The id of a new grid in the first empty slot; -1 for a negative size.
int32_t DS_GridCreate(int32_t width, int32_t height);
void DS_GridDestroy(int32_t id);
void DS_GridFreeAll();

/*
 * Implements the two-dimensional grids that scripts address by id, with cells of any value kind in
 * one row-by-row block. Region and disk calls clip their area to the grid and pass each cell
 * inside to a small visitor: writers apply Grid_ApplyOp, readers sum, compare or search. Integers
 * and reals mix freely, and comparisons use exact values instead of rounding through a real. Cells
 * can own strings or arrays, so code that moves them as bytes also hands over the ownership before
 * the old block goes. The id table at the end creates, finds and destroys grids.
 */
#include "Files/Support/DS_Grid.h"

#include "Files/Base/RValue_Convert.h"
#include "Files/Support/DS_IdTable.h"
#include "Files/Support/DS_Value.h"
#include "Platform/Assert.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Random.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Owns the grids: a grid is reachable by id from DS_GridCreate until Take removes it for deletion.
DsIdTable<CDS_Grid> g_DsGrids;

namespace
{
// Null stands for a grid without cells, so a 0 by 5 grid has a size but no block. The factors are
// widened to size_t before they are multiplied.
RValue* NewCells(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0) return nullptr;
    // Zeroed memory is a grid of real 0 cells.
    return static_cast<RValue*>(
        MemoryManager::Alloc(sizeof(RValue) * size_t(width) * size_t(height), __FILE__, __LINE__, true));
}

// Skips the walk when no cell can own anything, which is the common grid of plain reals. It does
// not free the block itself.
void ReleaseCells(RValue* cells, size_t count)
{
    if (DS_AllUnmarkedReals(cells, count)) return;
    for (size_t i = 0; i < count; ++i)
        if (RValue_CanOwn(&cells[i])) RValueRelease(&cells[i]);
}

// Floors and limits to the int32 range, since converting a real beyond it is undefined. The
// negated test also catches NaN, which fails every comparison and becomes INT32_MIN.
int32_t FloorClamp(double d)
{
    if (!(d > -2147483648.0)) return INT32_MIN;
    if (d >= 2147483647.0) return INT32_MAX;
    return int32_t(std::floor(d));
}

// NaN gives INT32_MIN here too, so a disk around a NaN centre ends below column 0 and covers no
// cell.
int32_t CeilClamp(double d)
{
    if (!(d > -2147483648.0)) return INT32_MIN;
    if (d >= 2147483647.0) return INT32_MAX;
    return int32_t(std::ceil(d));
}

// A number as the grid counts it: a real, or a 32- or 64-bit integer as bytecode passes whole-number literals,
// with no mark or flag in its kind word.
bool PlainNumber(const RValue* v, double* number)
{
    switch (v->kind)
    {
    case VALUE_REAL: *number = v->val; return true;
    case VALUE_INT32: *number = double(v->v32); return true;
    case VALUE_INT64: *number = double(v->v64); return true;
    default: return false;
    }
}

// Unlike PlainNumber it refuses reals, so callers can tell when exact 64-bit arithmetic applies.
bool PlainInteger(const RValue* v, int64_t* number)
{
    if (v->kind == VALUE_INT32)
        *number = v->v32;
    else if (v->kind == VALUE_INT64)
        *number = v->v64;
    else
        return false;
    return true;
}

// Adds or multiplies two numbers of which at least one is an integer: two integers give their exact 64-bit
// result while it fits, anything else a real.
void Arithmetic(RValue* cell, const RValue* value, bool multiply)
{
    // Both operands are read before the cell is written. Adding 1 to the largest 64-bit integer
    // overflows, so the code below redoes it as a real and the cell turns into
    // 9223372036854775808.0.
    int64_t a = 0, b = 0, exact = 0;
    if (PlainInteger(cell, &a) && PlainInteger(value, &b) &&
        !(multiply ? __builtin_mul_overflow(a, b, &exact) : __builtin_add_overflow(a, b, &exact)))
    {
        cell->v64 = exact;
        cell->flags = 0;
        cell->kind = VALUE_INT64;
        return;
    }
    double x = 0, y = 0;
    PlainNumber(cell, &x);
    PlainNumber(value, &y);
    cell->val = multiply ? x * y : x + y;
    cell->flags = 0;
    cell->kind = VALUE_REAL;
}

// An integer against a real by their exact values, which a real may not hold (2^60 + 1): -1 below, 0 equal,
// +1 above; a NaN is not ordered and gives 0.
int32_t CompareIntegerToReal(int64_t i, double d)
{
    // The range tests come before the cast, because converting a real outside the 64-bit range is
    // undefined.
    if (std::isnan(d)) return 0;
    if (d >= 9223372036854775808.0) return -1;
    if (d < -9223372036854775808.0) return 1;
    const double whole = std::trunc(d);
    const auto k = int64_t(whole);
    if (i != k) return i < k ? -1 : 1;
    // The whole parts are equal here, so the fraction decides: 3 against 3.5 gives -1, and -3
    // against -3.5 gives 1.
    return whole < d ? -1 : (whole > d ? 1 : 0);
}

// Whether number l lies strictly below number r, by their exact values: through a real, 2^60 and 2^60 + 1
// would be one number.
bool NumberBelow(const RValue* l, const RValue* r)
{
    int64_t i = 0, j = 0;
    const bool lWhole = PlainInteger(l, &i), rWhole = PlainInteger(r, &j);
    if (lWhole && rWhole) return i < j;
    double a = 0, b = 0;
    PlainNumber(l, &a);
    PlainNumber(r, &b);
    // CompareIntegerToReal takes the integer first, so with the integer on the right the sign is
    // read the other way round.
    if (lWhole) return CompareIntegerToReal(i, b) < 0;
    if (rWhole) return CompareIntegerToReal(j, a) > 0;
    return a < b;
}

bool BothNumbers(const RValue* a, const RValue* b)
{
    double unused = 0;
    return PlainNumber(a, &unused) && PlainNumber(b, &unused);
}

// The string record itself must exist; only a missing text inside it is replaced by the empty one.
const char* TextOf(const RValue* v)
{
    return v->pRefString->m_pText != nullptr ? v->pRefString->m_pText : "";
}

// The extreme search of GetMax and GetMin: the first cell is the candidate, later cells of exactly its kind
// word replace it when strictly better.
struct Extreme
{
    // Points into the grid's own cells, so it must be copied out before the grid changes.
    const RValue* candidate = nullptr;
    bool max;

    void Visit(const RValue* cell)
    {
        if (candidate == nullptr)
        {
            candidate = cell;
            return;
        }
        double a = 0, b = 0;
        if (PlainNumber(cell, &a) && PlainNumber(candidate, &b))
        {
            // Strictly better is required, so the first of several equal cells wins.
            if (max ? NumberBelow(candidate, cell) : NumberBelow(cell, candidate)) candidate = cell;
            return;
        }
        // Numbers of different kinds were compared above; otherwise only cells of the candidate's
        // kind compete, so the first cell decides whether a mixed area yields a number or a text.
        if (cell->kind != candidate->kind) return;
        if (cell->kind == VALUE_REAL)
        {
            if (max ? cell->val > candidate->val : cell->val < candidate->val) candidate = cell;
        }
        else if (cell->kind == VALUE_STRING)
        {
            if (cell->pRefString == nullptr) return;
            // Any string with a record beats a candidate without one, for the maximum and the
            // minimum alike.
            if (candidate->pRefString == nullptr)
            {
                candidate = cell;
                return;
            }
            const int c = std::strcmp(TextOf(cell), TextOf(candidate));
            if (max ? c > 0 : c < 0) candidate = cell;
        }
    }
};
} // namespace

bool DS_GridSizeValid(int64_t width, int64_t height)
{
    if (width < 0 || height < 0 || width > INT32_MAX || height > INT32_MAX) return false;
    // The product of two values up to INT32_MAX fits 64 bits. A side of 0 makes no cells, so the
    // other may be as long as it likes.
    return width == 0 || height == 0 || width * height <= DS_GRID_MAX_CELLS;
}

// Applies one operation to one cell. Add sums numbers, joins two strings and otherwise replaces
// the cell with the value; multiply changes numbers only and leaves other cells alone. The region
// loops keep their own shortcuts for plain reals, which must give the same results.
void Grid_ApplyOp(int32_t op, RValue* cell, const RValue* value)
{
    switch (op)
    {
    case GridOp_Set: RValueAssign(cell, value); break;
    case GridOp_Add:
        if (cell->kind == VALUE_REAL && value->kind == VALUE_REAL)
            cell->val += value->val;
        else if (cell->kind == VALUE_STRING && value->kind == VALUE_STRING)
        {
            // The joined text is sized to both parts, up to the longest string; past it the cell keeps its text.
            const char* a = cell->pRefString != nullptr && cell->pRefString->m_pText ? cell->pRefString->m_pText : "";
            const char* b =
                value->pRefString != nullptr && value->pRefString->m_pText ? value->pRefString->m_pText : "";
            TextBuilder joined;
            joined.Append(a);
            joined.Append(b);
            if (joined.m_cut)
            {
                DebugConsole.Output("Grid add: the joined string would be too long\n");
                break;
            }
            ZVSetString(cell, joined.Text());
        }
        else if (BothNumbers(cell, value))
            Arithmetic(cell, value, false);
        else
            RValueAssign(cell, value);
        break;
    case GridOp_Multiply:
        if (cell->kind == VALUE_REAL && value->kind == VALUE_REAL)
            cell->val *= value->val;
        else if (BothNumbers(cell, value))
            Arithmetic(cell, value, true);
        break;
    default: break;
    }
}

CDS_Grid::CDS_Grid(int32_t width, int32_t height)
{
    SetSize(width, height);
}

CDS_Grid::~CDS_Grid()
{
    SetSize(0, 0);
}

// Sets a new size and discards the contents; Resize is the one that keeps them. The old cells are
// released with the old width and height, so this has to come before the fields change.
void CDS_Grid::SetSize(int32_t width, int32_t height)
{
    if (m_pCells != nullptr)
    {
        ReleaseCells(m_pCells, size_t(m_Width) * size_t(m_Height));
        MemoryManager::Free(m_pCells);
        m_pCells = nullptr;
    }
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    m_Width = width;
    m_Height = height;
    m_pCells = NewCells(width, height);
}

// A position outside the grid is ignored without a message, unlike in Operate.
void CDS_Grid::SetCell(int32_t x, int32_t y, const RValue* value)
{
    if (RValue* cell = GetCell(x, y)) RValueAssign(cell, value);
}

// Gives every cell the same value and keeps the size.
void CDS_Grid::Clear(const RValue* value)
{
    const size_t count = m_pCells != nullptr ? size_t(m_Width) * size_t(m_Height) : 0;
    // The value may be one of the cells: copy it out first.
    RValue copy;
    RValue_SetUndefined(&copy);
    RValueAssign(&copy, value);
    for (size_t i = 0; i < count; ++i)
        RValueAssign(&m_pCells[i], &copy);
    RValueRelease(&copy);
}

// Takes over the source's size and assigns cell by cell, so strings and arrays are handled by
// RValueAssign and not copied as bytes.
void CDS_Grid::Copy(const CDS_Grid* source)
{
    ZV_ASSERT(source != nullptr, "a grid is copied only from a grid that exists");
    // SetSize below would destroy the source's cells if both were the same grid.
    if (source == this) return;
    SetSize(source->m_Width, source->m_Height);
    const size_t count = m_pCells != nullptr ? size_t(m_Width) * size_t(m_Height) : 0;
    for (size_t i = 0; i < count; ++i)
        RValueAssign(&m_pCells[i], &source->m_pCells[i]);
}

// Keeps the cells that fit both sizes at their x and y, while new cells are real 0. From 3 by 2 to
// 2 by 3, columns 0 and 1 of both rows stay, column 2 is released and the third row is zeros.
void CDS_Grid::Resize(int32_t width, int32_t height)
{
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    RValue* cells = NewCells(width, height);
    const int32_t w = std::min(width, m_Width);
    const int32_t h = std::min(height, m_Height);
    // Kept cells move as plain bytes, with the ownership of their arrays; the old slots they leave are not
    // released again.
    for (int32_t y = 0; y < h; ++y)
    {
        // The two blocks differ in row length, so the same y starts at different offsets.
        RValue* const row = &m_pCells[size_t(y) * size_t(m_Width)];
        RValue* const kept = &cells[size_t(y) * size_t(width)];
        for (int32_t x = 0; x < w; ++x)
            kept[x] = row[x];
        RValue_MoveOwners(row, kept, w);
        for (int32_t x = 0; x < w; ++x)
        {
            // Turns the moved-out slot into a plain real, so that SetSize(0, 0) below releases
            // only the cells that did not fit.
            row[x].kind = VALUE_REAL;
            row[x].val = 0.0;
        }
    }
    // Also clears the size fields, which is why the new ones are set after it.
    SetSize(0, 0);
    m_Width = width;
    m_Height = height;
    m_pCells = cells;
}

// Changes a single cell. The id serves only the message for a position outside the grid.
void CDS_Grid::Operate(int32_t id, int32_t op, int32_t x, int32_t y, const RValue* value)
{
    RValue* cell = GetCell(x, y);
    if (cell == nullptr)
    {
        DebugConsole.Output("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", id, x, y, m_Width,
                            m_Height);
        return;
    }
    Grid_ApplyOp(op, cell, value);
}

// Orders the corners and clips them to the grid, both ends inclusive. In a grid 5 wide, 7 and 2
// give columns 2 to 4. An area wholly outside gives a start above its end, which callers must test
// before they touch a cell.
void CDS_Grid::Region(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* xs, int32_t* ys, int32_t* xe,
                      int32_t* ye) const
{
    *xs = std::max(0, std::min(x1, x2));
    *xe = std::min(m_Width - 1, std::max(x1, x2));
    *ys = std::max(0, std::min(y1, y2));
    *ye = std::min(m_Height - 1, std::max(y1, y2));
}

// Visits the cells column by column, top to bottom, and stops as soon as the visitor returns
// false. FindValue and the extreme searches depend on this order when several cells are equal.
template <typename Visit>
void CDS_Grid::ForRegion(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Visit visit) const
{
    int32_t xs, ys, xe, ye;
    Region(x1, y1, x2, y2, &xs, &ys, &xe, &ye);
    // A grid with no rows may still be two billion columns wide: nothing to walk.
    if (xs > xe || ys > ye) return;
    for (int32_t x = xs; x <= xe; ++x)
        for (int32_t y = ys; y <= ye; ++y)
            if (!visit(&m_pCells[size_t(y) * size_t(m_Width) + size_t(x)], x, y)) return;
}

// Visits the cells whose coordinates lie within r of the centre, the edge included. A bounding box
// limits the walk: centre 2.5 and radius 1 give columns 1 to 4, of which the distance test passes
// only 2 and 3 in the centre's row.
template <typename Visit> void CDS_Grid::ForDisk(double xm, double ym, double r, Visit visit) const
{
    // Refuses a negative radius and, by the negated test, NaN as well.
    if (!(r >= 0.0)) return;
    const int32_t xs = std::max(0, FloorClamp(xm - r));
    const int32_t xe = std::min(m_Width - 1, CeilClamp(xm + r));
    const int32_t ys = std::max(0, FloorClamp(ym - r));
    const int32_t ye = std::min(m_Height - 1, CeilClamp(ym + r));
    if (xs > xe || ys > ye) return;
    const double r2 = r * r;
    // A radius whose square passes the largest real is measured in units of the radius: otherwise every cell
    // whose distance squared also passes it would count as inside, however far from the centre.
    const bool scaled = std::isinf(r2);
    for (int32_t x = xs; x <= xe; ++x)
        for (int32_t y = ys; y <= ye; ++y)
        {
            const double dx = x - xm;
            const double dy = y - ym;
            const bool inside =
                scaled ? (dx / r) * (dx / r) + (dy / r) * (dy / r) <= 1.0 : dx * dx + dy * dy <= r2;
            if (inside && !visit(&m_pCells[size_t(y) * size_t(m_Width) + size_t(x)], x, y)) return;
        }
}

namespace
{
// One run of a region's cells with a plain real: each op in its own loop, so that the common cell (an
// unmarked real) costs no branch of its own and the value stays in registers.
void AddOneReal(RValue* cell, const RValue& value)
{
    if (cell->kind == VALUE_REAL)
        cell->val += value.val;
    else
        Grid_ApplyOp(GridOp_Add, cell, &value);
}

// Adds one real to a stretch of neighbouring cells. With 10 cells it makes two steps of four and
// then two single ones.
void AddRunReal(RValue* cell, size_t count, const RValue& value)
{
    const double v = value.val;
    size_t i = 0;
    // Four cells a step: one test of their kind words together.
    for (; i + 4 <= count; i += 4)
    {
        RValue* group = cell + i;
        // The kinds joined by OR are 0 only if each is 0, the kind of an unmarked real. One other
        // kind among the four sends the group through AddOneReal, which sorts out each cell.
        if (__builtin_expect((group[0].kind | group[1].kind | group[2].kind | group[3].kind) == 0, 1))
        {
            group[0].val += v;
            group[1].val += v;
            group[2].val += v;
            group[3].val += v;
        }
        else
            for (int k = 0; k < 4; ++k)
                AddOneReal(&group[k], value);
    }
    for (; i < count; ++i)
        AddOneReal(&cell[i], value);
}

void MultiplyRunReal(RValue* cell, size_t count, const RValue& value)
{
    const double v = value.val;
    for (size_t i = 0; i < count; ++i)
    {
        // Cells of another kind go through Grid_ApplyOp, which keeps integer results where they
        // are due and skips what is no number.
        if (cell[i].kind == VALUE_REAL)
            cell[i].val *= v;
        else
            Grid_ApplyOp(GridOp_Multiply, &cell[i], &value);
    }
}
} // namespace

// Applies one value to each cell of a rectangle. A plain real takes the fast row-wise path;
// anything else is copied once and goes cell by cell through Grid_ApplyOp.
void CDS_Grid::OperateRegion(int32_t op, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value)
{
    if (value->kind == VALUE_REAL && op >= GridOp_Set && op <= GridOp_Multiply)
    {
        // Each cell's result depends on that cell alone, so plain reals go row by row, in memory order.
        int32_t xs, ys, xe, ye;
        Region(x1, y1, x2, y2, &xs, &ys, &xe, &ye);
        if (xs > xe || ys > ye) return;
        // Copied because the value may itself be a cell of the region and would change during the
        // run.
        const RValue v = *value;
        // Whole rows lie one after another: one run; otherwise a run a row.
        const bool wholeRows = xs == 0 && xe == m_Width - 1;
        // In a grid 4 wide, rows 1 to 3 in full make one run of 12 cells from index 4; columns 1
        // to 2 make three runs of 2.
        const size_t length = wholeRows ? size_t(ye - ys + 1) * size_t(m_Width) : size_t(xe - xs + 1);
        // With whole rows the loop ends after its first pass, since that run already covers all
        // rows.
        for (int32_t y = ys; y <= (wholeRows ? ys : ye); ++y)
        {
            RValue* run = &m_pCells[size_t(y) * size_t(m_Width) + size_t(xs)];
            switch (op)
            {
            case GridOp_Set: DS_StorePlainRun(run, length, v); break;
            case GridOp_Add: AddRunReal(run, length, v); break;
            default: MultiplyRunReal(run, length, v); break;
            }
        }
        return;
    }
    // A local copy again, as the value may be one of the cells about to be changed.
    RValue copy;
    RValue_SetUndefined(&copy);
    RValueAssign(&copy, value);
    ForRegion(x1, y1, x2, y2, [&](RValue* cell, int32_t, int32_t) {
        Grid_ApplyOp(op, cell, &copy);
        return true;
    });
    RValueRelease(&copy);
}

// The disk counterpart of OperateRegion, with every cell going through Grid_ApplyOp.
void CDS_Grid::OperateDisk(int32_t op, double xm, double ym, double r, const RValue* value)
{
    RValue copy;
    RValue_SetUndefined(&copy);
    RValueAssign(&copy, value);
    ForDisk(xm, ym, r, [&](RValue* cell, int32_t, int32_t) {
        Grid_ApplyOp(op, cell, &copy);
        return true;
    });
    RValueRelease(&copy);
}

// Applies a rectangle of the source to this grid so that its clipped top left corner lands on
// xpos, ypos. The source may be this same grid, which is why the walking direction below matters.
void CDS_Grid::OperateGridRegion(int32_t op, const CDS_Grid* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                 int32_t xpos, int32_t ypos)
{
    int32_t xs, ys, xe, ye;
    source->Region(x1, y1, x2, y2, &xs, &ys, &xe, &ye);
    // 64-bit arithmetic: positions near the int32 limits must clip, not wrap.
    int64_t sx = xs, sy = ys, ex = xe, ey = ye, px = xpos, py = ypos;
    // Cells that would land left of the grid are skipped: with xpos -2, source column 2 is the
    // first used and lands on column 0.
    if (px < 0)
    {
        sx -= px;
        px = 0;
    }
    if (py < 0)
    {
        sy -= py;
        py = 0;
    }
    // Cuts the far end. In a grid 5 wide, source columns 0 to 4 placed at 3 shrink to 0 and 1,
    // which land on 3 and 4.
    if (ex - sx + px > m_Width - 1) ex = m_Width - px + sx - 1;
    if (ey - sy + py > m_Height - 1) ey = m_Height - py + sy - 1;
    if (sx > ex || sy > ey) return;
    // Within one grid, a move towards higher positions runs from the far end, as otherwise cells
    // would be overwritten before they are read. Moving columns 0 to 2 onto 1 to 3 takes 2, then
    // 1, then 0.
    const bool xDown = sx < px;
    const bool yDown = sy < py;
    for (int64_t i = 0; i <= ex - sx; ++i)
    {
        const int64_t x = xDown ? ex - i : sx + i;
        for (int64_t j = 0; j <= ey - sy; ++j)
        {
            const int64_t y = yDown ? ey - j : sy + j;
            const int64_t dx = x + px - sx;
            const int64_t dy = y + py - sy;
            if (x < 0 || x >= source->m_Width || y < 0 || y >= source->m_Height) continue;
            if (dx < 0 || dx >= m_Width || dy < 0 || dy >= m_Height) continue;
            const RValue* from = &source->m_pCells[size_t(y) * size_t(source->m_Width) + size_t(x)];
            RValue* to = &m_pCells[size_t(dy) * size_t(m_Width) + size_t(dx)];
            if (from == to && op == GridOp_Set) continue;
            // A cell added to itself must read its value before the write replaces it.
            RValue copy;
            RValue_SetUndefined(&copy);
            RValueAssign(&copy, from);
            Grid_ApplyOp(op, to, &copy);
            RValueRelease(&copy);
        }
    }
}

// Adds up the numbers, integers converted to reals, and passes over all other cells. An area
// without numbers gives 0.
double CDS_Grid::GetSum(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    double sum = 0.0;
    ForRegion(x1, y1, x2, y2, [&](const RValue* cell, int32_t, int32_t) {
        double number = 0;
        if (PlainNumber(cell, &number)) sum += number;
        return true;
    });
    return sum;
}

// Divides by the count of numbers and not of cells: 2, a string and 4 average to 3. With no number
// it gives 0 and avoids a division by zero.
double CDS_Grid::GetMean(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    double sum = 0.0;
    int64_t n = 0;
    ForRegion(x1, y1, x2, y2, [&](const RValue* cell, int32_t, int32_t) {
        double number = 0;
        if (PlainNumber(cell, &number))
        {
            sum += number;
            ++n;
        }
        return true;
    });
    return n > 0 ? sum / double(n) : 0.0;
}

double CDS_Grid::GetDiskSum(double xm, double ym, double r) const
{
    double sum = 0.0;
    ForDisk(xm, ym, r, [&](const RValue* cell, int32_t, int32_t) {
        double number = 0;
        if (PlainNumber(cell, &number)) sum += number;
        return true;
    });
    return sum;
}

double CDS_Grid::GetDiskMean(double xm, double ym, double r) const
{
    double sum = 0.0;
    int64_t n = 0;
    ForDisk(xm, ym, r, [&](const RValue* cell, int32_t, int32_t) {
        double number = 0;
        if (PlainNumber(cell, &number))
        {
            sum += number;
            ++n;
        }
        return true;
    });
    return n > 0 ? sum / double(n) : 0.0;
}

// Leaves result untouched when the area holds no cell, so the caller has to give it a value
// beforehand.
void CDS_Grid::GetMax(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    Extreme e{nullptr, true};
    ForRegion(x1, y1, x2, y2, [&](const RValue* cell, int32_t, int32_t) {
        e.Visit(cell);
        return true;
    });
    if (e.candidate != nullptr) RValueAssign(result, e.candidate);
}

void CDS_Grid::GetMin(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    Extreme e{nullptr, false};
    ForRegion(x1, y1, x2, y2, [&](const RValue* cell, int32_t, int32_t) {
        e.Visit(cell);
        return true;
    });
    if (e.candidate != nullptr) RValueAssign(result, e.candidate);
}

void CDS_Grid::GetDiskMax(RValue* result, double xm, double ym, double r) const
{
    Extreme e{nullptr, true};
    ForDisk(xm, ym, r, [&](const RValue* cell, int32_t, int32_t) {
        e.Visit(cell);
        return true;
    });
    if (e.candidate != nullptr) RValueAssign(result, e.candidate);
}

void CDS_Grid::GetDiskMin(RValue* result, double xm, double ym, double r) const
{
    Extreme e{nullptr, false};
    ForDisk(xm, ym, r, [&](const RValue* cell, int32_t, int32_t) {
        e.Visit(cell);
        return true;
    });
    if (e.candidate != nullptr) RValueAssign(result, e.candidate);
}

// Finds the first cell in column order that equals the value within DsPrecision. Returning false
// from the visitor ends the walk there.
bool CDS_Grid::FindValue(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value, int32_t* x,
                         int32_t* y) const
{
    *x = -1;
    *y = -1;
    ForRegion(x1, y1, x2, y2, [&](const RValue* cell, int32_t cx, int32_t cy) {
        if (RValueCompare(cell, value, DsPrecision) != 0) return true;
        *x = cx;
        *y = cy;
        return false;
    });
    // Visited columns are never negative, so -1 safely means that nothing matched.
    return *x >= 0;
}

bool CDS_Grid::FindValueDisk(double xm, double ym, double r, const RValue* value, int32_t* x, int32_t* y) const
{
    *x = -1;
    *y = -1;
    ForDisk(xm, ym, r, [&](const RValue* cell, int32_t cx, int32_t cy) {
        if (RValueCompare(cell, value, DsPrecision) != 0) return true;
        *x = cx;
        *y = cy;
        return false;
    });
    return *x >= 0;
}

// Reorders whole rows by the cells of one column. Only row numbers are sorted; the rows are then
// moved once each into a new block.
void CDS_Grid::Sort(int32_t column, bool ascending)
{
    if (column < 0 || column >= m_Width || m_Height <= 1) return;
    // Numbers (reals and integers) after strings after every other kind; within numbers by value (NaN last),
    // within strings by bytes (a string without record first). Kinds the order leaves open get a fixed place,
    // so the comparison is a strict weak order and the sort stays within bounds.
    auto rank = [](const RValue* v) {
        double unused = 0;
        return PlainNumber(v, &unused) ? 2 : (v->kind == VALUE_STRING ? 1 : 0);
    };
    auto before = [&](const RValue* l, const RValue* r) {
        const int lr = rank(l), rr = rank(r);
        if (lr != rr) return lr < rr;
        if (lr == 2)
        {
            double a = 0, b = 0;
            PlainNumber(l, &a);
            PlainNumber(r, &b);
            // NaN counts as greater than any other number and equal to another NaN. Plain
            // comparison would call it equal to everything, which is no valid order for the sort.
            if (std::isnan(a) || std::isnan(b)) return !std::isnan(a) && std::isnan(b);
            return NumberBelow(l, r);
        }
        if (lr == 1)
        {
            if (l->pRefString == nullptr || r->pRefString == nullptr)
                return l->pRefString == nullptr && r->pRefString != nullptr;
            return std::strcmp(TextOf(l), TextOf(r)) < 0;
        }
        return false;
    };
    std::vector<int32_t> rows(static_cast<size_t>(m_Height));
    for (int32_t i = 0; i < m_Height; ++i)
        rows[size_t(i)] = i;
    // Descending swaps the arguments instead of negating the result, so equal rows keep their
    // order both ways. For a column of 5, 1, 3, ascending gives the row numbers 1, 2, 0.
    std::stable_sort(rows.begin(), rows.end(), [&](int32_t a, int32_t b) {
        const RValue* l = &m_pCells[size_t(a) * size_t(m_Width) + size_t(column)];
        const RValue* r = &m_pCells[size_t(b) * size_t(m_Width) + size_t(column)];
        return ascending ? before(l, r) : before(r, l);
    });
    const size_t rowBytes = sizeof(RValue) * size_t(m_Width);
    // Needs no zeroing, as the loop overwrites every row.
    auto* moved = static_cast<RValue*>(MemoryManager::Alloc(rowBytes * size_t(m_Height), __FILE__, __LINE__, false));
    for (int32_t i = 0; i < m_Height; ++i)
    {
        const RValue* row = &m_pCells[size_t(rows[size_t(i)]) * size_t(m_Width)];
        std::memcpy(&moved[size_t(i) * size_t(m_Width)], row, rowBytes);
        RValue_MoveOwners(row, &moved[size_t(i) * size_t(m_Width)], m_Width);
    }
    // Freed without ReleaseCells: what the cells own now belongs to the new block.
    MemoryManager::Free(m_pCells);
    m_pCells = moved;
}

// Swaps random pairs of single cells, eight pairs for each cell, so rows do not stay together.
// Cells trade places whole, and a pair that names the same position is skipped.
void CDS_Grid::Shuffle()
{
    if (m_pCells == nullptr) return;
    const int64_t swaps = int64_t(m_Width) * int64_t(m_Height) * 8;
    for (int64_t k = 0; k < swaps; ++k)
    {
        const int32_t x1 = Random_Int(m_Width);
        const int32_t x2 = Random_Int(m_Width);
        const int32_t y1 = Random_Int(m_Height);
        const int32_t y2 = Random_Int(m_Height);
        if (x1 != x2 || y1 != y2) RValue_Swap(GetCell(x1, y1), GetCell(x2, y2));
    }
}

// Hands out the table's own slot array, not a copy.
CDS_Grid** DS_GetGrids(int32_t* count)
{
    *count = g_DsGrids.count;
    return g_DsGrids.slots;
}

CDS_Grid* DsGrid_FromIndex(int32_t id)
{
    return g_DsGrids.Find(id);
}

// Checks the size before taking an id, so a refused size gives -1 and leaves the table unchanged.
int32_t DS_GridCreate(int32_t width, int32_t height)
{
    if (!DS_GridSizeValid(width, height)) return -1;
    const int32_t id = g_DsGrids.Allocate();
    g_DsGrids.Store(id, new CDS_Grid(width, height));
    return id;
}

// Take empties the slot before the grid is deleted, so the id no longer leads to it.
void DS_GridDestroy(int32_t id)
{
    delete g_DsGrids.Take(id);
}

// Walks the slots by id; deleting the null of an empty slot does nothing.
void DS_GridFreeAll()
{
    for (int32_t i = 0; i < g_DsGrids.count; ++i)
        delete g_DsGrids.Take(i);
}

// Grids of the grid planner: the path search and its preference order on small grids, cell and rectangle
// editing, instances marked into cells, the grid table, and the copy into a ds_grid.
#include "Files/Motion/Motion_Functions.h"
#include "Files/Support/DS_Grid.h"
#include "tests/Code/VariableErrorCapture.h"
#include "tests/Motion/MotionTestSupport.h"
#include "tests/fixtures/ValueOfObject.h"
#include "tests/fixtures/Values.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Fixture::Real;

using Points = std::vector<std::pair<float, float>>;

// Copies the x and y of the path's points in order, so a test can compare a whole path with one
// EXPECT_EQ. The third value given to AddPoint is left out and therefore never compared.
Points PathPoints(const CPath* path)
{
    Points points;
    for (int32_t i = 0; i < path->GetPointCount(); ++i)
        points.emplace_back(path->GetPoint(i).x, path->GetPoint(i).y);
    return points;
}

std::string Describe(const Points& points)
{
    std::string text;
    for (const auto& [x, y] : points)
        text += "(" + std::to_string(int(x)) + "," + std::to_string(int(y)) + ")";
    return text.empty() ? "no path" : text;
}

// A grid from rows of '.' (free) and '#' (blocked).
int32_t MakeGrid(const std::vector<std::string>& rows, int32_t left = 0, int32_t top = 0, int32_t cw = 32,
                 int32_t ch = 32)
{
    // The first string sets the column count and the number of strings the row count, so `rows`
    // must not be empty and its strings must be equally long. For example {"#..", "..#"} gives 3
    // columns and 2 rows, with cells (0,0) and (2,1) blocked.
    const int32_t index = MPGrid_Create(left, top, int32_t(rows[0].size()), int32_t(rows.size()), cw, ch);
    CGrid* grid = MPGrid_Get(index);
    // The outer index is the row and the inner one the column, while SetCell takes the column
    // first. Swapping them would transpose the map and, on a grid that is not square, address
    // cells outside it.
    for (size_t j = 0; j < rows.size(); ++j)
        for (size_t i = 0; i < rows[j].size(); ++i)
            if (rows[j][i] == '#') grid->SetCell(int32_t(i), int32_t(j), GRID_CELL_BLOCKED);
    return index;
}

// The search keeps its distances in the same cells that hold the free and blocked marks, so one
// value left behind would change how later searches and cell reads see the grid. This looks at the
// raw array to catch such a value anywhere.
bool OnlyFreeAndBlocked(const CGrid* grid)
{
    for (int32_t i = 0; i < grid->m_CellCount; ++i)
        if (grid->m_pCells[i] != GRID_CELL_FREE && grid->m_pCells[i] != GRID_CELL_BLOCKED) return false;
    return true;
}

using MotionGrid = MotionFixture;

// Runs FindPath over a table of small maps. Several maps have more than one shortest path, so the
// expected points pin the order in which neighbours are preferred as well as the length.
TEST_F(MotionGrid, PathsFollowTheSearchAndWalkBackOrder)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> rows;
        // A cell's centre is the grid's origin plus whole cells plus half a cell in integer
        // arithmetic. With left 10, top 20 and cells of 5 by 7, column 1 of row 0 is at x = 10 + 5
        // + 2 = 17 and y = 20 + 3 = 23.
        int32_t left, top, cw, ch;
        // Start and goal in room coordinates. They become the first and last points exactly as
        // given, and cell centres are used just for the cells between: from (5,5) to (20,25)
        // inside one cell the path is those two points. A start at y = -1 has to count as outside,
        // although C++ integer division gives -1 / 32 = 0.
        int32_t sx, sy, gx, gy;
        // Whether diagonal steps are allowed. A diagonal also needs both cells beside it to be
        // free, which is why the map with a blocked middle gives the same five points with and
        // without diagonals.
        bool diag;
        Points expected; // empty: no path
    } cases[] = {
        {"around a blocked middle, walking back left first",
         {"...", ".#.", "..."},
         0,
         0,
         32,
         32,
         16,
         16,
         80,
         80,
         false,
         {{16, 16}, {16, 48}, {16, 80}, {48, 80}, {80, 80}}},
        {"diagonals beside a blocked cell are refused",
         {"...", ".#.", "..."},
         0,
         0,
         32,
         32,
         16,
         16,
         80,
         80,
         true,
         {{16, 16}, {16, 48}, {16, 80}, {48, 80}, {80, 80}}},
        {"open grid with diagonals cuts across",
         {"...", "...", "..."},
         0,
         0,
         32,
         32,
         16,
         16,
         80,
         80,
         true,
         {{16, 16}, {48, 48}, {80, 80}}},
        {"open grid without diagonals prefers the left neighbour on the way back",
         {"..", ".."},
         0,
         0,
         32,
         32,
         16,
         16,
         48,
         48,
         false,
         {{16, 16}, {16, 48}, {48, 48}}},
        {"a corner is not cut past a blocked side",
         {".#", ".."},
         0,
         0,
         32,
         32,
         16,
         16,
         48,
         48,
         true,
         {{16, 16}, {16, 48}, {48, 48}}},
        // The goal is reached from above on the right; the cell below on the right has the same distance but
        // lies past the blocked corner, which the search never crossed.
        {"the way back takes no diagonal past a blocked side either",
         {"....", "..#.", "#..."},
         0,
         0,
         32,
         32,
         112,
         48,
         16,
         48,
         true,
         {{112, 48}, {112, 16}, {80, 16}, {48, 16}, {16, 48}}},
        {"start and goal in one cell", {"..", ".."}, 0, 0, 32, 32, 5, 5, 20, 25, true, {{5, 5}, {20, 25}}},
        {"cell centres with an offset grid and odd cell sizes",
         {"..."},
         10,
         20,
         5,
         7,
         12,
         22,
         22,
         22,
         false,
         {{12, 22}, {17, 23}, {22, 22}}},
        {"blocked start", {"#.", ".."}, 0, 0, 32, 32, 16, 16, 48, 48, true, {}},
        {"blocked goal", {"..", ".#"}, 0, 0, 32, 32, 16, 16, 48, 48, true, {}},
        {"goal right of the grid", {"..", ".."}, 0, 0, 32, 32, 16, 16, 64, 16, true, {}},
        {"start above the grid", {"..", ".."}, 0, 0, 32, 32, 16, -1, 16, 16, true, {}},
        {"a wall with no gap", {".#.", ".#.", ".#."}, 0, 0, 32, 32, 16, 16, 80, 16, true, {}},
    };
    for (const Case& c : cases)
    {
        const int32_t index = MakeGrid(c.rows, c.left, c.top, c.cw, c.ch);
        CGrid* grid = MPGrid_Get(index);
        CPath* path = Path_Data(NewPath());
        // A marker point that is in none of the expected paths. It shows that a successful search
        // replaces the old contents rather than appending to them, and that a failed one does not
        // clear the path first.
        path->AddPoint(-7, -7, 100);
        const bool found = grid->FindPath(path, c.sx, c.sy, c.gx, c.gy, c.diag);
        // An empty expected list stands for a search that must fail, so the return value is
        // checked against the same table entry as the points.
        EXPECT_EQ(found, !c.expected.empty()) << c.what;
        if (c.expected.empty())
        {
            EXPECT_EQ(PathPoints(path), (Points{{-7, -7}})) << c.what << ": a failed search leaves the path";
        }
        else
        {
            EXPECT_EQ(PathPoints(path), c.expected) << c.what << ": got " << Describe(PathPoints(path));
            EXPECT_FALSE(path->GetClosed());
            EXPECT_EQ(path->GetKind(), PATH_KIND_STRAIGHT);
        }
        // Checked after failed searches too: a search that meets a wall has already written
        // distances into the cells it reached, and has to sweep them before returning.
        EXPECT_TRUE(OnlyFreeAndBlocked(grid)) << c.what << ": distances are swept away after the search";
        MPGrid_Destroy(index);
    }
}

// In open ground with diagonals, the cells d steps from the start form a square ring of 8d cells.
// Ring 512 has 4096 cells and ring 513 has 4104, and the grid reaches 699 cells to the right of
// the start, so the frontier passes the queue's first size well before the goal is found.
TEST_F(MotionGrid, ALongSearchGrowsTheQueueAndStillFindsTheShortestPath)
{
    // From the middle of a wide open grid the frontier outgrows the queue's first 4096 entries.
    const int32_t index = MPGrid_Create(0, 0, 1400, 1400, 1, 1);
    CGrid* grid = MPGrid_Get(index);
    CPath* path = Path_Data(NewPath());
    ASSERT_TRUE(grid->FindPath(path, 700, 700, 1399, 1390, true));
    // The goal is 699 columns and 690 rows away. With diagonals the longer side decides the
    // length, 690 diagonal steps and 9 straight ones, so a shortest path has 699 steps and 700
    // points.
    ASSERT_EQ(path->GetPointCount(), 700); // start, the 698 cells between, goal
    for (int32_t i = 1; i < path->GetPointCount(); ++i)
    {
        // Together with the point count this proves the path is connected: cells are one unit
        // wide, so neighbouring points may differ by at most 1 on either axis. A queue that lost
        // or reordered entries while growing could show up as a jump or as extra points.
        ASSERT_LE(std::abs(path->GetPoint(i).x - path->GetPoint(i - 1).x), 1.0f);
        ASSERT_LE(std::abs(path->GetPoint(i).y - path->GetPoint(i - 1).y), 1.0f);
    }
    EXPECT_TRUE(OnlyFreeAndBlocked(grid));
}

// A size is refused for a cell width or height that is not positive, for a negative count, or for
// too many cells. The last two need care because the product can mislead: -3 times -3 is a
// harmless-looking 9, and 70000 times 70000 wraps in 32 bits to 605032704, which is positive.
TEST_F(MotionGrid, CreateRefusesSizesThatCannotMakeAGrid)
{
    struct Case
    {
        // Counts of cells across and down, then the size of a cell. 40000 by 40000 and 2^30 by 1
        // fit a signed 32-bit product and are still refused, so the limit on cells lies below the
        // integer range.
        int32_t h, v, cw, ch;
    } bad[] = {{3, 3, 0, 32},    {3, 3, 32, 0},        {3, 3, -32, 32},      {-3, 3, 32, 32},      {3, -3, 32, 32},
               {-3, -3, 32, 32}, {70000, 70000, 1, 1}, {INT32_MAX, 2, 1, 1}, {40000, 40000, 1, 1}, {1 << 30, 1, 1, 1}};
    for (const Case& c : bad)
    {
        RValue args[6] = {Real(0), Real(0), Real(c.h), Real(c.v), Real(c.cw), Real(c.ch)};
        // Preset to a value the built-in does not return here, so that a result it failed to write
        // cannot pass for -1.
        RValue result = Real(5);
        F_MpGridCreate(&result, nullptr, nullptr, 6, args);
        EXPECT_EQ(result.val, -1.0) << c.h << "x" << c.v << " cells of " << c.cw << "x" << c.ch;
    }
    // A refused creation must not take a slot in the table either. This relies on the test
    // starting with an empty table.
    EXPECT_EQ(MPGrid_Count(), 0);
}

TEST_F(MotionGrid, TheTableReusesTheFirstEmptySlot)
{
    EXPECT_EQ(MPGrid_Create(0, 0, 2, 2, 8, 8), 0);
    EXPECT_EQ(MPGrid_Create(0, 0, 2, 2, 8, 8), 1);
    EXPECT_EQ(MPGrid_Create(0, 0, 2, 2, 8, 8), 2);
    // Removes the middle one of three grids, which leaves a hole with used slots on both sides.
    RValue id = Real(1), result = Real(0);
    F_MpGridDestroy(&result, nullptr, nullptr, 1, &id);
    EXPECT_EQ(MPGrid_Get(1), nullptr);
    // The hole is filled before the table grows; appending would have given index 3. Scripts hold
    // grids by index, so grids 0 and 2 must stay where they are.
    EXPECT_EQ(MPGrid_Create(0, 0, 2, 2, 8, 8), 1);
    EXPECT_EQ(MPGrid_Count(), 3);
}

// A grid or path given as NaN, an infinity or a 64-bit integer past 32 bits is none, where the getter read it as
// 0: mp_grid_destroy destroyed grid 0, the cell setters changed it and mp_grid_path wrote path 0.
TEST_F(MotionGrid, AGridOrPathGivenAsANumberThatIsNoWholeNumberOf32BitsIsNone)
{
    // The grid has to sit at index 0, because 0 is the index a bad number would be mistaken for.
    // At another index the checks below would pass without testing anything.
    ASSERT_EQ(MPGrid_Create(0, 0, 2, 2, 32, 32), 0);
    const int32_t path = NewPath();
    // The low 32 bits of 2^32 are all zero, so cutting the 64-bit value down would name grid 0.
    for (const RValue& bad : {Real(std::nan("")), Real(INFINITY), Fixture::Kind(VALUE_INT64, int64_t{1} << 32)})
    {
        RValue result = Real(5);
        RValue cell[3] = {bad, Real(0), Real(0)};
        F_MpGridAddCell(&result, nullptr, nullptr, 3, cell);
        EXPECT_EQ(MPGrid_Get(0)->GetCell(0, 0), 0) << "grid 0 is not blocked";
        // Apart from the grid, these arguments describe a search that succeeds on an open 2 by 2
        // grid. The result 0 can therefore come only from the grid argument being refused.
        RValue args[7] = {bad, Real(path), Real(16), Real(16), Real(48), Real(48), Real(1)};
        F_MpGridPath(&result, nullptr, nullptr, 7, args);
        EXPECT_EQ(result.val, 0.0);
        EXPECT_EQ(PathPoints(Path_Data(path)), Points{}) << "no path was found on grid 0";
        F_MpGridDestroy(&result, nullptr, nullptr, 1, &args[0]);
        // An assertion rather than an expectation, since the next round reads a cell through this
        // pointer.
        ASSERT_NE(MPGrid_Get(0), nullptr);
    }
}

TEST_F(MotionGrid, CellsOutsideTheGridReadBlockedAndIgnoreWrites)
{
    const int32_t index = MPGrid_Create(0, 0, 3, 2, 8, 8);
    // Reads a cell through the built-in rather than through CGrid, so the lookup of the grid and
    // the range check are both covered. The preset 99 exposes a result that was never written.
    auto get = [&](double id, double h, double v)
    {
        RValue args[3] = {Real(id), Real(h), Real(v)};
        RValue result = Real(99);
        F_MpGridGetCell(&result, nullptr, nullptr, 3, args);
        return result.val;
    };
    // Column 2 of row 1 is the last cell of this 3 by 2 grid, the highest valid position on both
    // axes.
    RValue add[3] = {Real(index), Real(2), Real(1)};
    RValue none = Real(99);
    F_MpGridAddCell(&none, nullptr, nullptr, 3, add);
    EXPECT_EQ(get(index, 2, 1), -1.0);
    EXPECT_EQ(get(index, 1, 1), 0.0);
    // Column 3 is one past the end. Computed as row times width plus column it would land on the
    // first cell of row 1, so the column has to be checked by itself and not just the combined
    // index.
    EXPECT_EQ(get(index, 3, 0), -1.0);
    EXPECT_EQ(get(index, 0, -1), -1.0);
    EXPECT_EQ(get(index + 1, 0, 0), -1.0) << "a grid that does not exist";
    EXPECT_EQ(get(-1, 0, 0), -1.0);

    RValue outside[3] = {Real(index), Real(5), Real(5)};
    F_MpGridAddCell(&none, nullptr, nullptr, 3, outside);
    RValue clear[3] = {Real(index), Real(2), Real(1)};
    F_MpGridClearCell(&none, nullptr, nullptr, 3, clear);
    EXPECT_EQ(get(index, 2, 1), 0.0);
    // The same array serves both calls: clearing the whole grid is told of one argument and needs
    // no more than the grid index.
    RValue badGrid[3] = {Real(77), Real(0), Real(0)};
    F_MpGridAddCell(&none, nullptr, nullptr, 3, badGrid);
    F_MpGridClearAll(&none, nullptr, nullptr, 1, badGrid);
    // The 99 has survived all the adding and clearing calls above, so these built-ins leave the
    // result alone whether or not the grid exists.
    EXPECT_EQ(none.val, 99.0);
}

namespace
{
// The cells of a 4 × 4 grid row by row: '#' blocked, '.' free.
std::string BlockedCells(CGrid* grid)
{
    // The size is fixed at 4 by 4, so the grid passed in must have it. Column i of row j is
    // character j * 4 + i; cell (1,2) is character 9.
    std::string cells;
    for (int32_t j = 0; j < 4; ++j)
        for (int32_t i = 0; i < 4; ++i)
            cells += grid->GetCell(i, j) == GRID_CELL_BLOCKED ? '#' : '.';
    return cells;
}
} // namespace

// Checks how a rectangle in room coordinates is turned into a range of cells, and that clearing
// covers the same range as adding.
TEST_F(MotionGrid, RectanglesEndingWithinACellOfTheGridBlockItsEdgeCellsAndThoseFurtherOffNone)
{
    // The grid spans 100 to 140 on both axes. An edge at 95 is half a cell before it, and -5 / 10
    // dropped toward zero is column 0; an edge at 90 gives -1, which is outside.
    const int32_t index = MPGrid_Create(100, 100, 4, 4, 10, 10);
    CGrid* grid = MPGrid_Get(index);
    auto blocked = [grid] { return BlockedCells(grid); };
    struct Case
    {
        // Two opposite corners in either order. The first case runs from x 95 to 50 and from y 125
        // to 115, and has to be sorted into columns up to 0 and rows 1 to 2, which are characters
        // 4 and 8 of the expected text.
        double x1, y1, x2, y2;
        const char* cells; // rows top to bottom
    } cases[] = {
        {95, 125, 50, 115, "....#...#......."},       // right edge 5 left of the grid: column 0
        {50, 115, 90, 125, "................"},       // right edge a whole cell left: nothing
        {1000, 1000, 2000, 2000, "................"}, // wholly beyond the last column and row
        {135, 1000, 200, 2000, "................"},   // beyond the last row only
        {135, 95, 2000, 105, "...#............"},     // from the last column on, across the top edge
        {-1e9, -1e9, 1e9, 1e9, "################"},   // over the whole grid
    };
    RValue none = Real(0);
    for (const Case& c : cases)
    {
        grid->ClearAll();
        RValue args[5] = {Real(index), Real(c.x1), Real(c.y1), Real(c.x2), Real(c.y2)};
        F_MpGridAddRectangle(&none, nullptr, nullptr, 5, args);
        EXPECT_EQ(blocked(), c.cells) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
        // A case that blocks nothing has no cells to free, so the clearing half is skipped for it.
        if (std::string(c.cells).find('#') == std::string::npos) continue;
        // Clearing the same rectangle over a blocked grid frees exactly those cells.
        for (int32_t i = 0; i < grid->m_CellCount; ++i)
            grid->m_pCells[i] = GRID_CELL_BLOCKED;
        F_MpGridClearRectangle(&none, nullptr, nullptr, 5, args);
        std::string freed = c.cells;
        // Clearing starts from a fully blocked grid, so the expected picture is the added one
        // inverted: "...#" in the top row becomes "###.", and the rows below are blocked
        // throughout.
        for (char& cell : freed)
            cell = cell == '#' ? '.' : '#';
        EXPECT_EQ(blocked(), freed) << "cleared " << c.x1 << "," << c.y1;
    }
}

// Cell numbers and coordinates past the 32-bit range, as reals or 64-bit integers, lie off the grid: they are
// not read by their low bits (2^32 + 1 as cell 1) nor as the lowest integer (1e10 as a corner far to the left).
TEST_F(MotionGrid, CellsAndCornersPast32BitsLieOffTheGrid)
{
    const int32_t index = MPGrid_Create(0, 0, 4, 4, 10, 10);
    CGrid* grid = MPGrid_Get(index);
    // The low 32 bits of this value are 1, which is a valid column, a valid coordinate and a valid
    // cell count. Each check below would give a different, plausible answer if the value were cut
    // down instead of being recognised as too large.
    const RValue big = Fixture::Kind(VALUE_INT64, (int64_t{1} << 32) + 1);
    const RValue far = Real(1e10);
    auto blocked = [grid] { return BlockedCells(grid); };
    RValue none = Real(0);
    for (const RValue& past : {big, far})
    {
        grid->ClearAll();
        RValue cell[3] = {Real(index), past, Real(0)};
        F_MpGridAddCell(&none, nullptr, nullptr, 3, cell);
        EXPECT_EQ(blocked(), "................") << "a cell number past 32 bits names no cell";
        RValue get[3] = {Real(index), past, Real(0)};
        RValue result = Real(99);
        F_MpGridGetCell(&result, nullptr, nullptr, 3, get);
        EXPECT_EQ(result.val, -1.0);

        RValue rectangle[5] = {Real(index), Real(5), Real(5), past, past};
        F_MpGridAddRectangle(&none, nullptr, nullptr, 5, rectangle);
        // The far corner is clipped to the last column and row. Read by its low bits it would be
        // (1,1), and the rectangle from there to (5,5) would block cell (0,0) alone.
        EXPECT_EQ(blocked(), "################") << "a rectangle from the grid to far beyond it covers it";

        // The rectangle has just blocked the whole grid. Without clearing it the search below
        // would fail on its blocked start, whatever was made of the goal.
        grid->ClearAll();
        RValue args[7] = {Real(index), Real(NewPath()), Real(5), Real(5), past, Real(5), Real(0)};
        result = Real(99);
        F_MpGridPath(&result, nullptr, nullptr, 7, args);
        // Cut to its low bits the goal would be (1,5), in the same cell as the start, and the
        // search would succeed.
        EXPECT_EQ(result.val, 0.0) << "a goal far beyond the grid is outside it";

        RValue create[6] = {Real(0), Real(0), past, Real(2), Real(32), Real(32)};
        result = Real(99);
        F_MpGridCreate(&result, nullptr, nullptr, 6, create);
        EXPECT_EQ(result.val, -1.0) << "a cell count past 32 bits makes no grid";
    }
}

TEST_F(MotionGrid, InstancesBlockTheirBoxOrOnlyTheCellsTheirMaskTouches)
{
    // Two solid squares of 2 by 2 pixels in opposite corners. Scaled by 8 they cover pixels 0 to
    // 15 and 48 to 63 on both axes, so on cells of 32 the mask touches (0,0) and (1,1) but neither
    // (1,0) nor (0,1), although the bounding box covers all four.
    static const char* const rows[] = {"##......", "##......", "........", "........",
                                       "........", "........", "......##", "......##"};
    const int32_t sprite = AddSprite(8, 8, 0, 0, true, rows);
    CInstance* corners = Place(0, 0, 2, false);
    corners->SetSpriteIndex(sprite);
    corners->SetImageXScale(8); // a 64-pixel mask over 2 by 2 cells of 32
    corners->SetImageYScale(8);

    const int32_t index = MPGrid_Create(0, 0, 3, 3, 32, 32);
    CGrid* grid = MPGrid_Get(index);
    RValue none = Real(0);
    // The last argument selects the test: 1 asks for the mask itself, 0 for the bounding box. The
    // two cells that differ between them are (1,0) and (0,1).
    RValue precise[3] = {Real(index), Real(corners->m_ID), Real(1)};
    F_MpGridAddInstances(&none, corners, nullptr, 3, precise);
    EXPECT_EQ(grid->GetCell(0, 0), GRID_CELL_BLOCKED);
    EXPECT_EQ(grid->GetCell(1, 1), GRID_CELL_BLOCKED);
    EXPECT_EQ(grid->GetCell(1, 0), GRID_CELL_FREE);
    EXPECT_EQ(grid->GetCell(0, 1), GRID_CELL_FREE);
    EXPECT_EQ(grid->GetCell(2, 2), GRID_CELL_FREE);

    grid->ClearAll();
    // -1 stands for the calling instance, so `corners` is passed as self here. The box ends at
    // pixel 63, which keeps cell (2,2), starting at 64, free.
    RValue self[3] = {Real(index), Real(-1), Real(0)};
    F_MpGridAddInstances(&none, corners, nullptr, 3, self);
    EXPECT_EQ(grid->GetCell(1, 0), GRID_CELL_BLOCKED);
    EXPECT_EQ(grid->GetCell(0, 1), GRID_CELL_BLOCKED);
    EXPECT_EQ(grid->GetCell(2, 2), GRID_CELL_FREE);

    grid->ClearAll();
    Place(80, 80, 8, false);
    // -3 stands for all instances and needs no caller, hence the null self. Cell (2,2) is blocked
    // by the new instance and (1,1) by the box of the first one.
    RValue all[3] = {Real(index), Real(-3), Real(0)};
    F_MpGridAddInstances(&none, nullptr, nullptr, 3, all);
    EXPECT_EQ(grid->GetCell(2, 2), GRID_CELL_BLOCKED);
    EXPECT_EQ(grid->GetCell(1, 1), GRID_CELL_BLOCKED);

    // Instances wholly off the grid, beyond it or more than a cell before it, block none of its edge cells.
    grid->ClearAll();
    CInstance* beyond = Place(500, 500, 8, false);
    CInstance* before = Place(-100, -100, 8, false);
    for (CInstance* outside : {beyond, before})
    {
        RValue one[3] = {Real(index), Real(outside->m_ID), Real(0)};
        F_MpGridAddInstances(&none, nullptr, nullptr, 3, one);
    }
    for (int32_t i = 0; i < grid->m_CellCount; ++i)
        EXPECT_EQ(grid->m_pCells[i], GRID_CELL_FREE) << "cell " << i;
}

TEST_F(MotionGrid, PathBuiltInChecksThePathThenTheGrid)
{
    const int32_t path = NewPath();
    const int32_t index = MPGrid_Create(0, 0, 2, 2, 32, 32);
    {
        // The capture lives in its own block, so it watches the missing-path call alone and is
        // gone before the searches below.
        ErrorCapture errors;
        RValue args[7] = {Real(index), Real(9999), Real(16), Real(16), Real(48), Real(48), Real(1)};
        RValue result = Real(5);
        F_MpGridPath(&result, nullptr, nullptr, 7, args);
        EXPECT_TRUE(errors.Reported("Trying to assign to a non-existing path."));
        // The two failures look different to a script: a missing path reports an error and leaves
        // the result untouched, while a missing grid gives 0.
        EXPECT_EQ(result.val, 5.0);
    }
    RValue args[7] = {Real(index + 3), Real(path), Real(16), Real(16), Real(48), Real(48), Real(1)};
    RValue result = Real(5);
    F_MpGridPath(&result, nullptr, nullptr, 7, args);
    EXPECT_EQ(result.val, 0.0);
    args[0] = Real(index);
    F_MpGridPath(&result, nullptr, nullptr, 7, args);
    EXPECT_EQ(result.val, 1.0);
    // Start and goal lie in cells that touch diagonally, so there is no cell between them to add a
    // point for.
    EXPECT_EQ(PathPoints(Path_Data(path)), (Points{{16, 16}, {48, 48}}));
}

// A grid or path that the valueOf of a later argument destroys is looked up once every argument is
// converted: the built-in then finds it missing, or finds the grid made in its slot, and never touches the
// freed one.
TEST_F(MotionGrid, AGridOrPathDestroyedByAnArgumentsConversionIsNotTouched)
{
    using Builtin = void (*)(RValue*, CInstance*, CInstance*, int32_t, RValue*);
    struct Case
    {
        const char* what;
        Builtin builtin;
        std::vector<double> args; // the grid's index and the path's are filled in
        // Position of the argument whose conversion does the deleting. It is never 0, nor 1 in the
        // two path cases, so the real grid and path indices stored below are not overwritten by
        // it.
        int32_t doomed;
        bool deletesPath;
        double result;
    };
    // Preset as the result, and equal to nothing the built-ins return, so finding it afterwards
    // means the result was not written.
    constexpr double kNoResult = -1234.0;
    const Case cases[] = {
        {"mp_grid_clear_cell", F_MpGridClearCell, {0, 1, 1}, 2, false, kNoResult},
        {"mp_grid_add_cell", F_MpGridAddCell, {0, 1, 1}, 1, false, kNoResult},
        {"mp_grid_get_cell", F_MpGridGetCell, {0, 1, 1}, 2, false, GRID_CELL_BLOCKED},
        {"mp_grid_clear_rectangle", F_MpGridClearRectangle, {0, 0, 0, 60, 60}, 4, false, kNoResult},
        {"mp_grid_add_rectangle", F_MpGridAddRectangle, {0, 0, 0, 60, 60}, 3, false, kNoResult},
        {"mp_grid_add_instances", F_MpGridAddInstances, {0, -3, 0}, 1, false, kNoResult},
        {"mp_grid_path, the grid", F_MpGridPath, {0, 0, 16, 16, 48, 48, 1}, 5, false, 0},
        {"mp_grid_path, the path", F_MpGridPath, {0, 0, 16, 16, 48, 48, 1}, 2, true, kNoResult},
    };
    // Gives the instance case something to mark, so that it would really write into the grid if it
    // still held the old pointer.
    Place(16, 16, 8, true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int32_t index = MakeGrid({"..", ".#"});
        const int32_t path = NewPath();
        Path_Data(path)->AddPoint(1, 2, 100);
        // The callback runs in the middle of argument conversion and then yields the ordinary
        // number from the table, so the deletion is the one thing that sets the call apart from a
        // normal one.
        Fixture::ValueOfObject doom([&] { c.deletesPath ? (void)Path_Delete(path) : (void)MPGrid_Destroy(index); },
                                    c.args[c.doomed]);
        std::vector<RValue> args = Fixture::Reals(c.args);
        args[0] = Real(index);
        if (c.builtin == F_MpGridPath) args[1] = Real(path);
        // Must come after the indices are filled in and before the call, since the object replaces
        // the plain number in its position.
        args[c.doomed] = doom;
        ErrorCapture errors;
        RValue result = Real(kNoResult);
        c.builtin(&result, nullptr, nullptr, int32_t(args.size()), args.data());
        // A built-in that converted the argument twice would run the callback twice, and so could
        // delete something made in between.
        EXPECT_EQ(Fixture::ValueOfObject::Conversions(), 1);
        EXPECT_EQ(result.val, c.result);
        EXPECT_EQ(errors.Reported("Trying to assign to a non-existing path."), c.deletesPath);
        EXPECT_EQ(MPGrid_Get(index) == nullptr, !c.deletesPath);
        // Removes the grid that outlives the case deleting the path, so the next round starts from
        // an empty slot.
        MPGrid_Destroy(index);
    }

    // A grid made in the emptied slot is the one the index names when the built-in works.
    const int32_t index = MakeGrid({"..", ".."});
    // Depends on the table reusing its first empty slot: the loop left no grids behind, so the
    // replacement gets the same index. It has three rows instead of two to tell it from the
    // original.
    Fixture::ValueOfObject replace(
        [index]
        {
            MPGrid_Destroy(index);
            MakeGrid({"..", "..", ".."});
        },
        1);
    RValue args[3] = {Real(index), Real(1), replace};
    RValue none = Real(0);
    F_MpGridAddCell(&none, nullptr, nullptr, 3, args);
    ASSERT_NE(MPGrid_Get(index), nullptr);
    // Three rows prove that the index now names the replacement, and the blocked cell below proves
    // that the write went there.
    EXPECT_EQ(MPGrid_Get(index)->m_VCells, 3);
    EXPECT_EQ(MPGrid_Get(index)->GetCell(1, 1), GRID_CELL_BLOCKED);
}

// Adds the release of the ds_grids to the motion fixture. They live in a table of their own that
// outlasts a test, and are freed before the base class tears down the rest.
class MotionGridToDsGrid : public MotionFixture
{
protected:
    void TearDown() override
    {
        DS_GridFreeAll();
        MotionFixture::TearDown();
    }
};

TEST_F(MotionGridToDsGrid, CopiesCellsIntoAGridOfTheSameSize)
{
    const int32_t index = MakeGrid({"#..", "..#"});
    const int32_t ds = DS_GridCreate(3, 2);
    RValue args[2] = {Real(index), Real(ds)};
    RValue none = Real(0);
    F_MpGridToDsGrid(&none, nullptr, nullptr, 2, args);
    int32_t count = 0;
    // The id from DS_GridCreate is the position in this table, which allows the cells to be read
    // directly with their kind.
    CDS_Grid* grid = DS_GetGrids(&count)[ds];
    const double expected[2][3] = {{-1, 0, 0}, {0, 0, -1}};
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
        {
            // The kind is checked as well as the number, because a copied cell must be a real and
            // not an integer that happens to compare equal.
            EXPECT_EQ(grid->GetCell(x, y)->Kind(), uint32_t(VALUE_REAL));
            EXPECT_EQ(grid->GetCell(x, y)->val, expected[y][x]) << x << "," << y;
        }
}

TEST_F(MotionGridToDsGrid, ReportsMismatchedOrMissingGrids)
{
    const int32_t index = MakeGrid({"#..", "..#"});
    // Width and height swapped, so both grids have six cells. Comparing the totals would accept
    // the pair; the two sides have to be compared separately.
    const int32_t wrongSize = DS_GridCreate(2, 3);
    const int32_t destroyed = DS_GridCreate(3, 2);
    // Leaves an id that was once valid and now names an empty slot, which is a different case from
    // 50, an id that was never given out.
    DS_GridDestroy(destroyed);
    struct Case
    {
        // The number of arguments the built-in is told of. The array below holds two values
        // regardless, so with a count of 1 it is the count that must cause the error.
        int32_t count;
        double source, destination;
        const char* message;
    } cases[] = {
        {2, double(index), double(wrongSize), "Error, grid sizes do not match (mp_grid_to_ds_grid) "},
        {2, double(index), double(destroyed), "Invalid source or destination grid"},
        {2, double(index), 50, "Invalid source or destination grid"},
        {2, double(index + 1), double(wrongSize), "Invalid source or destination grid"},
        {1, double(index), double(wrongSize), "Invalid source or destination grid"},
    };
    for (const Case& c : cases)
    {
        // Made anew for each case, so a message reported by one case cannot satisfy the check of
        // the next.
        ErrorCapture errors;
        RValue args[2] = {Real(c.source), Real(c.destination)};
        RValue none = Real(0);
        F_MpGridToDsGrid(&none, nullptr, nullptr, c.count, args);
        EXPECT_TRUE(errors.Reported(c.message)) << c.count << " arguments, " << c.source << " to " << c.destination;
    }
}
} // namespace

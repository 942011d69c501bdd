// The grid: cell layout, cell operations, regions and disks, copies within one grid, extremes, searches,
// row sorting and resizing.
#include "Files/Support/DS_Grid.h"
#include "Files/Base/RValue_Convert.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Random.h"
#include "tests/fixtures/Values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using Fixture::Real;

namespace
{
struct Held
{
    RValue v;
    explicit Held(const RValue& value) : v(value) {}
    ~Held() { RValueRelease(&v); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
};

void Fill(CDS_Grid& grid, std::initializer_list<double> values)
{
    int32_t i = 0;
    for (double d : values)
    {
        const RValue v = Real(d);
        grid.SetCell(i % grid.m_Width, i / grid.m_Width, &v);
        ++i;
    }
}

std::string Row(const CDS_Grid& grid, int32_t y)
{
    std::string out;
    for (int32_t x = 0; x < grid.m_Width; ++x)
    {
        const RValue* v = grid.GetCell(x, y);
        if (!out.empty()) out += ",";
        if (v->Kind() == VALUE_STRING)
            out += RValueStringPtr(v);
        else
            out += std::to_string(int(v->val));
    }
    return out;
}

int32_t CountCells(CDS_Grid& grid, double value)
{
    int32_t n = 0;
    for (int32_t y = 0; y < grid.m_Height; ++y)
        for (int32_t x = 0; x < grid.m_Width; ++x)
            if (grid.GetCell(x, y)->val == value) ++n;
    return n;
}
} // namespace

TEST(DsGrid, CellsAreRowsOneAfterAnotherAndStartAtZero)
{
    CDS_Grid grid(3, 2);
    EXPECT_EQ(grid.GetCell(2, 1), &grid.m_pCells[5]);
    for (int32_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(grid.m_pCells[i].kind, uint32_t(VALUE_REAL));
        EXPECT_EQ(grid.m_pCells[i].val, 0.0);
    }
    EXPECT_EQ(grid.GetCell(3, 0), nullptr);
    EXPECT_EQ(grid.GetCell(0, -1), nullptr);
}

TEST(DsGrid, CellOperations)
{
    Held ab(Fixture::String("ab")), cd(Fixture::String("cd"));
    CDS_Grid grid(2, 1);
    grid.SetCell(0, 0, &ab.v);
    grid.Operate(0, GridOp_Add, 0, 0, &cd.v);
    EXPECT_STREQ(RValueStringPtr(grid.GetCell(0, 0)), "abcd");
    const RValue five = Real(5), two = Real(2);
    grid.SetCell(1, 0, &five);
    grid.Operate(0, GridOp_Add, 1, 0, &cd.v);
    EXPECT_STREQ(RValueStringPtr(grid.GetCell(1, 0)), "cd") << "a real plus a string becomes the string";
    grid.Operate(0, GridOp_Multiply, 0, 0, &two);
    EXPECT_STREQ(RValueStringPtr(grid.GetCell(0, 0)), "abcd") << "multiply leaves strings alone";

    // Joining is sized to both texts, far past any fixed buffer.
    Held longText(Fixture::String(std::string(3000, 'x').c_str()));
    grid.Operate(0, GridOp_Add, 0, 0, &longText.v);
    EXPECT_EQ(std::string(RValueStringPtr(grid.GetCell(0, 0))).size(), 3004u);
}

TEST(DsGrid, OutOfBoundsOperateWritesTheMessageAndChangesNothing)
{
    CDS_Grid grid(5, 5);
    const RValue one = Real(1);
    testing::internal::CaptureStdout();
    grid.Operate(4, GridOp_Add, 5, 0, &one);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Grid 4, index out of bounds writing [5,0] - size is [5,5]"), std::string::npos) << out;
    EXPECT_EQ(CountCells(grid, 0.0), 25);
}

TEST(DsGrid, RegionsAndDisksSelectTheirCells)
{
    const RValue one = Real(1);
    struct RegionCase
    {
        int32_t x1, y1, x2, y2, cells;
    };
    for (const RegionCase& c : {RegionCase{1, 1, 3, 3, 9}, RegionCase{3, 3, 1, 1, 9}, RegionCase{-5, -5, 1, 1, 4},
                                RegionCase{5, 5, 9, 9, 0}})
    {
        CDS_Grid grid(5, 5);
        grid.OperateRegion(GridOp_Set, c.x1, c.y1, c.x2, c.y2, &one);
        EXPECT_EQ(CountCells(grid, 1.0), c.cells) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
    struct DiskCase
    {
        double xm, ym, r;
        int32_t cells;
    };
    for (const DiskCase& c : {DiskCase{2, 2, 1, 5}, DiskCase{2, 2, 0, 1}, DiskCase{2.5, 2.5, 0.5, 0},
                              DiskCase{2, 2, -1, 0}, DiskCase{0, 0, 1e12, 25},
                              // Squares past the largest real: far from the centre is still outside.
                              DiskCase{1e200, 1e200, 1e200, 0}, DiskCase{2, 2, 1e200, 25}})
    {
        CDS_Grid grid(5, 5);
        grid.OperateDisk(GridOp_Set, c.xm, c.ym, c.r, &one);
        EXPECT_EQ(CountCells(grid, 1.0), c.cells) << c.xm << "," << c.ym << " r " << c.r;
    }
}

// Region operations with a plain real take a fast path for grids of plain reals; cells holding strings must
// still be released (set), replaced (add) or left alone (multiply), wherever in the run they lie.
TEST(DsGrid, RegionOperationsWithARealOverStrings)
{
    struct Case
    {
        int32_t op, x1, x2;
        const char* rows; // the two rows after the operation
    };
    const RValue two = Real(2);
    for (const Case& c : {Case{GridOp_Set, 0, 4, "2,2,2,2,2|2,2,2,2,2"}, Case{GridOp_Set, 1, 4, "1,2,2,2,2|s,2,2,2,2"},
                          Case{GridOp_Add, 0, 4, "3,2,3,3,2|2,3,3,3,2"}, Case{GridOp_Add, 0, 3, "3,2,3,3,s|2,3,3,3,s"},
                          Case{GridOp_Multiply, 0, 4, "2,s,2,2,s|s,2,2,2,s"}})
    {
        CDS_Grid grid(5, 2);
        Fill(grid, {1, 0, 1, 1, 0, 0, 1, 1, 1, 0});
        Held s(Fixture::String("s"));
        for (const auto& [x, y] : {std::pair{1, 0}, std::pair{4, 0}, std::pair{0, 1}, std::pair{4, 1}})
            grid.SetCell(x, y, &s.v);
        grid.OperateRegion(c.op, c.x1, 0, c.x2, 1, &two);
        EXPECT_EQ(Row(grid, 0) + "|" + Row(grid, 1), c.rows) << "op " << c.op << " x " << c.x1 << ".." << c.x2;
    }
}

TEST(DsGrid, SumsMeansAndExtremes)
{
    Held x(Fixture::String("x")), a(Fixture::String("a")), c(Fixture::String("c")), z(Fixture::String("z"));
    CDS_Grid grid(3, 1);
    const RValue two = Real(2), four = Real(4), nine = Real(9), three = Real(3);
    grid.SetCell(0, 0, &two);
    grid.SetCell(1, 0, &four);
    grid.SetCell(2, 0, &x.v);
    EXPECT_EQ(grid.GetMean(0, 0, 2, 0), 3.0);
    EXPECT_EQ(grid.GetSum(0, 0, 2, 0), 6.0);
    EXPECT_EQ(grid.GetMean(2, 0, 2, 0), 0.0) << "strings only";

    Held result(Fixture::Undefined());
    grid.SetCell(0, 0, &a.v);
    grid.SetCell(1, 0, &nine);
    grid.SetCell(2, 0, &c.v);
    grid.GetMax(&result.v, 0, 0, 2, 0);
    EXPECT_STREQ(RValueStringPtr(&result.v), "c") << "the first cell's kind decides";
    grid.SetCell(0, 0, &nine);
    grid.SetCell(1, 0, &z.v);
    grid.SetCell(2, 0, &three);
    grid.GetMax(&result.v, 0, 0, 2, 0);
    EXPECT_EQ(result.v.val, 9.0);
    grid.GetMin(&result.v, 0, 0, 2, 0);
    EXPECT_EQ(result.v.val, 3.0);
    grid.GetMin(&result.v, 5, 5, 6, 6);
    EXPECT_EQ(result.v.val, 3.0) << "an empty selection leaves the result alone";
}

TEST(DsGrid, SearchesGoColumnByColumn)
{
    CDS_Grid grid(5, 5);
    const RValue seven = Real(7);
    grid.SetCell(3, 0, &seven);
    grid.SetCell(1, 4, &seven);
    int32_t x = 0, y = 0;
    EXPECT_TRUE(grid.FindValue(0, 0, 4, 4, &seven, &x, &y));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 4);
    const RValue eight = Real(8);
    EXPECT_FALSE(grid.FindValue(0, 0, 4, 4, &eight, &x, &y));
    EXPECT_EQ(x, -1);
    EXPECT_TRUE(grid.FindValueDisk(3, 0, 0.5, &seven, &x, &y));
    EXPECT_EQ(x, 3);
}

TEST(DsGrid, GridRegionCopiesOntoItselfAndClipsAtEveryEdge)
{
    CDS_Grid row(4, 1);
    Fill(row, {1, 2, 3, 4});
    row.OperateGridRegion(GridOp_Set, &row, 0, 0, 2, 0, 1, 0);
    EXPECT_EQ(Row(row, 0), "1,1,2,3");
    Fill(row, {1, 2, 3, 4});
    row.OperateGridRegion(GridOp_Set, &row, 1, 0, 3, 0, 0, 0);
    EXPECT_EQ(Row(row, 0), "2,3,4,4");
    Fill(row, {1, 2, 3, 4});
    row.OperateGridRegion(GridOp_Add, &row, 0, 0, 3, 0, 0, 0);
    EXPECT_EQ(Row(row, 0), "2,4,6,8") << "a cell added to itself";

    CDS_Grid source(3, 3), target(2, 2);
    Fill(source, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    target.OperateGridRegion(GridOp_Set, &source, 0, 0, 2, 2, -1, -1);
    EXPECT_EQ(Row(target, 0), "5,6");
    EXPECT_EQ(Row(target, 1), "8,9");
    CDS_Grid far(2, 2);
    far.OperateGridRegion(GridOp_Set, &source, 0, 0, 2, 2, 2147483647, 2147483647);
    far.OperateGridRegion(GridOp_Set, &source, 0, 0, 2, 2, -2147483647 - 1, 0);
    EXPECT_EQ(CountCells(far, 0.0), 4) << "positions far outside write nothing";
}

TEST(DsGrid, SortMovesWholeRows)
{
    Held b(Fixture::String("b")), a(Fixture::String("a"));
    CDS_Grid grid(2, 4);
    const RValue values[4][2] = {{Real(3), Real(30)}, {b.v, Real(20)}, {Real(1), Real(10)}, {a.v, Real(40)}};
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 2; ++x)
            grid.SetCell(x, y, &values[y][x]);
    grid.Sort(0, true);
    EXPECT_EQ(Row(grid, 0), "a,40");
    EXPECT_EQ(Row(grid, 1), "b,20");
    EXPECT_EQ(Row(grid, 2), "1,10");
    EXPECT_EQ(Row(grid, 3), "3,30");
    grid.Sort(1, false);
    EXPECT_EQ(Row(grid, 0), "a,40");
    EXPECT_EQ(Row(grid, 3), "1,10");
    grid.Sort(2, true);
    EXPECT_EQ(Row(grid, 0), "a,40") << "a column outside the grid changes nothing";
}

// NaN cells in the sort column: every row keeps its cells, the numbers come in order and the NaN rows after
// them (before them when descending), however many rows the sort has to merge.
TEST(DsGrid, SortPutsNaNRowsAfterTheNumbers)
{
    constexpr int32_t kRows = 97;
    CDS_Grid grid(2, kRows);
    for (int32_t y = 0; y < kRows; ++y)
    {
        const RValue key = Real(y % 3 == 0 ? NAN : double((y * 37) % kRows));
        const RValue row = Real(y);
        grid.SetCell(0, y, &key);
        grid.SetCell(1, y, &row);
    }
    for (bool ascending : {true, false})
    {
        grid.Sort(0, ascending);
        std::vector<bool> seen(kRows, false);
        int32_t nan = 0;
        for (int32_t i = 0; i < kRows; ++i)
        {
            // Rows are numbered in descending order as read from the bottom.
            const int32_t y = ascending ? i : kRows - 1 - i;
            const double key = grid.GetCell(0, y)->val;
            const auto row = int32_t(grid.GetCell(1, y)->val);
            ASSERT_TRUE(row >= 0 && row < kRows && !seen[size_t(row)]) << "row " << row << " met again";
            seen[size_t(row)] = true;
            EXPECT_EQ(std::isnan(key), row % 3 == 0) << "row " << row << " keeps its key";
            if (std::isnan(key))
                ++nan;
            else if (i > 0)
            {
                EXPECT_EQ(nan, 0) << "a number after a NaN row, " << (ascending ? "ascending" : "descending");
                const double before = grid.GetCell(0, ascending ? y - 1 : y + 1)->val;
                EXPECT_LT(before, key) << (ascending ? "ascending" : "descending");
            }
        }
        EXPECT_EQ(nan, (kRows + 2) / 3);
    }
}

TEST(DsGrid, ResizeKeepsTheOverlap)
{
    CDS_Grid grid(2, 2);
    Fill(grid, {1, 2, 3, 4});
    grid.Resize(3, 1);
    EXPECT_EQ(Row(grid, 0), "1,2,0");
    EXPECT_EQ(grid.m_Height, 1);
    grid.Resize(0, 5);
    EXPECT_EQ(grid.m_pCells, nullptr);
}

// A cell that owns an array keeps owning it when sorting, resizing or shuffling moves it: a write through the
// cell is made in place and seen by the other holder.
TEST(DsGrid, ACellKeepsOwningItsArrayWhenTheGridMovesIt)
{
    const struct
    {
        const char* name;
        void (*run)(CDS_Grid&);
    } cases[] = {
        {"sorting", [](CDS_Grid& grid) { grid.Sort(0, false); }},
        {"resizing", [](CDS_Grid& grid) { grid.Resize(4, 3); }},
        {"shuffling",
         [](CDS_Grid& grid) {
             Random_Seed(7);
             grid.Shuffle();
         }},
    };
    for (const auto& c : cases)
    {
        RValue other = Fixture::UnownedArray(1);
        RefArray* record = other.pRefArray;
        {
            CDS_Grid grid(3, 3);
            Fill(grid, {1, 0, 1, 2, 2, 2, 3, 3, 3});
            grid.SetCell(1, 0, &other);
            ASSERT_EQ(record->pOwner, grid.GetCell(1, 0)) << c.name;
            c.run(grid);
            RValue* cell = nullptr;
            for (int32_t y = 0; y < grid.m_Height; ++y)
                for (int32_t x = 0; x < grid.m_Width; ++x)
                    if (grid.GetCell(x, y)->Kind() == VALUE_ARRAY) cell = grid.GetCell(x, y);
            ASSERT_NE(cell, nullptr) << c.name;
            EXPECT_EQ(record->pOwner, cell) << c.name;
            *RValueArrayElementForWrite(cell, 0) = Real(2);
            EXPECT_EQ(cell->pRefArray, record) << c.name << ": the owner writes in place";
            EXPECT_EQ(RValueArrayRead(&other, 0)->val, 2) << c.name << ": the other holder sees the write";
        }
        RValue_Free(&other);
    }
}

TEST(DsGrid, SizesBeyondTheLimitAreRefused)
{
    struct Case
    {
        int64_t w, h;
        bool valid;
    };
    for (const Case& c : {Case{0, 0, true}, Case{0, 2147483647, true}, Case{8192, 8192, true},
                          Case{65536, 65536, false}, Case{-1, 4, false}, Case{4, -1, false},
                          Case{int64_t(1) << 32, 1, false}})
        EXPECT_EQ(DS_GridSizeValid(c.w, c.h), c.valid) << c.w << " x " << c.h;
    EXPECT_EQ(DS_GridCreate(-1, 3), -1);
}

// A grid may have no rows and two billion columns. Every operation then finds no cell, and does so without
// walking the columns one by one (each call took seconds).
TEST(DsGrid, AGridWithoutRowsSelectsNothingHoweverWide)
{
    CDS_Grid grid(2147483647, 0);
    const RValue one = Real(1);
    Held s(Fixture::String("s"));
    grid.OperateRegion(GridOp_Add, 0, 0, 2147483647, 2147483647, &s.v);
    grid.OperateDisk(GridOp_Set, 1e9, 0, 1e9, &one);
    EXPECT_EQ(grid.GetSum(0, 0, 2147483647, 2147483647), 0.0);
    EXPECT_EQ(grid.GetDiskMean(1e9, 0, 1e9), 0.0);
    Held result(Fixture::Undefined());
    grid.GetMax(&result.v, 0, 0, 2147483647, 2147483647);
    grid.GetDiskMin(&result.v, 1e9, 0, 1e9);
    EXPECT_EQ(result.v.kind, uint32_t(VALUE_UNDEFINED));
    int32_t x = 0, y = 0;
    EXPECT_FALSE(grid.FindValue(0, 0, 2147483647, 2147483647, &one, &x, &y));
    EXPECT_FALSE(grid.FindValueDisk(1e9, 0, 1e9, &one, &x, &y));

    char* text = grid.ToText();
    CDS_Grid read(2, 2);
    EXPECT_TRUE(read.FromText(text, false));
    MemoryManager::Free(text);
    EXPECT_EQ(read.m_Width, 2147483647);
    EXPECT_EQ(read.m_Height, 0);
}

// A region copied or added onto its own grid, shifted every way by up to two cells, gives what the same region
// taken from an untouched copy gives: each cell is read before the copy overwrites it.
TEST(DsGrid, ARegionMovedWithinItsGridInEveryDirectionReadsEachCellFirst)
{
    for (int op : {GridOp_Set, GridOp_Add})
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy)
            {
                CDS_Grid grid(5, 5), reference(5, 5), before(5, 5);
                for (int i = 0; i < 25; ++i)
                {
                    const RValue v = Real(i + 1);
                    grid.SetCell(i % 5, i / 5, &v);
                    reference.SetCell(i % 5, i / 5, &v);
                    before.SetCell(i % 5, i / 5, &v);
                }
                grid.OperateGridRegion(op, &grid, 1, 1, 3, 3, 1 + dx, 1 + dy);
                reference.OperateGridRegion(op, &before, 1, 1, 3, 3, 1 + dx, 1 + dy);
                for (int y = 0; y < 5; ++y)
                    EXPECT_EQ(Row(grid, y), Row(reference, y)) << op << " " << dx << "," << dy << " row " << y;
            }
}

// Two strings added in a cell whose joined text would pass the longest string (here a limit set low) leave the
// cell as it was, with a line on the debug console, where the join was made whole and its 32-bit length wrapped;
// a join within the limit is whole, also over a region.
TEST(DsGrid, AJoinPastTheLongestStringLeavesTheCell)
{
    Held abc(Fixture::String("abc")), de(Fixture::String("de")), def(Fixture::String("def"));
    CDS_Grid grid(2, 1);
    grid.SetCell(0, 0, &abc.v);
    grid.SetCell(1, 0, &abc.v);
    Text_SetLengthLimit(5);
    testing::internal::CaptureStdout();
    grid.Operate(0, GridOp_Add, 0, 0, &de.v);
    const std::string within = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    grid.OperateRegion(GridOp_Add, 0, 0, 1, 0, &def.v);
    const std::string past = testing::internal::GetCapturedStdout();
    Text_SetLengthLimit(TEXT_LENGTH_LIMIT);
    EXPECT_STREQ(RValueStringPtr(grid.GetCell(0, 0)), "abcde");
    EXPECT_STREQ(RValueStringPtr(grid.GetCell(1, 0)), "abc");
    EXPECT_EQ(within, "");
    EXPECT_NE(past.find("the joined string would be too long"), std::string::npos) << past;
}

// Bytecode passes whole-number literals as 32- or 64-bit integers: they add to, multiply and are summed and
// compared with the grid's numbers by value, where a cell given one was overwritten instead of counted on.
TEST(DsGrid, IntegerValuesAndCellsCountAsNumbers)
{
    auto number = [](const RValue* v) {
        switch (v->Kind())
        {
        case VALUE_INT32: return double(v->v32);
        case VALUE_INT64: return double(v->v64);
        default: return v->val;
        }
    };
    const RValue one32 = Fixture::Kind(VALUE_INT32, 1), two64 = Fixture::Kind(VALUE_INT64, 2);
    CDS_Grid grid(4, 1);
    for (int32_t i = 0; i < 3; ++i)
        grid.Operate(0, GridOp_Add, 0, 0, &one32);
    EXPECT_EQ(number(grid.GetCell(0, 0)), 3.0) << "three additions of 1 to a new cell";
    grid.Operate(0, GridOp_Multiply, 0, 0, &two64);
    EXPECT_EQ(number(grid.GetCell(0, 0)), 6.0);
    const RValue half = Real(0.5), seven = Fixture::Kind(VALUE_INT32, 7), big = Fixture::Kind(VALUE_INT64, 3);
    grid.SetCell(1, 0, &seven);
    grid.Operate(0, GridOp_Add, 1, 0, &half);
    EXPECT_EQ(number(grid.GetCell(1, 0)), 7.5) << "an integer cell plus a real";
    grid.SetCell(2, 0, &big);
    grid.SetCell(3, 0, &seven);
    EXPECT_EQ(grid.GetSum(0, 0, 3, 0), 6 + 7.5 + 3 + 7);
    EXPECT_EQ(grid.GetMean(0, 0, 3, 0), (6 + 7.5 + 3 + 7) / 4);
    Held result(Fixture::Undefined());
    grid.GetMax(&result.v, 0, 0, 3, 0);
    EXPECT_EQ(number(&result.v), 7.5);
    grid.GetMin(&result.v, 0, 0, 3, 0);
    EXPECT_EQ(number(&result.v), 3.0);

    // A region with a plain real over integer cells, and with an integer over real cells.
    const RValue oneReal = Real(1);
    grid.OperateRegion(GridOp_Add, 0, 0, 3, 0, &oneReal);
    grid.OperateRegion(GridOp_Multiply, 0, 0, 3, 0, &two64);
    grid.OperateRegion(GridOp_Add, 0, 0, 3, 0, &one32);
    EXPECT_EQ(Row(grid, 0), "15,18,9,17");

    // Rows sort by an integer column as by a real one.
    CDS_Grid rows(1, 3);
    const RValue five = Fixture::Kind(VALUE_INT32, 5), two = Real(2), four = Fixture::Kind(VALUE_INT64, 4);
    rows.SetCell(0, 0, &five);
    rows.SetCell(0, 1, &two);
    rows.SetCell(0, 2, &four);
    rows.Sort(0, true);
    EXPECT_EQ(number(rows.GetCell(0, 0)), 2.0);
    EXPECT_EQ(number(rows.GetCell(0, 1)), 4.0);
    EXPECT_EQ(number(rows.GetCell(0, 2)), 5.0);
}

// Numbers past 2^53 that a real cannot tell apart from their neighbours: the extremes and the row sort
// compare two 64-bit integers, and an integer with a real, by their exact values, where both went through a
// real and came out equal.
TEST(DsGrid, IntegersPastTheRealsPrecisionCompareByTheirExactValue)
{
    const int64_t base = int64_t(1) << 60;
    const RValue low = Fixture::Kind(VALUE_INT64, base), high = Fixture::Kind(VALUE_INT64, base + 1);
    const RValue lowReal = Real(double(base));
    CDS_Grid grid(2, 1);
    for (const auto& [first, second] : {std::pair{low, high}, std::pair{high, low}, std::pair{lowReal, high},
                                        std::pair{high, lowReal}})
    {
        grid.SetCell(0, 0, &first);
        grid.SetCell(1, 0, &second);
        SCOPED_TRACE(std::to_string(first.kind) + " " + std::to_string(first.v64) + " first");
        Held result(Fixture::Undefined());
        grid.GetMax(&result.v, 0, 0, 1, 0);
        EXPECT_EQ(result.v.kind, uint32_t(VALUE_INT64));
        EXPECT_EQ(result.v.v64, base + 1);
        grid.GetDiskMax(&result.v, 0.5, 0, 1);
        EXPECT_EQ(result.v.v64, base + 1);
        grid.GetMin(&result.v, 0, 0, 1, 0);
        EXPECT_EQ(result.v.v64, first.kind == VALUE_REAL || second.kind == VALUE_REAL ? lowReal.v64 : base);
    }

    // 2^60 + 256 is the next real after 2^60.
    CDS_Grid rows(1, 4);
    const RValue keys[] = {Fixture::Kind(VALUE_INT64, base + 2), Real(double(base) + 256.0), high, lowReal};
    for (int32_t y = 0; y < 4; ++y)
        rows.SetCell(0, y, &keys[y]);
    auto order = [&] {
        std::string out;
        for (int32_t y = 0; y < 4; ++y)
        {
            const RValue* v = rows.GetCell(0, y);
            out += (v->kind == VALUE_REAL ? "r" : "i") + std::to_string(v->kind == VALUE_REAL
                                                                            ? int64_t(v->val) - base
                                                                            : v->v64 - base) + " ";
        }
        return out;
    };
    rows.Sort(0, true);
    EXPECT_EQ(order(), "r0 i1 i2 r256 ");
    rows.Sort(0, false);
    EXPECT_EQ(order(), "r256 i2 i1 r0 ");
}

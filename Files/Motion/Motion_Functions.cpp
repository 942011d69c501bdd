// The motion-planning built-ins: argument checks and conversions around the planners and the grid table.
#include "Files/Motion/Motion_Functions.h"

#include "Files/Base/Code_Function.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Motion/Motion_Grid.h"
#include "Files/Motion/Motion_Main.h"
#include "Files/Path/Path_Main.h"

#include <cstdint>

namespace
{
constexpr int32_t kTargetAll = -3;

// The path of an index; a missing one is reported and the built-in gives no result.
CPath* PathOf(int32_t index)
{
    CPath* path = Path_Data(index);
    if (path == nullptr) Error_ShowAction("Trying to assign to a non-existing path.", false);
    return path;
}

// The grid that the first argument names once the other arguments are converted: a script object's valueOf
// may destroy the grid, or make another in its slot, so it is taken again by its index. An index that names
// no grid converts nothing more.
template <typename Convert> CGrid* GridAfter(RValue* arguments, Convert convert)
{
    const int32_t index = ZVGetIndex(arguments, 0);
    if (MPGrid_Get(index) == nullptr) return nullptr;
    convert();
    return MPGrid_Get(index);
}

// A room coordinate: one past the 32-bit range lies off every grid, at the end of the range on its own side,
// where ZVGetInt32 would read the lowest integer or a 64-bit integer's low bits.
int32_t CoordinateArgument(RValue* arguments, int32_t i)
{
    return static_cast<int32_t>(ZVGetWholeHeld(arguments, i, INT32_MIN, INT32_MAX));
}

// A cell's column and row: a number that is no whole number of 32 bits names no cell.
void ConvertCell(RValue* arguments, int32_t* h, int32_t* v)
{
    *h = ZVGetIndex(arguments, 1);
    *v = ZVGetIndex(arguments, 2);
}

// The rectangle's corners x1, y1, x2, y2 of the arguments after the grid.
void ConvertCorners(RValue* arguments, int32_t corners[4])
{
    for (int32_t i = 0; i < 4; ++i)
        corners[i] = CoordinateArgument(arguments, 1 + i);
}

void Step(RValue* result, CInstance* self, RValue* arguments, bool potential, bool objectTarget)
{
    const float x = ZVGetFloat(arguments, 0), y = ZVGetFloat(arguments, 1), step = ZVGetFloat(arguments, 2);
    const int32_t target = objectTarget ? ZVGetTarget(arguments, 3) : kTargetAll;
    const bool checkAll = objectTarget ? true : ZVGetBool(arguments, 3);
    if (self == nullptr)
    {
        ZVSetReal(result, 0.0);
        return;
    }
    const bool reached = potential ? Motion_PotentialStep(self, x, y, step, target, checkAll)
                                   : Motion_LinearStep(self, x, y, step, target, checkAll);
    ZVSetReal(result, reached ? 1.0 : 0.0);
}

// The path planners check the path first, then convert the rest: an object's valueOf may delete the path, so
// it is taken again by its index once every argument is converted.
void PathPlanner(RValue* result, CInstance* self, RValue* arguments, bool potential, bool objectTarget)
{
    const int32_t index = ZVGetIndex(arguments, 0);
    if (PathOf(index) == nullptr || self == nullptr) return;
    const float x = ZVGetFloat(arguments, 1), y = ZVGetFloat(arguments, 2), step = ZVGetFloat(arguments, 3);
    const int32_t last = potential ? 5 : 4;
    const float factor = potential ? ZVGetFloat(arguments, 4) : 0.0f;
    const int32_t target = objectTarget ? ZVGetTarget(arguments, last) : kTargetAll;
    const bool checkAll = objectTarget ? true : ZVGetBool(arguments, last);
    CPath* path = PathOf(index);
    if (path == nullptr) return;
    const bool found = potential ? Motion_PotentialPath(self, path, x, y, step, factor, target, checkAll)
                                 : Motion_LinearPath(self, path, x, y, step, target, checkAll);
    ZVSetReal(result, found ? 1.0 : 0.0);
}
} // namespace

void F_MpLinearStep(RValue* result, CInstance* self, CInstance*, int32_t, RValue* arguments)
{
    Step(result, self, arguments, false, false);
}

void F_MpLinearStepObject(RValue* result, CInstance* self, CInstance*, int32_t, RValue* arguments)
{
    Step(result, self, arguments, false, true);
}

void F_MpPotentialStep(RValue* result, CInstance* self, CInstance*, int32_t, RValue* arguments)
{
    Step(result, self, arguments, true, false);
}

void F_MpPotentialStepObject(RValue* result, CInstance* self, CInstance*, int32_t, RValue* arguments)
{
    Step(result, self, arguments, true, true);
}

void F_MpPotentialSettings(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    Motion_PotentialSettings(ZVGetFloat(arguments, 0), ZVGetFloat(arguments, 1), ZVGetFloat(arguments, 2),
                             ZVGetBool(arguments, 3));
}

void F_MpLinearPath(RValue* result, CInstance* self, CInstance*, int32_t, RValue* arguments)
{
    PathPlanner(result, self, arguments, false, false);
}

void F_MpLinearPathObject(RValue* result, CInstance* self, CInstance*, int32_t, RValue* arguments)
{
    PathPlanner(result, self, arguments, false, true);
}

void F_MpPotentialPath(RValue* result, CInstance* self, CInstance*, int32_t, RValue* arguments)
{
    PathPlanner(result, self, arguments, true, false);
}

void F_MpPotentialPathObject(RValue* result, CInstance* self, CInstance*, int32_t, RValue* arguments)
{
    PathPlanner(result, self, arguments, true, true);
}

void F_MpGridCreate(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    // Counts and cell sizes that are no whole number of 32 bits are -1, which makes no grid.
    const int32_t left = CoordinateArgument(arguments, 0), top = CoordinateArgument(arguments, 1);
    const int32_t hcells = ZVGetIndex(arguments, 2), vcells = ZVGetIndex(arguments, 3);
    const int32_t cellWidth = ZVGetIndex(arguments, 4), cellHeight = ZVGetIndex(arguments, 5);
    ZVSetReal(result, MPGrid_Create(left, top, hcells, vcells, cellWidth, cellHeight));
}

void F_MpGridDestroy(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    MPGrid_Destroy(ZVGetIndex(arguments, 0));
}

void F_MpGridClearAll(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    if (CGrid* grid = MPGrid_Get(ZVGetIndex(arguments, 0))) grid->ClearAll();
}

void F_MpGridClearCell(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    int32_t h = 0, v = 0;
    const auto convert = [&] { ConvertCell(arguments, &h, &v); };
    if (CGrid* grid = GridAfter(arguments, convert)) grid->SetCell(h, v, GRID_CELL_FREE);
}

void F_MpGridClearRectangle(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    int32_t c[4] = {};
    if (CGrid* grid = GridAfter(arguments, [&] { ConvertCorners(arguments, c); }))
        grid->SetRectangle(c[0], c[1], c[2], c[3], GRID_CELL_FREE);
}

void F_MpGridAddCell(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    int32_t h = 0, v = 0;
    const auto convert = [&] { ConvertCell(arguments, &h, &v); };
    if (CGrid* grid = GridAfter(arguments, convert)) grid->SetCell(h, v, GRID_CELL_BLOCKED);
}

void F_MpGridGetCell(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    int32_t h = 0, v = 0;
    const CGrid* grid = GridAfter(arguments, [&] { ConvertCell(arguments, &h, &v); });
    ZVSetReal(result, grid != nullptr ? grid->GetCell(h, v) : GRID_CELL_BLOCKED);
}

void F_MpGridAddRectangle(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    int32_t c[4] = {};
    if (CGrid* grid = GridAfter(arguments, [&] { ConvertCorners(arguments, c); }))
        grid->SetRectangle(c[0], c[1], c[2], c[3], GRID_CELL_BLOCKED);
}

void F_MpGridAddInstances(RValue*, CInstance* self, CInstance* other, int32_t, RValue* arguments)
{
    int32_t target = 0;
    bool precise = false;
    const auto convert = [&] { target = ZVGetTarget(arguments, 1), precise = ZVGetBool(arguments, 2); };
    if (CGrid* grid = GridAfter(arguments, convert)) MPGrid_AddInstances(grid, self, other, target, precise);
}

// The path is checked first, then the grid; both are taken again once the coordinates are converted.
void F_MpGridPath(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    const int32_t pathIndex = ZVGetIndex(arguments, 1);
    if (PathOf(pathIndex) == nullptr) return;
    int32_t c[4] = {};
    bool diagonal = false;
    CGrid* grid = GridAfter(arguments,
                            [&]
                            {
                                for (int32_t i = 0; i < 4; ++i)
                                    c[i] = CoordinateArgument(arguments, 2 + i);
                                diagonal = ZVGetBool(arguments, 6);
                            });
    if (grid == nullptr)
    {
        ZVSetReal(result, 0.0);
        return;
    }
    CPath* path = PathOf(pathIndex);
    if (path == nullptr) return;
    const bool found = grid->FindPath(path, c[0], c[1], c[2], c[3], diagonal);
    ZVSetReal(result, found ? 1.0 : 0.0);
}

void F_MpGridDraw(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    if (CGrid* grid = MPGrid_Get(ZVGetIndex(arguments, 0))) grid->Draw();
}

void F_MpGridToDsGrid(RValue*, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    // A call with one argument names no destination: reading a second would run past the argument block.
    const int32_t destination = argumentCount >= 2 ? ZVGetIndex(arguments, 1) : -1;
    MPGrid_ToDsGrid(ZVGetIndex(arguments, 0), destination);
}

// The motion-planning built-ins: argument checks and conversions around the planners and the grid table.
#include "Files/Motion/Motion_Functions.h"

#include "Files/Base/Code_Function.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Motion/Motion_Grid.h"
#include "Files/Motion/Motion_Main.h"
#include "Files/Path/Path_Main.h"

namespace
{
constexpr int32_t kTargetAll = -3;

// The path of the first argument; a missing one is reported and the built-in gives no result.
CPath* PathArgument(RValue* arguments, int32_t i)
{
    CPath* path = Path_Data(ZVGetIndex(arguments, i));
    if (path == nullptr) Error_ShowAction("Trying to assign to a non-existing path.", false);
    return path;
}

CGrid* GridArgument(RValue* arguments)
{
    return MPGrid_Get(ZVGetIndex(arguments, 0));
}

void Step(RValue* result, CInstance* self, RValue* arguments, bool potential, bool objectTarget)
{
    const float x = ZVGetFloat(arguments, 0), y = ZVGetFloat(arguments, 1), step = ZVGetFloat(arguments, 2);
    const int32_t target = objectTarget ? ZVGetInt32(arguments, 3) : kTargetAll;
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
    CPath* path = PathArgument(arguments, 0);
    if (path == nullptr || self == nullptr) return;
    const bool found = Motion_LinearPath(self, path, ZVGetFloat(arguments, 1), ZVGetFloat(arguments, 2),
                                         ZVGetFloat(arguments, 3), kTargetAll, ZVGetBool(arguments, 4));
    ZVSetReal(result, found ? 1.0 : 0.0);
}

void F_MpLinearPathObject(RValue* result, CInstance* self, CInstance*, int32_t, RValue* arguments)
{
    CPath* path = PathArgument(arguments, 0);
    if (path == nullptr || self == nullptr) return;
    const bool found = Motion_LinearPath(self, path, ZVGetFloat(arguments, 1), ZVGetFloat(arguments, 2),
                                         ZVGetFloat(arguments, 3), ZVGetInt32(arguments, 4), true);
    ZVSetReal(result, found ? 1.0 : 0.0);
}

void F_MpPotentialPath(RValue* result, CInstance* self, CInstance*, int32_t, RValue* arguments)
{
    CPath* path = PathArgument(arguments, 0);
    if (path == nullptr || self == nullptr) return;
    const bool found =
        Motion_PotentialPath(self, path, ZVGetFloat(arguments, 1), ZVGetFloat(arguments, 2), ZVGetFloat(arguments, 3),
                             ZVGetFloat(arguments, 4), kTargetAll, ZVGetBool(arguments, 5));
    ZVSetReal(result, found ? 1.0 : 0.0);
}

void F_MpPotentialPathObject(RValue* result, CInstance* self, CInstance*, int32_t, RValue* arguments)
{
    CPath* path = PathArgument(arguments, 0);
    if (path == nullptr || self == nullptr) return;
    const bool found =
        Motion_PotentialPath(self, path, ZVGetFloat(arguments, 1), ZVGetFloat(arguments, 2), ZVGetFloat(arguments, 3),
                             ZVGetFloat(arguments, 4), ZVGetInt32(arguments, 5), true);
    ZVSetReal(result, found ? 1.0 : 0.0);
}

void F_MpGridCreate(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    ZVSetReal(result, MPGrid_Create(ZVGetInt32(arguments, 0), ZVGetInt32(arguments, 1), ZVGetInt32(arguments, 2),
                                  ZVGetInt32(arguments, 3), ZVGetInt32(arguments, 4), ZVGetInt32(arguments, 5)));
}

void F_MpGridDestroy(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    MPGrid_Destroy(ZVGetIndex(arguments, 0));
}

void F_MpGridClearAll(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    if (CGrid* grid = GridArgument(arguments)) grid->ClearAll();
}

void F_MpGridClearCell(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    if (CGrid* grid = GridArgument(arguments))
        grid->SetCell(ZVGetInt32(arguments, 1), ZVGetInt32(arguments, 2), GRID_CELL_FREE);
}

void F_MpGridClearRectangle(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    if (CGrid* grid = GridArgument(arguments))
        grid->SetRectangle(ZVGetInt32(arguments, 1), ZVGetInt32(arguments, 2), ZVGetInt32(arguments, 3),
                           ZVGetInt32(arguments, 4), GRID_CELL_FREE);
}

void F_MpGridAddCell(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    if (CGrid* grid = GridArgument(arguments))
        grid->SetCell(ZVGetInt32(arguments, 1), ZVGetInt32(arguments, 2), GRID_CELL_BLOCKED);
}

void F_MpGridGetCell(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    CGrid* grid = GridArgument(arguments);
    ZVSetReal(result,
            grid != nullptr ? grid->GetCell(ZVGetInt32(arguments, 1), ZVGetInt32(arguments, 2)) : GRID_CELL_BLOCKED);
}

void F_MpGridAddRectangle(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    if (CGrid* grid = GridArgument(arguments))
        grid->SetRectangle(ZVGetInt32(arguments, 1), ZVGetInt32(arguments, 2), ZVGetInt32(arguments, 3),
                           ZVGetInt32(arguments, 4), GRID_CELL_BLOCKED);
}

void F_MpGridAddInstances(RValue*, CInstance* self, CInstance* other, int32_t, RValue* arguments)
{
    if (CGrid* grid = GridArgument(arguments))
        MPGrid_AddInstances(grid, self, other, ZVGetInt32(arguments, 1), ZVGetBool(arguments, 2));
}

void F_MpGridPath(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    CPath* path = PathArgument(arguments, 1);
    if (path == nullptr) return;
    CGrid* grid = GridArgument(arguments);
    const bool found =
        grid != nullptr && grid->FindPath(path, ZVGetInt32(arguments, 2), ZVGetInt32(arguments, 3),
                                          ZVGetInt32(arguments, 4), ZVGetInt32(arguments, 5), ZVGetBool(arguments, 6));
    ZVSetReal(result, found ? 1.0 : 0.0);
}

void F_MpGridDraw(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    if (CGrid* grid = GridArgument(arguments)) grid->Draw();
}

void F_MpGridToDsGrid(RValue*, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    // A call with one argument names no destination: reading a second would run past the argument block.
    const int32_t destination = argumentCount >= 2 ? ZVGetIndex(arguments, 1) : -1;
    MPGrid_ToDsGrid(ZVGetIndex(arguments, 0), destination);
}

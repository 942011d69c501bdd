// The motion-planning built-ins; the instance and motion command group registers them under their names
// (mp_linear_step is F_MpLinearStep, and so on).
#pragma once

#include "Files/Base/Code_Function.h"

// Declares script-callable built-ins with one shared signature: arguments are read by position
// from the block, and an answer is written into result as a real. Step and path planners act for
// self; without it a step answers 0, while a path planner leaves result untouched. Grid built-ins
// name their grid by its table index, and an index that names none changes no grid.
void F_MpLinearStep(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void F_MpLinearStepObject(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void F_MpPotentialStep(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void F_MpPotentialStepObject(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount,
                             RValue* arguments);
void F_MpPotentialSettings(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
// Arguments are path, x, y, step and the check-all flag; the potential planners take their factor
// just before the last one.
void F_MpLinearPath(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void F_MpLinearPathObject(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void F_MpPotentialPath(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void F_MpPotentialPathObject(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount,
                             RValue* arguments);
// Gives the new grid's index, or -1 when the sizes make no grid.
void F_MpGridCreate(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void F_MpGridDestroy(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void F_MpGridClearAll(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void F_MpGridClearCell(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void F_MpGridClearRectangle(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount,
                            RValue* arguments);
void F_MpGridAddCell(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
// Gives GRID_CELL_BLOCKED for a missing grid as well as for a cell outside it.
void F_MpGridGetCell(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void F_MpGridAddRectangle(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void F_MpGridAddInstances(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
// Arguments run grid, path, start x and y, goal x and y, diagonal flag. A missing path leaves
// result unset; a missing grid gives 0.
void F_MpGridPath(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void F_MpGridDraw(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
// Reads two arguments (source grid, destination ds_grid) whatever count it was registered with.
void F_MpGridToDsGrid(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);

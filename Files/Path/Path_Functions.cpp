// The path built-ins: argument checks and conversions around the path table and CPath.
#include "Files/Base/Code_Function.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"

#include <algorithm>
#include <cmath>

namespace
{
// A path or point number: -1, naming none, for a number or text that is no whole number of 32 bits (NaN, an
// infinity, a 64-bit integer past 32 bits, "abc"), which the getter would read as 0 or by its low bits. A script
// object is converted by the getter alone, so that its valueOf runs once.
int32_t IndexArgument(RValue* arguments, int32_t i)
{
    return ZVGetIndex(arguments, i);
}

// A whole number held to lo..hi by its own value: a real or 64-bit integer beyond the 32-bit range is held to
// the end it lies past, where the getter would read the lowest integer or the low 32 bits.
int32_t ClampedArgument(RValue* arguments, int32_t i, int32_t lo, int32_t hi)
{
    // Only the kind is read here, which converts nothing, so a script object still reaches the
    // getter just once.
    const RValue& value = arguments[i];
    // The clamp runs on all 64 bits before the cast. With 0..8, the integer 4294967299 gives 8,
    // where its low 32 bits alone would give 3.
    if (value.Kind() == VALUE_INT64) return static_cast<int32_t>(std::clamp<int64_t>(value.v64, lo, hi));
    // A finite real that does not fit goes to the end on its own side of zero: with 0..8, 1e10
    // gives 8 and -1e10 gives 0. NaN and the infinities fail the isfinite test and go on to the
    // getter.
    if (value.Kind() == VALUE_REAL && std::isfinite(value.val) && !ZVFitsInt32(arguments, i))
        return value.val > 0 ? hi : lo;
    // Whatever the getter makes of text, an object or an odd number is still clamped, so the
    // result lies in lo..hi for every kind of argument.
    return std::clamp(ZVGetInt32(arguments, i), lo, hi);
}

// A missing path answers -1 from most getters.
CPath* PathOfIndex(RValue* result, int32_t index)
{
    // The result is written only when the path is missing. When one is found the caller has to
    // write the answer itself.
    CPath* path = Path_Data(index);
    if (path == nullptr) ZVSetReal(result, -1.0);
    return path;
}

// Converts argument 0 and looks it up in one step, without keeping the index. A built-in that
// needs a second lookup calls IndexArgument and PathOfIndex itself, as F_PathGetTime does, because
// converting argument 0 twice would run an object's valueOf twice.
CPath* PathArgument(RValue* result, RValue* arguments)
{
    return PathOfIndex(result, IndexArgument(arguments, 0));
}

// The built-ins convert the arguments after the path's only for a path that exists, and then look the path up
// again by its index: a script object's valueOf among them may have deleted it.

void F_PathExists(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    ZVSetReal(result, Path_Exists(IndexArgument(arguments, 0)) ? 1.0 : 0.0);
}

// The answer is a string whether or not the path exists: Path_GetName gives "<undefined>" for an
// empty index, so the -1 of the other getters is not used here.
void F_PathGetName(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    ZVSetString(result, Path_GetName(IndexArgument(arguments, 0)));
}

void F_PathGetLength(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    if (CPath* path = PathArgument(result, arguments)) ZVSetReal(result, path->GetLength());
}

void F_PathGetTime(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    // The index is converted once and kept, since both lookups below need it.
    const int32_t index = IndexArgument(arguments, 0);
    // For a missing path this has already stored -1, and argument 1 is left unconverted.
    if (PathOfIndex(result, index) == nullptr) return;
    const double position = ZVGetReal(arguments, 1);
    // If converting the position deleted the path, this lookup stores -1 instead. The position is
    // not held to 0..1: with a path time of 200, 0.25 gives 50 and 2 gives 400.
    if (CPath* path = PathOfIndex(result, index)) ZVSetReal(result, position * path->GetTime());
}

void F_PathGetKind(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    if (CPath* path = PathArgument(result, arguments)) ZVSetReal(result, path->GetKind());
}

void F_PathGetClosed(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    // Path_Data is used directly because a missing path answers 0 here, the same as an open one,
    // and not -1.
    CPath* path = Path_Data(IndexArgument(arguments, 0));
    ZVSetReal(result, path != nullptr && path->GetClosed() ? 1.0 : 0.0);
}

void F_PathGetPrecision(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    if (CPath* path = PathArgument(result, arguments)) ZVSetReal(result, path->GetPrecision());
}

void F_PathGetNumber(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    // Counts the control points, not the points of the computed polyline, so the numbers it bounds
    // are those that path_get_point_x and its siblings take.
    if (CPath* path = PathArgument(result, arguments)) ZVSetReal(result, path->GetPointCount());
}

void F_PathGetPointX(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    const int32_t index = IndexArgument(arguments, 0);
    if (PathOfIndex(result, index) == nullptr) return;
    // A point argument that is no number arrives as -1. It is passed on unchecked, so what a point
    // number out of range answers is decided by CPath::GetPoint.
    const int32_t point = IndexArgument(arguments, 1);
    if (CPath* path = PathOfIndex(result, index)) ZVSetReal(result, path->GetPoint(point).x);
}

// Keeps the order of F_PathGetPointX: check the path, convert the point number, then look the path
// up again before reading from it.
void F_PathGetPointY(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    const int32_t index = IndexArgument(arguments, 0);
    if (PathOfIndex(result, index) == nullptr) return;
    const int32_t point = IndexArgument(arguments, 1);
    if (CPath* path = PathOfIndex(result, index)) ZVSetReal(result, path->GetPoint(point).y);
}

// Same two lookups as F_PathGetPointX. The value is the speed stored with the control point, a
// percentage, not one interpolated along the polyline.
void F_PathGetPointSpeed(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    const int32_t index = IndexArgument(arguments, 0);
    if (PathOfIndex(result, index) == nullptr) return;
    const int32_t point = IndexArgument(arguments, 1);
    if (CPath* path = PathOfIndex(result, index)) ZVSetReal(result, path->GetPoint(point).speed);
}

void F_PathGetX(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    if (CPath* path = PathArgument(result, arguments)) ZVSetReal(result, path->GetX(ZVGetFloat(arguments, 1)));
}

void F_PathGetY(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    if (CPath* path = PathArgument(result, arguments)) ZVSetReal(result, path->GetY(ZVGetFloat(arguments, 1)));
}

void F_PathGetSpeed(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    if (CPath* path = PathArgument(result, arguments)) ZVSetReal(result, path->GetSpeed(ZVGetFloat(arguments, 1)));
}

void F_PathSetKind(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    const int32_t index = IndexArgument(arguments, 0);
    // Setters test with Path_Exists rather than PathOfIndex because they have no answer to store.
    // A missing path is passed over without a report.
    if (!Path_Exists(index)) return;
    // A kind beyond the 32-bit range names no kind, which stores straight.
    const int32_t kind = IndexArgument(arguments, 1);
    if (CPath* path = Path_Data(index)) path->SetKind(kind);
}

void F_PathSetClosed(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    if (CPath* path = Path_Data(IndexArgument(arguments, 0))) path->SetClosed(ZVGetBool(arguments, 1));
}

void F_PathSetPrecision(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    const int32_t index = IndexArgument(arguments, 0);
    if (!Path_Exists(index)) return;
    // Clamped before it reaches the path: 12 is stored as 8 and -3 as 0.
    const int32_t precision = ClampedArgument(arguments, 1, 0, PATH_PRECISION_MAX);
    if (CPath* path = Path_Data(index)) path->SetPrecision(precision);
}

void F_PathAdd(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    // Answers the index of a new path, which Path_Add puts in the table under the name
    // "__newpath".
    ZVSetReal(result, Path_Add());
}

void F_PathDuplicate(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    const int32_t index = IndexArgument(arguments, 0);
    // After the report the answer is 0, unlike the -1 that the getters give for a missing path.
    if (!Path_Exists(index))
    {
        Error_ShowAction("Trying to duplicate non-existing path.", false);
        ZVSetReal(result, 0.0);
        return;
    }
    // No argument is converted between the check and this call, so one lookup of the index is
    // enough.
    ZVSetReal(result, Path_Duplicate(index));
}

void F_PathAssign(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    const int32_t index = IndexArgument(arguments, 0);
    const int32_t source = IndexArgument(arguments, 1);
    // Both indices are converted before anything is tested, and Path_Assign then checks them
    // together. It refuses a missing source, a target outside the table and a target equal to the
    // source. An empty slot inside the table is a valid target and is given a path, so the target
    // is not tested with Path_Exists here.
    if (!Path_Assign(index, source)) Error_ShowAction("Error assigning a path.", false);
}

void F_PathAppend(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    const int32_t index = IndexArgument(arguments, 0);
    // Tested first so that the source argument is not converted when there is nothing to append
    // to.
    if (!Path_Exists(index))
    {
        Error_ShowAction("Appending to non-existing path.", false);
        return;
    }
    const int32_t sourceIndex = IndexArgument(arguments, 1);
    // Both pointers are fetched after the last conversion. One taken earlier could point to a path
    // that the source argument's valueOf has deleted.
    CPath* path = Path_Data(index);
    if (path == nullptr)
    {
        Error_ShowAction("Appending to non-existing path.", false);
        return;
    }
    // The source may be the path itself, in which case Append is handed its own object.
    const CPath* source = Path_Data(sourceIndex);
    if (source == nullptr)
    {
        Error_ShowAction("Appending a non-existing path.", false);
        return;
    }
    path->Append(source);
}

void F_PathDelete(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    const int32_t index = IndexArgument(arguments, 0);
    if (!Path_Exists(index))
    {
        Error_ShowAction("Trying to delete non-existing path.", false);
        ZVSetReal(result, 0.0);
        return;
    }
    // The path has just been found, so the answer is 1 when the table removes it. A missing path
    // has already answered 0 above, with a report.
    ZVSetReal(result, Path_Delete(index) ? 1.0 : 0.0);
}

void F_PathAddPoint(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    if (CPath* path = Path_Data(IndexArgument(arguments, 0)))
        path->AddPoint(ZVGetFloat(arguments, 1), ZVGetFloat(arguments, 2), ZVGetFloat(arguments, 3));
}

void F_PathInsertPoint(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    const int32_t index = IndexArgument(arguments, 0);
    // Checked before the four conversions below, so a missing path runs none of them.
    if (!Path_Exists(index)) return;
    const int32_t point = IndexArgument(arguments, 1);
    // Separate declarations fix the order of conversion as x, y, speed. Written as arguments of
    // the call they could be evaluated in any order, which a script object's valueOf could notice.
    const float x = ZVGetFloat(arguments, 2), y = ZVGetFloat(arguments, 3), speed = ZVGetFloat(arguments, 4);
    // The point number is passed on as converted, -1 included, so the range check belongs to
    // CPath::InsertPoint.
    if (CPath* path = Path_Data(index)) path->InsertPoint(point, x, y, speed);
}

void F_PathChangePoint(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    const int32_t index = IndexArgument(arguments, 0);
    if (!Path_Exists(index)) return;
    const int32_t point = IndexArgument(arguments, 1);
    // Converted in argument order and before the second lookup, as in F_PathInsertPoint.
    const float x = ZVGetFloat(arguments, 2), y = ZVGetFloat(arguments, 3), speed = ZVGetFloat(arguments, 4);
    if (CPath* path = Path_Data(index)) path->ChangePoint(point, x, y, speed);
}

void F_PathDeletePoint(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    const int32_t index = IndexArgument(arguments, 0);
    if (!Path_Exists(index)) return;
    // The path is looked up again after this conversion, since it may have run script.
    const int32_t point = IndexArgument(arguments, 1);
    if (CPath* path = Path_Data(index)) path->DeletePoint(point);
}

void F_PathClearPoints(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    // Empties the path but leaves it in the table, so its index and name stay valid. F_PathDelete
    // is what removes the entry.
    if (CPath* path = Path_Data(IndexArgument(arguments, 0))) path->Clear();
}

// Like the other built-ins that reshape a path, this does nothing and reports nothing when the
// path is missing, whereas duplicate, append and delete show an error.
void F_PathReverse(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    if (CPath* path = Path_Data(IndexArgument(arguments, 0))) path->Reverse();
}

void F_PathMirror(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    if (CPath* path = Path_Data(IndexArgument(arguments, 0))) path->Mirror();
}

void F_PathFlip(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    if (CPath* path = Path_Data(IndexArgument(arguments, 0))) path->Flip();
}

void F_PathRotate(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    if (CPath* path = Path_Data(IndexArgument(arguments, 0))) path->Rotate(ZVGetFloat(arguments, 1));
}

void F_PathRescale(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    if (CPath* path = Path_Data(IndexArgument(arguments, 0)))
        path->Scale(ZVGetFloat(arguments, 1), ZVGetFloat(arguments, 2));
}

void F_PathShift(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    if (CPath* path = Path_Data(IndexArgument(arguments, 0)))
        path->Shift(ZVGetFloat(arguments, 1), ZVGetFloat(arguments, 2));
}
} // namespace

// Binds script names to the handlers above. The handlers ignore the argument count passed to them
// and index the array directly, so the number given here has to cover the highest index a handler
// reads: F_PathInsertPoint reads arguments[4] and is registered with 5. Change both together.
void Path_InitFunctions()
{
    Function_Add("path_exists", F_PathExists, 1, true);
    Function_Add("path_get_name", F_PathGetName, 1, true);
    // A second name for the same handler, so the two cannot drift apart.
    Function_Add("path_name", F_PathGetName, 1, true);
    Function_Add("path_get_length", F_PathGetLength, 1, true);
    Function_Add("path_get_time", F_PathGetTime, 2, true);
    Function_Add("path_get_kind", F_PathGetKind, 1, true);
    Function_Add("path_get_closed", F_PathGetClosed, 1, true);
    Function_Add("path_get_precision", F_PathGetPrecision, 1, true);
    Function_Add("path_get_number", F_PathGetNumber, 1, true);
    Function_Add("path_get_point_x", F_PathGetPointX, 2, true);
    Function_Add("path_get_point_y", F_PathGetPointY, 2, true);
    Function_Add("path_get_point_speed", F_PathGetPointSpeed, 2, true);
    Function_Add("path_get_x", F_PathGetX, 2, true);
    Function_Add("path_get_y", F_PathGetY, 2, true);
    Function_Add("path_get_speed", F_PathGetSpeed, 2, true);
    Function_Add("path_set_kind", F_PathSetKind, 2, true);
    Function_Add("path_set_closed", F_PathSetClosed, 2, true);
    Function_Add("path_set_precision", F_PathSetPrecision, 2, true);
    // Registered with no arguments, and F_PathAdd reads none.
    Function_Add("path_add", F_PathAdd, 0, true);
    Function_Add("path_duplicate", F_PathDuplicate, 1, true);
    Function_Add("path_assign", F_PathAssign, 2, true);
    Function_Add("path_append", F_PathAppend, 2, true);
    Function_Add("path_delete", F_PathDelete, 1, true);
    Function_Add("path_add_point", F_PathAddPoint, 4, true);
    Function_Add("path_insert_point", F_PathInsertPoint, 5, true);
    Function_Add("path_change_point", F_PathChangePoint, 5, true);
    Function_Add("path_delete_point", F_PathDeletePoint, 2, true);
    Function_Add("path_clear_points", F_PathClearPoints, 1, true);
    Function_Add("path_reverse", F_PathReverse, 1, true);
    Function_Add("path_mirror", F_PathMirror, 1, true);
    Function_Add("path_flip", F_PathFlip, 1, true);
    Function_Add("path_rotate", F_PathRotate, 2, true);
    Function_Add("path_rescale", F_PathRescale, 3, true);
    Function_Add("path_shift", F_PathShift, 3, true);
}

// The time-line built-ins: argument checks and conversions around the time-line table and CTimeLine.
#include "Files/Base/Code_Function.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/timeline/TimeLine_Class.h"
#include "Files/timeline/TimeLine_Main.h"
#include "Platform/Console.h"

#include <cmath>
#include <cstdint>

namespace
{
// A moment's step by its whole value, false for a value that names no step (NaN, a kind that is no number).
// One beyond the 32-bit range, an infinity as well, is held at the end it lies past, where the integer getter
// reads a real as the lowest integer and a 64-bit integer by its low word; the held getter takes NaN and the
// infinities for step 0, which would have timeline_moment_clear take away the moment at 0.
bool StepArgument(RValue* arguments, int32_t i, int32_t* step)
{
    double number = 0.0;
    switch (arguments[i].Kind())
    {
    case VALUE_REAL:
    case VALUE_BOOL:
        number = arguments[i].val;
        break;
    case VALUE_STRING:
    case VALUE_OBJECT:
        // Converted once: a script object's valueOf runs here and nowhere else.
        number = ZVGetReal(arguments, i);
        break;
    default:
        *step = int32_t(ZVGetWholeHeld(arguments, i, INT32_MIN, INT32_MAX));
        // A kind that is no number is reported there and names no step: where the report does not end the
        // game (a debugger's watch) the call must not go on with step 0.
        return ZVIsNumber(arguments[i]);
    }
    if (std::isnan(number)) return false;
    number = std::trunc(number);
    *step = number <= double(INT32_MIN) ? INT32_MIN : number >= double(INT32_MAX) ? INT32_MAX : int32_t(number);
    return true;
}

void F_TimeLineExists(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    ZVSetReal(result, TimeLine_Exists(ZVGetIndex(arguments, 0)) ? 1.0 : 0.0);
}

void F_TimeLineGetName(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    ZVSetString(result, TimeLine_GetName(ZVGetIndex(arguments, 0)));
}

void F_TimeLineAdd(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetReal(result, TimeLine_Add());
}

void F_TimeLineDelete(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    const int32_t index = ZVGetIndex(arguments, 0);
    if (!TimeLine_Exists(index))
    {
        Error_ShowAction("Trying to delete non-existing timeline.", false);
        ZVSetReal(result, 0.0);
        return;
    }
    TimeLine_Delete(index);
    ZVSetReal(result, 1.0);
}

// Every argument is converted before the time line is looked up: a script object's valueOf may delete it.
void F_TimeLineMomentClear(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    const int32_t index = ZVGetIndex(arguments, 0);
    int32_t time = 0;
    if (!StepArgument(arguments, 1, &time)) return;
    if (CTimeLine* timeLine = TimeLine_Data(index)) timeLine->ClearMoment(time);
}

void F_TimeLineClear(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    if (CTimeLine* timeLine = TimeLine_Data(ZVGetIndex(arguments, 0))) timeLine->Clear();
}

void F_TimeLineSize(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    const CTimeLine* timeLine = TimeLine_Data(ZVGetIndex(arguments, 0));
    ZVSetReal(result, timeLine != nullptr ? timeLine->GetCount() : -1.0);
}

void F_TimeLineMaxMoment(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    const CTimeLine* timeLine = TimeLine_Data(ZVGetIndex(arguments, 0));
    ZVSetReal(result, timeLine != nullptr ? timeLine->GetTime(timeLine->GetCount() - 1) : -1.0);
}

void F_TimeLineMomentAdd(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    RunnerConsole.Output("timeline_moment_add :: deprecated function\n");
}

void F_TimeLineMomentAddScript(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    const int32_t index = ZVGetIndex(arguments, 0);
    int32_t time = 0;
    const bool named = StepArgument(arguments, 1, &time);
    // A script that is no whole number of 32 bits is none: the moment runs nothing.
    const int32_t script = ZVGetIndex(arguments, 2);
    if (!named) return;
    if (CTimeLine* timeLine = TimeLine_Data(index)) timeLine->AddScriptMoment(time, script);
}
} // namespace

void TimeLine_InitFunctions()
{
    Function_Add("timeline_exists", F_TimeLineExists, 1, true);
    Function_Add("timeline_get_name", F_TimeLineGetName, 1, true);
    Function_Add("timeline_name", F_TimeLineGetName, 1, true);
    Function_Add("timeline_add", F_TimeLineAdd, 0, true);
    Function_Add("timeline_delete", F_TimeLineDelete, 1, true);
    Function_Add("timeline_moment_clear", F_TimeLineMomentClear, 2, true);
    Function_Add("timeline_clear", F_TimeLineClear, 1, true);
    Function_Add("timeline_size", F_TimeLineSize, 1, true);
    Function_Add("timeline_max_moment", F_TimeLineMaxMoment, 1, true);
    Function_Add("timeline_moment_add", F_TimeLineMomentAdd, 3, true);
    Function_Add("timeline_moment_add_script", F_TimeLineMomentAddScript, 3, true);
}

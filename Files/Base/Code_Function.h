// The table of built-in functions: registration by name, lookup, the call helper of compiled code, and the
// argument getters through which every built-in reads its arguments.
#pragma once

#include "Files/Base/RValue.h"

#include <cstdint>
#include <string>

class CInstance;

// Arguments are bitwise copies that count no references: a built-in reads them and never releases them.
using TRoutine = void (*)(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);

constexpr int32_t FUNCTION_NAME_SIZE = 64;
constexpr int32_t FUNCTION_TABLE_GROWTH = 500;
constexpr int32_t FUNCTION_ID_SCRIPT_BASE = 100000;
constexpr int32_t FUNCTION_ID_EXTENSION_BASE = 500000;
constexpr int32_t FUNCTION_ID_SCRIPT_EXECUTE = 499999;

struct BuiltinFunctionEntry
{
    char m_Name[FUNCTION_NAME_SIZE];
    TRoutine m_pFunction;
    int32_t m_ArgumentCount; // -1 for any number
    uint8_t m_Flag;
    int32_t m_Unused; // -1
};

extern BuiltinFunctionEntry* g_pFunctions;
extern int32_t g_FunctionCount;
extern int32_t g_FunctionCapacity;
// Counts every change of the table (an entry added, a routine replaced, the table freed): what is kept of the
// table elsewhere, keyed by routine, is stale once the count moves.
extern uint32_t g_FunctionTableChanges;
// The entry of the built-in being called; argument errors name it.
extern BuiltinFunctionEntry* g_pCurrentFunction;
// How many built-in calls are running, one inside another. A call made inside another makes the caller current
// again when it returns; an outermost call stays current after it.
extern int32_t g_BuiltinCallDepth;

// Around game code that a built-in may run (an event, a script): the code's own conversions are no built-in's,
// so no built-in call counts as running while it goes; the built-ins it calls count from 0 and, when it ends,
// the built-in that ran it is current again.
class GameCodeScope
{
public:
    GameCodeScope() : m_pCurrent(g_pCurrentFunction), m_Depth(g_BuiltinCallDepth) { g_BuiltinCallDepth = 0; }
    ~GameCodeScope()
    {
        g_pCurrentFunction = m_pCurrent;
        g_BuiltinCallDepth = m_Depth;
    }
    GameCodeScope(const GameCodeScope&) = delete;
    GameCodeScope& operator=(const GameCodeScope&) = delete;

private:
    BuiltinFunctionEntry* m_pCurrent;
    int32_t m_Depth;
};

// Calls of the table and the argument getters into the modules above the base tier, set once at start-up
// (Run_InstallBaseHooks); each unset one answers as a runner with no script, extension or compiled code would.
struct FunctionTableHooks
{
    int32_t (*Script_Find)(const char* name);            // unset: -1
    int32_t (*Extension_FindFunction)(const char* name); // unset: -1
    // The result comes preset to the real 0, which an unset hook leaves.
    bool (*Extension_CallById)(int32_t id, int32_t argumentCount, RValue* arguments, RValue* result);
    // Unset: bytecode.
    bool (*Code_IsCompiledGame)();
    // The number that the script runtime gives for a string or object; unset: NaN.
    int32_t (*F_JS_ToNumber)(RValue* result, const RValue* value);
};
extern FunctionTableHooks g_FunctionTableHooks;

// Returns the number of entries after adding. A name of 64 bytes or more is cut to 63.
int32_t Function_Add(const char* name, TRoutine function, int32_t argumentCount, bool flag);
void Function_GetEntry(int32_t index, const char** name, TRoutine* function, int32_t* argumentCount, int32_t* flag);
void Function_Replace(const char* name, TRoutine function);
// Scripts (100000 + index) and extension functions (500000 + index) shadow built-ins of the same name.
bool Code_Function_Find(const char* name, int32_t* id);
void Function_Free();

RValue* ZVCallBuiltin(CInstance* self, CInstance* other, RValue* result, int32_t argumentCount, int32_t index,
                      RValue** arguments);
// Runs a routine with its arguments. A getter's conversion of one of them that runs script code which throws
// stops the routine there, as a script exception stops the script that raised it: the routine does nothing
// more, and what it had set in the result stays for the caller to drop. Every place that calls a built-in
// for a caller (bytecode, compiled code, a function object of the script runtime) goes through here.
// declaredCount is the number of arguments the routine's table entry declares (-1: any number, or a routine
// of no entry): a built-in reads that many whatever the count, so a call that gives fewer has the rest read
// as undefined values; the count passed on stays the one given.
void Function_RunRoutine(TRoutine routine, RValue* result, CInstance* self, CInstance* other, int32_t argumentCount,
                         RValue* arguments, int32_t declaredCount = -1);
// Script code run from inside a routine (a nested interpreter run) converts no argument of that routine: the
// guard takes the routine's arguments out of reach of the getters while it lives.
class FunctionRoutineShield
{
public:
    FunctionRoutineShield();
    ~FunctionRoutineShield();
    FunctionRoutineShield(const FunctionRoutineShield&) = delete;
    FunctionRoutineShield& operator=(const FunctionRoutineShield&) = delete;

private:
    RValue* m_pArguments;
    int32_t m_Count;
};

double ZVGetReal(RValue* arguments, int32_t i);
float ZVGetFloat(RValue* arguments, int32_t i);
int32_t ZVGetInt32(RValue* arguments, int32_t i);
// Whether ZVGetInt32 reads the argument's own whole part: a non-finite number, or one beyond the 32-bit range
// (which it reads as INT32_MIN, or a 64-bit integer as its low 32 bits), does not fit. Kinds that are no
// number to the getter are left to it to report.
bool ZVFitsInt32(RValue* arguments, int32_t i);
// An argument that names something by a whole number (a buffer, a data structure, an asset or a resource made
// at run time): the number as ZVGetInt32 reads it, or -1, which names nothing, for a number that is no whole
// number of 32 bits (NaN, an infinity, one beyond the 32-bit range, a 64-bit integer past 32 bits), where
// ZVGetInt32 would read 0, the lowest integer or the low bits. A string or script object is converted once.
// A kind that is no number is reported as ZVGetInt32 reports it, and names nothing.
int32_t ZVGetIndex(RValue* arguments, int32_t i);
// An argument that names instances (self -1, other -2, all -3, an object or an instance id): the number as
// ZVGetIndex reads it, or noone (-4), which names no instance, where ZVGetIndex answers -1, which is self.
int32_t ZVGetTarget(RValue* arguments, int32_t i);
// An argument that counts or places by a whole number, by its whole value: truncated and held within
// [lowest, highest], so that one beyond the 32-bit range stays beyond every end on its own side, where
// ZVGetInt32 reads it as the lowest integer (or a 64-bit integer by its low word). NaN and the infinities are
// 0, as for ZVGetInt32. A string or script object is converted once; a kind that is no number is reported as
// ZVGetInt32 reports it.
int64_t ZVGetWholeHeld(RValue* arguments, int32_t i, int64_t lowest, int64_t highest);
// The same over the 32-bit range: a count, place, size or choice by its whole value, so that a 64-bit integer past
// 32 bits counts or chooses as the number it is, where its low word could name another.
inline int32_t ZVGetInt32Held(RValue* arguments, int32_t i)
{
    return int32_t(ZVGetWholeHeld(arguments, i, INT32_MIN, INT32_MAX));
}
uint32_t ZVGetUint32(RValue* arguments, int32_t i);
int64_t ZVGetInt64(RValue* arguments, int32_t i);
bool ZVGetBool(RValue* arguments, int32_t i);
intptr_t ZVGetPtrOrInt(RValue* arguments, int32_t i);
const char* ZVGetString(RValue* arguments, int32_t i);

// Whether an argument holds a number of any width (a real, a 32- or 64-bit integer or a bool).
inline bool ZVIsNumber(const RValue& value)
{
    switch (value.Kind())
    {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
        return true;
    default:
        return false;
    }
}

// A real in a value that holds nothing yet (a local, an argument being built).
inline RValue ZVReal(double value)
{
    RValue real;
    real.val = value;
    real.flags = 0;
    real.kind = VALUE_REAL;
    return real;
}

// Results of built-ins. A result may still hold what an earlier write to it left (a string, an array), so
// that is released first; the caller hands every result over defined.
inline void ZVSetReal(RValue* result, double value)
{
    RValueRelease(result);
    result->val = value;
    result->flags = 0;
    result->kind = VALUE_REAL;
}

// Booleans are answered as the reals 1 and 0.
inline void ZVSetBool(RValue* result, bool value)
{
    ZVSetReal(result, value ? 1.0 : 0.0);
}

// A missing text is answered as the empty text.
inline void ZVSetText(RValue* result, const char* text)
{
    ZVSetString(result, text != nullptr ? text : "");
}

inline void ZVSetText(RValue* result, const std::string& text)
{
    ZVSetString(result, text.c_str());
}

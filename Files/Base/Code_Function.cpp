// The built-in function table, the call helper of compiled code and the argument getters.
#include "Files/Base/Code_Function.h"

#include "Files/Base/Checked.h"
#include "Files/Base/Code_Targets.h"
#include "Files/Base/HeldArguments.h"
#include "Files/Base/ZVError.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Keeps a growing table of named native routines, finds them by name, calls them by index and
// converts their arguments. Code_Function_Find turns a name into an id, and an id within the table
// count is an index into g_pFunctions. ZVCallBuiltin copies the arguments, marks the entry as
// current and hands over to Function_RunRoutine, which fills in missing arguments and publishes
// the argument range for the getters. Getters that accept strings and objects convert them through
// ScriptNumber, which leaves the routine by an exception when the conversion threw. The current
// entry, the call depth and the argument range are globals, so nested calls must put them back.
// Scripts, extensions and script conversions are reached only through g_FunctionTableHooks, which
// has to be filled first.
BuiltinFunctionEntry* g_pFunctions = nullptr;
int32_t g_FunctionCount = 0;
int32_t g_FunctionCapacity = 0;
uint32_t g_FunctionTableChanges = 0;
BuiltinFunctionEntry* g_pCurrentFunction = nullptr;
int32_t g_BuiltinCallDepth = 0;
FunctionTableHooks g_FunctionTableHooks = {};

namespace
{
// Argument copies up to this count stay on the stack.
constexpr int32_t kInlineArguments = 16;

// The arguments of the routine that the innermost Function_RunRoutine runs, while no script code runs for it.
RValue* s_pRoutineArguments = nullptr;
// Counts the arguments really given, not the undefined ones added behind them, so an added slot
// never lies inside the range that ScriptNumber tests.
int32_t s_RoutineArgumentCount = 0;

// The script runtime's status of a conversion that raised an exception.
constexpr int32_t kConversionThrew = 2;

// Thrown by a getter out of the routine whose argument's conversion threw; Function_RunRoutine catches it.
struct RoutineStopped
{
};

// Gives the empty text when no entry is current, so an error raised outside a built-in can still
// be formatted.
const char* CurrentName()
{
    return g_pCurrentFunction != nullptr ? g_pCurrentFunction->m_Name : "";
}

// The number that the script runtime gives for a string or object argument (NaN for text that is none). A
// conversion that throws stops the routine being run when the value is one of its own arguments.
double ScriptNumber(RValue* arguments, int32_t i)
{
    const RValue* value = &arguments[i];
    RValue number;
    // Undefined is the answer when the hook is unset or writes nothing; it is not a real, so the
    // last line then gives NaN.
    RValue_SetUndefined(&number);
    int32_t status = 0;
    if (g_FunctionTableHooks.F_JS_ToNumber != nullptr)
    {
        // The conversion may run script code that calls getters itself, and the shield keeps those
        // from stopping this routine. The block must close before the test below, because that
        // test needs the argument range the shield puts back.
        const FunctionRoutineShield shield;
        status = g_FunctionTableHooks.F_JS_ToNumber(&number, value);
    }
    // Only a value inside the running routine's own array stops it. A value the routine built
    // itself, or an argument of an outer routine, falls through and reads as its number or NaN.
    // Since a getter can leave this way, a routine should not hold anything it must release by
    // hand while it reads arguments.
    if (status == kConversionThrew && s_pRoutineArguments != nullptr && value >= s_pRoutineArguments &&
        value < s_pRoutineArguments + s_RoutineArgumentCount)
        throw RoutineStopped{};
    return number.Kind() == VALUE_REAL ? number.val : NAN;
}

inline double FiniteOrZero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

// An extension function called from compiled code: its arguments are copied as a built-in's are.
void CallExtension(int32_t id, int32_t argumentCount, RValue** arguments, RValue* result)
{
    // The id is passed on with its base still in it: extension function 3 arrives at the hook as
    // 500003, not 3.
    std::vector<RValue> copies(static_cast<size_t>(argumentCount));
    for (int32_t i = 0; i < argumentCount; ++i)
        std::memcpy(&copies[size_t(i)], arguments[i], sizeof(RValue));
    result->kind = VALUE_REAL;
    result->val = 0.0;
    if (g_FunctionTableHooks.Extension_CallById != nullptr)
        g_FunctionTableHooks.Extension_CallById(id, argumentCount, copies.data(), result);
}

// The index i counts from 0 and the message from 1, so i = 0 is reported as argument 1. The
// getters still return a fallback value after this call.
void TypeError(int32_t i, const RValue* value, const char* expecting)
{
    ZVError("%s argument %d incorrect type (%d) expecting a %s", CurrentName(), i + 1, int32_t(value->Kind()),
            expecting);
}
} // namespace

int32_t Function_Add(const char* name, TRoutine function, int32_t argumentCount, bool flag)
{
    // The name may be an entry's own (an alias of a registered function): copy it before the table moves.
    char copy[FUNCTION_NAME_SIZE] = {};
    // At most 63 characters are taken, which leaves room for the terminator: a name of 70
    // characters gives length 63, and the later copy of length + 1 bytes fills the 64-byte field
    // exactly.
    const size_t length = name != nullptr ? strnlen(name, FUNCTION_NAME_SIZE - 1) : 0;
    if (length > 0) std::memcpy(copy, name, length);
    // The table grows in steps of 500: the first entry makes room for 500 and the 501st for 1000.
    // Growth may move the table, so the reference to the new entry is taken only afterwards.
    if (g_FunctionCount >= g_FunctionCapacity)
    {
        g_FunctionCapacity += FUNCTION_TABLE_GROWTH;
        MemoryManager::SetLength(&g_pFunctions, sizeof(BuiltinFunctionEntry) * size_t(g_FunctionCapacity),
                                 __FILE__, __LINE__);
    }
    BuiltinFunctionEntry& entry = g_pFunctions[g_FunctionCount];
    g_FunctionCount += 1;
    std::memcpy(entry.m_Name, copy, length + 1);
    entry.m_pFunction = function;
    entry.m_ArgumentCount = argumentCount;
    entry.m_Flag = flag ? 1 : 0;
    entry.m_Unused = -1;
    // Duplicate names are not refused. Function_Replace and Code_Function_Find both stop at the
    // first match, so the earlier entry of a name is the one they reach.
    ++g_FunctionTableChanges;
    return g_FunctionCount;
}

void Function_GetEntry(int32_t index, const char** name, TRoutine* function, int32_t* argumentCount, int32_t* flag)
{
    // An index outside the table leaves every output as the caller set it, so a caller that cannot
    // rule this out should preset them.
    if (index < 0 || index >= g_FunctionCount) return;
    const BuiltinFunctionEntry& entry = g_pFunctions[index];
    if (name != nullptr) *name = entry.m_Name;
    if (function != nullptr) *function = entry.m_pFunction;
    if (argumentCount != nullptr) *argumentCount = entry.m_ArgumentCount;
    if (flag != nullptr) *flag = entry.m_Flag;
}

void Function_Replace(const char* name, TRoutine function)
{
    if (name == nullptr) return;
    for (int32_t i = 0; i < g_FunctionCount; ++i)
    {
        if (std::strcmp(g_pFunctions[i].m_Name, name) == 0)
        {
            // Only the routine changes. The index, the declared argument count and the flag stay,
            // so ids already resolved remain valid and the new routine must suit the old
            // declaration.
            g_pFunctions[i].m_pFunction = function;
            ++g_FunctionTableChanges;
            return;
        }
    }
}

// The order of the searches decides which function wins: script, extension, script_execute, then
// the table. For example, script 7 gives 100007 and extension function 3 gives 500003, while a
// built-in gives its bare index. When nothing matches, or the name is null or empty, the id is -1
// and the result is false.
bool Code_Function_Find(const char* name, int32_t* id)
{
    *id = -1;
    if (name == nullptr || name[0] == '\0') return false;
    int32_t script = g_FunctionTableHooks.Script_Find != nullptr ? g_FunctionTableHooks.Script_Find(name) : -1;
    if (script >= 0)
    {
        *id = FUNCTION_ID_SCRIPT_BASE + script;
        return true;
    }
    int32_t extension = g_FunctionTableHooks.Extension_FindFunction != nullptr
                            ? g_FunctionTableHooks.Extension_FindFunction(name)
                            : -1;
    if (extension >= 0)
    {
        *id = FUNCTION_ID_EXTENSION_BASE + extension;
        return true;
    }
    const bool compiledGame =
        g_FunctionTableHooks.Code_IsCompiledGame != nullptr && g_FunctionTableHooks.Code_IsCompiledGame();
    // This comes before the table search, so outside a compiled game a table entry with this name
    // is never reached. A script or extension function of the same name still wins, having been
    // looked up earlier.
    if (!compiledGame && std::strcmp(name, "script_execute") == 0)
    {
        *id = FUNCTION_ID_SCRIPT_EXECUTE;
        return true;
    }
    for (int32_t i = 0; i < g_FunctionCount; ++i)
    {
        if (std::strcmp(g_pFunctions[i].m_Name, name) == 0)
        {
            *id = i;
            return true;
        }
    }
    return false;
}

void Function_Free()
{
    MemoryManager::Free(g_pFunctions);
    g_pFunctions = nullptr;
    g_FunctionCount = 0;
    g_FunctionCapacity = 0;
    // The counter moves on rather than going back to 0, so that a copy kept under an earlier count
    // cannot match a table built later.
    ++g_FunctionTableChanges;
    // The current entry pointed into the freed table, and CurrentName would otherwise read its
    // name from there.
    g_pCurrentFunction = nullptr;
}

RValue* ZVCallBuiltin(CInstance* self, CInstance* other, RValue* result, int32_t argumentCount, int32_t index,
                      RValue** arguments)
{
    // The result is released before any check, so the error path below returns it without the old
    // value.
    RValue_Free(result);
    // An extension function shadows a built-in of the same name, so a record may hold its global id.
    if (index >= FUNCTION_ID_EXTENSION_BASE)
    {
        // This test has to precede the range check, which would reject an id this large. The call
        // leaves g_pCurrentFunction and the depth alone.
        CallExtension(index, argumentCount < 0 ? 0 : argumentCount, arguments, result);
        return result;
    }
    // A record whose name resolved to no built-in keeps -1; calling through it must not index outside the table.
    if (index < 0 || index >= g_FunctionCount)
    {
        ZVError("Unable to call built-in function with index %d", index);
        return result;
    }
    // A built-in may call another (through the game's code it runs): the caller is current again after it.
    BuiltinFunctionEntry* const caller = g_pCurrentFunction;
    g_pCurrentFunction = &g_pFunctions[index];
    if (argumentCount < 0) argumentCount = 0;
    RValue inlineCopies[kInlineArguments];
    RValue* copies = inlineCopies;
    // Up to 16 arguments use the stack array; the 17th is what makes the call allocate. The
    // comparison of the two pointers at the end decides whether there is a block to free.
    if (argumentCount > kInlineArguments)
        copies = static_cast<RValue*>(
            MemoryManager::Alloc(sizeof(RValue) * size_t(argumentCount), "Files/Base/Code_Function", __LINE__, false));
    for (int32_t i = 0; i < argumentCount; ++i)
        std::memcpy(&copies[i], arguments[i], sizeof(RValue));
    // The copies are bare: while a script object is among them, its valueOf may free what another argument's
    // variable held, so each text and array holds a reference of its own to the end of the call.
    const HeldArguments held(argumentCount, copies);
    // A stopped routine is caught inside Function_RunRoutine, so the decrement and the release of
    // the copies below still run.
    ++g_BuiltinCallDepth;
    Function_RunRoutine(g_pFunctions[index].m_pFunction, result, self, other, argumentCount, copies,
                        g_pFunctions[index].m_ArgumentCount);
    // An inner call goes from depth 2 to 1 and restores its caller; an outermost call goes from 1
    // to 0 and stays current. Built-ins called under a GameCodeScope start from 0 too, and there
    // the scope restores the entry instead.
    if (--g_BuiltinCallDepth > 0) g_pCurrentFunction = caller;
    if (copies != inlineCopies) MemoryManager::Free(copies);
    return result;
}

namespace
{
// The arguments given, then undefined values up to the count declared.
void RunWithMissingArguments(TRoutine routine, RValue* result, CInstance* self, CInstance* other,
                             int32_t argumentCount, RValue* arguments, int32_t declaredCount)
{
    // The caller comes here only when the declared count is above the given one, so the given
    // arguments always fit in the array chosen below.
    const int32_t given = argumentCount > 0 ? argumentCount : 0;
    // The commonest calls (a few optional arguments left out) pad on the stack.
    RValue inlinePadded[kInlineArguments];
    std::vector<RValue> heapPadded;
    RValue* padded = inlinePadded;
    if (declaredCount > kInlineArguments)
    {
        heapPadded.resize(static_cast<size_t>(declaredCount));
        padded = heapPadded.data();
    }
    if (given > 0) std::memcpy(padded, arguments, sizeof(RValue) * size_t(given));
    for (int32_t i = given; i < declaredCount; ++i)
        RValue_SetUndefined(&padded[i]);
    // The declared count is left at its default of -1, so this second pass does not pad again.
    // With 1 argument given and 3 declared, the routine gets an array of three values, the last
    // two undefined, but a count of 1.
    Function_RunRoutine(routine, result, self, other, argumentCount, padded);
}
} // namespace

void Function_RunRoutine(TRoutine routine, RValue* result, CInstance* self, CInstance* other, int32_t argumentCount,
                         RValue* arguments, int32_t declaredCount)
{
    // A withheld call never enters the routine, and the result stays as the caller handed it over.
    if (Code_CallWithheld()) return;
    if (declaredCount > (argumentCount > 0 ? argumentCount : 0))
    {
        RunWithMissingArguments(routine, result, self, other, argumentCount, arguments, declaredCount);
        return;
    }
    // Routines nest, so the outer range is kept in locals and put back afterwards; without that,
    // the outer routine's later getters would no longer recognise its own arguments.
    RValue* const savedArguments = s_pRoutineArguments;
    const int32_t savedCount = s_RoutineArgumentCount;
    s_pRoutineArguments = arguments;
    s_RoutineArgumentCount = argumentCount > 0 ? argumentCount : 0;
    try
    {
        routine(result, self, other, argumentCount, arguments);
    }
    catch (const RoutineStopped&)
    {
    }
    s_pRoutineArguments = savedArguments;
    s_RoutineArgumentCount = savedCount;
}

FunctionRoutineShield::FunctionRoutineShield() : m_pArguments(s_pRoutineArguments), m_Count(s_RoutineArgumentCount)
{
    s_pRoutineArguments = nullptr;
    s_RoutineArgumentCount = 0;
}

FunctionRoutineShield::~FunctionRoutineShield()
{
    s_pRoutineArguments = m_pArguments;
    s_RoutineArgumentCount = m_Count;
}

double ZVGetReal(RValue* arguments, int32_t i)
{
    const RValue* value = &arguments[i];
    switch (value->Kind())
    {
    case VALUE_REAL:
    case VALUE_BOOL:
        return FiniteOrZero(value->val);
    case VALUE_STRING:
    case VALUE_OBJECT:
        // A stored NaN or infinity reads as 0 above, but the number from a conversion is returned
        // unfiltered, so text that is no number reaches the caller as NaN.
        return ScriptNumber(arguments, i);
    case VALUE_INT32:
        return double(value->v32);
    case VALUE_INT64:
        return double(value->v64);
    default:
        TypeError(i, value, "Number (ZVGR)");
        return 0.0;
    }
}

// Unlike ZVGetReal, this does not convert strings and objects: they are reported as a wrong type
// and read as 0.
float ZVGetFloat(RValue* arguments, int32_t i)
{
    const RValue* value = &arguments[i];
    switch (value->Kind())
    {
    case VALUE_REAL:
    case VALUE_BOOL:
        return float(FiniteOrZero(value->val));
    case VALUE_INT32:
        return float(value->v32);
    case VALUE_INT64:
        return float(value->v64);
    default:
        TypeError(i, value, "Number (ZVGF)");
        return 0.0f;
    }
}

int32_t ZVGetInt32(RValue* arguments, int32_t i)
{
    const RValue* value = &arguments[i];
    switch (value->Kind())
    {
    case VALUE_REAL:
    case VALUE_BOOL:
        return Real_ToInt32(value->val);
    case VALUE_STRING:
    case VALUE_OBJECT:
        return Real_ToInt32(ScriptNumber(arguments, i));
    case VALUE_INT32:
        return value->v32;
    case VALUE_INT64:
        // Keeps the low 32 bits, going through unsigned types: 4294967301, which is 2^32 + 5,
        // reads as 5.
        return int32_t(uint32_t(uint64_t(value->v64)));
    default:
        TypeError(i, value, "Number (ZVGI32)");
        return 0;
    }
}

bool ZVFitsInt32(RValue* arguments, int32_t i)
{
    const RValue* value = &arguments[i];
    double number = 0;
    switch (value->Kind())
    {
    case VALUE_REAL:
    case VALUE_BOOL:
        number = value->val;
        break;
    case VALUE_STRING:
    case VALUE_OBJECT:
        // This converts the argument, and a following ZVGetInt32 converts it again, so an object's
        // script code runs twice. ZVGetIndex and ZVGetTarget do test and read in one conversion.
        number = ScriptNumber(arguments, i);
        break;
    case VALUE_INT64:
        return value->v64 >= INT32_MIN && value->v64 <= INT32_MAX;
    default:
        return true;
    }
    // Truncating first lets 2147483647.9 fit as 2147483647, while 2147483648.0 does not. NaN fails
    // both comparisons and so needs no test of its own.
    const double whole = std::trunc(number);
    return whole >= -2147483648.0 && whole < 2147483648.0;
}

namespace
{
// A whole number of 32 bits as ZVGetInt32 reads it, or none for a number that is no such number (and for a
// kind that is no number, after its report).
int32_t WholeOrNone(RValue* arguments, int32_t i, int32_t none)
{
    const RValue* value = &arguments[i];
    double number = 0;
    switch (value->Kind())
    {
    case VALUE_REAL:
    case VALUE_BOOL:
        number = value->val;
        break;
    case VALUE_STRING:
    case VALUE_OBJECT:
        number = ScriptNumber(arguments, i);
        break;
    case VALUE_INT32:
        return value->v32;
    case VALUE_INT64:
        return value->v64 >= INT32_MIN && value->v64 <= INT32_MAX ? int32_t(value->v64) : none;
    default:
        TypeError(i, value, "Number (ZVGI32)");
        return none;
    }
    const double whole = std::trunc(number);
    // The range test guards the cast, which is undefined for a double outside the 32-bit range:
    // 2.9 gives 2, while 3000000000.0 and NaN give none.
    return whole >= -2147483648.0 && whole < 2147483648.0 ? int32_t(whole) : none;
}
} // namespace

int32_t ZVGetIndex(RValue* arguments, int32_t i)
{
    return WholeOrNone(arguments, i, -1);
}

int32_t ZVGetTarget(RValue* arguments, int32_t i)
{
    return WholeOrNone(arguments, i, TARGET_NOONE);
}

// The lower limit must not exceed the upper one, as std::clamp requires.
int64_t ZVGetWholeHeld(RValue* arguments, int32_t i, int64_t lowest, int64_t highest)
{
    double number = 0;
    switch (arguments[i].Kind())
    {
    case VALUE_INT64:
        return std::clamp(arguments[i].v64, lowest, highest);
    case VALUE_REAL:
    case VALUE_BOOL:
        number = arguments[i].val;
        break;
    case VALUE_STRING:
    case VALUE_OBJECT:
        number = ZVGetReal(arguments, i);
        break;
    default:
        // Takes 32-bit integers as well as the kinds that get reported; the 0 after a report is
        // then clamped, so a range of 1 to 10 gives 1.
        return std::clamp(int64_t(ZVGetInt32(arguments, i)), lowest, highest);
    }
    // This 0 is returned without clamping, even where the lower limit is above 0.
    if (!std::isfinite(number)) return 0;
    number = std::trunc(number);
    if (number <= double(lowest)) return lowest;
    // Both limits are compared as doubles before the cast. INT64_MAX rounds up to 2^63 as a
    // double, so every number that gets past this line is below 2^63 and can be cast.
    if (number >= double(highest)) return highest;
    return int64_t(number);
}

uint32_t ZVGetUint32(RValue* arguments, int32_t i)
{
    const RValue* value = &arguments[i];
    switch (value->Kind())
    {
    case VALUE_REAL:
    case VALUE_BOOL:
        // The way through 64 bits keeps the upper half of the unsigned range: 4294967295.0 stays
        // itself, where a signed 32-bit conversion could not hold it.
        return uint32_t(uint64_t(Real_ToInt64(value->val)));
    case VALUE_STRING:
    case VALUE_OBJECT:
        return uint32_t(uint64_t(Real_ToInt64(ScriptNumber(arguments, i))));
    case VALUE_INT32:
        return uint32_t(value->v32);
    case VALUE_INT64:
        return uint32_t(uint64_t(value->v64));
    default:
        TypeError(i, value, "Number (ZVGU32)");
        return 0;
    }
}

int64_t ZVGetInt64(RValue* arguments, int32_t i)
{
    const RValue* value = &arguments[i];
    switch (value->Kind())
    {
    case VALUE_REAL:
    case VALUE_BOOL:
        return Real_ToInt64(value->val);
    case VALUE_STRING:
    case VALUE_OBJECT:
        // The number passes through a double, so whole numbers in text are exact only up to 2^53;
        // 9007199254740993 cannot come through unchanged. A 64-bit integer argument is returned
        // exactly.
        return Real_ToInt64(ScriptNumber(arguments, i));
    case VALUE_INT32:
        return int64_t(value->v32);
    case VALUE_INT64:
        return value->v64;
    default:
        ZVError("%s argument %d incorrect type expecting a Number", CurrentName(), i + 1);
        return 0;
    }
}

bool ZVGetBool(RValue* arguments, int32_t i)
{
    const RValue* value = &arguments[i];
    switch (value->Kind())
    {
    case VALUE_REAL:
        // A real counts as true only above one half, so 0.5, NaN and -1 are false. Negative
        // integers are false below as well, while a bool value is true for anything but 0. Strings
        // and objects are reported, not converted.
        return value->val > 0.5;
    case VALUE_BOOL:
        return value->val != 0.0;
    case VALUE_INT32:
        return value->v32 > 0;
    case VALUE_INT64:
        return value->v64 > 0;
    default:
        TypeError(i, value, "Number (ZVGB)");
        return false;
    }
}

intptr_t ZVGetPtrOrInt(RValue* arguments, int32_t i)
{
    const RValue* value = &arguments[i];
    switch (value->Kind())
    {
    case VALUE_REAL:
        return intptr_t(Real_ToInt64(value->val));
    case VALUE_INT32:
        return intptr_t(value->v32);
    case VALUE_INT64:
        // A 64-bit integer is cut to its low 32 bits and sign-extended, so 4294967295 becomes -1,
        // whereas a real keeps its 64-bit conversion.
        return intptr_t(int32_t(uint32_t(uint64_t(value->v64))));
    case VALUE_PTR:
        return reinterpret_cast<intptr_t>(value->ptr);
    default:
        TypeError(i, value, "Number or Pointer");
        // The fallback is -1, not the 0 of the other number getters, and a valid argument of -1
        // gives the same answer.
        return -1;
    }
}

const char* ZVGetString(RValue* arguments, int32_t i)
{
    const RValue* value = &arguments[i];
    switch (value->Kind())
    {
    case VALUE_STRING:
        return RValueStringPtr(value);
    // An object gives null without a report, while the other wrong kinds are reported first. A
    // caller must therefore be ready for null even when no error was raised.
    case VALUE_OBJECT:
        return nullptr;
    default:
        TypeError(i, value, "String (ZVGS)");
        return nullptr;
    }
}

// What every compiled script and event of the game is written with: values, self/other/global variables
// through their slot records, built-ins through their slot records, scripts by index, with-statements and
// the state strings of the " [INI]"/" [EXE]" machines.
#pragma once

#include "Files/Base/Code_Function.h"
#include "Files/Base/Code_Targets.h"
#include "Files/Base/RValue.h"
#include "Files/Base/RValue_Convert.h"
#include "Files/Code/Code_Compiled.h"
#include "Files/Code/Code_Operators.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Instance/Instance_Script.h"
#include "GameIndices.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>

// The slot record of a variable or a built-in, by name. The link tables are generated from these uses, so a
// name written here gets its record without being listed anywhere else. The records live at global scope:
// use these outside unnamed namespaces.
#define VAR(name)                                                                                                      \
    (*[]() -> VariableSlotRecord* {                                                                                    \
        extern VariableSlotRecord vtl_Var_##name;                                                                      \
        return &vtl_Var_##name;                                                                                        \
    }())
#define BUILTIN(name)                                                                                                  \
    (*[]() -> BuiltinSlotRecord* {                                                                                     \
        extern BuiltinSlotRecord vtl_Builtin_##name;                                                                   \
        return &vtl_Builtin_##name;                                                                                    \
    }())

// The signatures of the code table. Each script or event runs in a trace scope named as its code entry, which
// error reports walk; its body sees `trace` (for trace.Line) and a script's also `arg(i)`, argument i or
// undefined past the last.
#define GAME_SCRIPT_DECLARATION(name)                                                                                  \
    RValue* vtl_Script_##name(CInstance* self, CInstance* other, RValue* result, int32_t argumentCount,                \
                              RValue** arguments)
#define GAME_EVENT_DECLARATION(name) void name(CInstance* self, CInstance* other)
#define GAME_SCRIPT(name)                                                                                              \
    static RValue* name##_Body(CInstance* self, CInstance* other, RValue* result, int32_t argumentCount,               \
                               RValue** arguments, const Game::ScriptArgs& arg, StackTraceScope& trace);         \
    RValue* vtl_Script_##name(CInstance* self, CInstance* other, RValue* result, int32_t argumentCount,                \
                              RValue** arguments)                                                                      \
    {                                                                                                                  \
        StackTraceScope trace("vtl_Script_" #name);                                                                    \
        return name##_Body(self, other, result, argumentCount, arguments, {argumentCount, arguments}, trace);           \
    }                                                                                                                  \
    static RValue* name##_Body(CInstance* self, CInstance* other, RValue* result, int32_t argumentCount,               \
                               RValue** arguments, [[maybe_unused]] const Game::ScriptArgs& arg,                  \
                               [[maybe_unused]] StackTraceScope& trace)
#define GAME_EVENT(name)                                                                                               \
    static void name##_Body(CInstance* self, CInstance* other, StackTraceScope& trace);                                \
    void name(CInstance* self, CInstance* other)                                                                       \
    {                                                                                                                  \
        StackTraceScope trace(#name);                                                                                  \
        name##_Body(self, other, trace);                                                                               \
    }                                                                                                                  \
    static void name##_Body(CInstance* self, CInstance* other, [[maybe_unused]] StackTraceScope& trace)

namespace Game
{

// A value that owns what it holds.
class Value
{
public:
    Value() { RValue_SetUndefined(&m_Value); }
    Value(double real)
    {
        RValue_SetUndefined(&m_Value);
        m_Value.kind = VALUE_REAL;
        m_Value.val = real;
    }
    Value(int real) : Value(static_cast<double>(real)) {}
    // A text written into the game's code (an array of characters: a literal) shares one record for the process,
    // made at its first use: the game passes the same names and keys at every step. Any other text is a string of
    // its own.
    template <typename T, std::enable_if_t<std::is_convertible_v<const T&, const char*>, int> = 0>
    Value(const T& text)
    {
        RValue_SetUndefined(&m_Value);
        if constexpr (std::is_array_v<T>)
            ZVSetSharedString(&m_Value, text);
        else
            ZVCreateString(&m_Value, text);
    }
    Value(const Value& other)
    {
        RValue_SetUndefined(&m_Value);
        RValueAssign(&m_Value, &other.m_Value);
    }
    Value& operator=(const Value& other)
    {
        if (this != &other) RValueAssign(&m_Value, &other.m_Value);
        return *this;
    }
    ~Value()
    {
        if (RValue_CanOwn(&m_Value)) RValueRelease(&m_Value);
    }

    RValue* Raw() { return &m_Value; }
    const RValue* Raw() const { return &m_Value; }
    // The number a value stands for; nothing (undefined, null) counts as 0. A read of a variable never set
    // has been reported as the runtime error it is (Get and its kin); when the run goes on, it counts as 0.
    double Real() const { return RealOf(m_Value); }
    static double RealOf(const RValue& value)
    {
        switch (value.Kind())
        {
        case VALUE_REAL:
            return value.val;
        case VALUE_UNDEFINED:
        case VALUE_UNSET:
        case VALUE_NULL:
            return 0.0;
        case VALUE_BOOL:
            return value.val;
        default:
            return RValue_ToReal(&value);
        }
    }
    // The text of a string value; null for any other kind.
    const char* Text() const { return m_Value.Kind() == VALUE_STRING ? RValueStringPtr(&m_Value) : nullptr; }
    // The scripting language's truth: a real above 0.5.
    bool Truth() const { return Real() > 0.5; }
    bool IsNumber() const
    {
        const uint32_t k = m_Value.Kind();
        return k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64 || k == VALUE_BOOL;
    }

private:
    RValue m_Value;
};

// A count moved by change through the language's operators: a number comes back as the real it makes; a text
// is reported by a count up ("unable to add a number to string") and comes back as it was.
Value CountedBy(Value count, double change);

// A read of a variable that nothing has set is the runtime error it is for the interpreter: "Variable
// %s.%s(%d, %d) not set before reading it." with the instance's object, or "global variable ...". The
// reports are out of line and kept off the plain-number path of the reads.
[[gnu::cold, gnu::noinline]] void ReportUnset(CInstance* instance, const VariableSlotRecord& variable, int32_t index);
[[gnu::cold, gnu::noinline]] void ReportUnsetOn(int32_t target, const VariableSlotRecord& variable, int32_t index);
[[gnu::cold, gnu::noinline]] void ReportUnsetGlobal(const VariableSlotRecord& variable, int32_t index);
inline bool IsUnset(const Value& v) { return __builtin_expect(v.Raw()->Kind() == VALUE_UNSET, 0); }
// The read of an instance's variable for everything but a plain number in its slot: other kinds, a
// variable the instance has no slot for, and the report of one never set.
void GetGeneral(CInstance* instance, const VariableSlotRecord& variable, RValue* result);

// Variables of an instance (self, other or any other instance) and of the global instance. A game variable
// is a number far more often than anything else; that read is one test and a copy.
inline Value Get(CInstance* instance, const VariableSlotRecord& variable)
{
    Value v;
    const uint32_t slot = uint32_t(variable.id - VARIABLE_USER_BASE);
    const ZVObjectBase* slots = Instance_Slots(instance);
    if (slots != nullptr && slot < uint32_t(slots->m_SlotCount))
    {
        const RValue& cell = slots->m_pSlots[slot];
        if (__builtin_expect(cell.kind == VALUE_REAL, 1))
        {
            // Member by member, so a caller that reads the number straight back gets it from a register.
            RValue* out = v.Raw();
            out->val = cell.val;
            out->flags = cell.flags;
            out->kind = VALUE_REAL;
            return v;
        }
    }
    GetGeneral(instance, variable, v.Raw());
    return v;
}
// Whether the instance's variable holds anything yet; reading one that does not is the error above.
inline bool Exists(CInstance* instance, const VariableSlotRecord& variable)
{
    Value v;
    Variable_GetValue(Instance_Slots(instance), variable.id, ARRAY_INDEX_NONE, v.Raw());
    return !IsUnset(v);
}
inline void Set(CInstance* instance, const VariableSlotRecord& variable, const Value& value)
{
    Variable_SetValue(Instance_Slots(instance), variable.id, ARRAY_INDEX_NONE, value.Raw());
}
// The number in a slot that holds a kind with nothing counted or owned, read where it stands; false for a
// counted kind, a slot never set and a variable without a slot, which take the general read and copy.
inline bool ReadPlainReal(const ZVObjectBase* object, int32_t id, double* real)
{
    const uint32_t slot = uint32_t(id - VARIABLE_USER_BASE);
    if (object == nullptr || slot >= uint32_t(object->m_SlotCount)) return false;
    const RValue& cell = object->m_pSlots[slot];
    const uint32_t kind = cell.Kind();
    if (__builtin_expect(kind == VALUE_REAL, 1))
    {
        *real = cell.val;
        return true;
    }
    if (RValue_IsCounted(kind) || kind == VALUE_UNSET) return false;
    *real = Value::RealOf(cell);
    return true;
}
double GetRealGeneral(CInstance* instance, const VariableSlotRecord& variable);
double GetGlobalRealGeneral(const VariableSlotRecord& variable);

// test(text) on the text of the instance's variable, null when it holds no string: a string in its slot is
// looked at where it stands, without the count taken and dropped by a copy; everything else takes the read of
// Get, which reports a variable never set.
template <typename Test> bool TestText(CInstance* instance, const VariableSlotRecord& variable, Test test)
{
    const uint32_t slot = uint32_t(variable.id - VARIABLE_USER_BASE);
    const ZVObjectBase* slots = Instance_Slots(instance);
    if (slots != nullptr && slot < uint32_t(slots->m_SlotCount))
    {
        const RValue& cell = slots->m_pSlots[slot];
        if (cell.Kind() == VALUE_STRING) return test(RValueStringPtr(&cell));
    }
    return test(Get(instance, variable).Text());
}

inline double GetReal(CInstance* instance, const VariableSlotRecord& variable)
{
    double real;
    if (ReadPlainReal(Instance_Slots(instance), variable.id, &real)) return real;
    return GetRealGeneral(instance, variable);
}
inline Value GetGlobal(const VariableSlotRecord& variable)
{
    Value v;
    Global_GetValue(variable.id, ARRAY_INDEX_NONE, v.Raw());
    if (IsUnset(v)) ReportUnsetGlobal(variable, ARRAY_INDEX_NONE);
    return v;
}
inline void SetGlobal(const VariableSlotRecord& variable, const Value& value)
{
    Global_SetValue(variable.id, ARRAY_INDEX_NONE, value.Raw());
}
inline double GetGlobalReal(const VariableSlotRecord& variable)
{
    double real;
    if (ReadPlainReal(GlobalInstance, variable.id, &real)) return real;
    return GetGlobalRealGeneral(variable);
}

// Elements of array variables: [index] of an instance's array (view_xview[0] ...) and [row, column] of a
// global two-dimensional array (ACHIEVEMENT_ARRAY[row, 1] ...); At gives the one index of [row, column].
inline int32_t At(int32_t row, int32_t column)
{
    // An index that does not fit is passed on as -1, which the array access reports.
    const int64_t index = int64_t(row) * ARRAY_ROW_STRIDE + column;
    return row < 0 || column < 0 || index > INT32_MAX ? -1 : static_cast<int32_t>(index);
}
inline Value GetAt(CInstance* instance, const VariableSlotRecord& variable, int32_t index)
{
    Value v;
    Variable_GetValue(Instance_Slots(instance), variable.id, index, v.Raw());
    if (IsUnset(v)) ReportUnset(instance, variable, index);
    return v;
}
inline void SetAt(CInstance* instance, const VariableSlotRecord& variable, int32_t index, const Value& value)
{
    Variable_SetValue(Instance_Slots(instance), variable.id, index, value.Raw());
}
inline Value GetGlobalAt(const VariableSlotRecord& variable, int32_t index)
{
    Value v;
    Global_GetValue(variable.id, index, v.Raw());
    if (IsUnset(v)) ReportUnsetGlobal(variable, index);
    return v;
}
inline void SetGlobalAt(const VariableSlotRecord& variable, int32_t index, const Value& value)
{
    Global_SetValue(variable.id, index, value.Raw());
}

// A real as an array index or count: truncated toward zero; NaN, infinities and values outside 32 bits
// become -1, which every array access reports instead of wrapping round.
inline int32_t ToIndex(double value)
{
    return value > -2147483649.0 && value < 2147483648.0 ? static_cast<int32_t>(value) : -1;
}

// The target of a with-statement held in a game value: its whole part, the negative targets keeping their
// meaning (self, other, all, noone); noone when the real is no integer (NaN, infinite, beyond the range), never
// an instance it does not name.
inline int32_t WithTarget(double value)
{
    return value > -2147483649.0 && value < 2147483648.0 ? static_cast<int32_t>(value) : TARGET_NOONE;
}

// Argument i of a script; undefined when the call passed fewer.
inline Value Argument(int32_t argumentCount, RValue** arguments, int32_t i)
{
    Value v;
    if (i < argumentCount && arguments != nullptr && arguments[i] != nullptr) RValueAssign(v.Raw(), arguments[i]);
    return v;
}

// The arguments of a running script, as GAME_SCRIPT gives them to its body.
struct ScriptArgs
{
    int32_t count;
    RValue** values;
    Value operator()(int32_t i) const { return Argument(count, values, i); }
};

inline Value GetGlobalAt(const VariableSlotRecord& variable, int32_t row, int32_t column)
{
    Value v;
    const int32_t index = At(row, column);
    Global_GetValue(variable.id, index, v.Raw());
    if (IsUnset(v)) ReportUnsetGlobal(variable, index);
    return v;
}
inline void SetGlobalAt(const VariableSlotRecord& variable, int32_t row, int32_t column, const Value& value)
{
    Global_SetValue(variable.id, At(row, column), value.Raw());
}

// A variable of the instance a target names (target.x): an instance id, or the first instance of an
// object; reading a target without instances gives undefined. Writing reaches every instance of an object
// and is a runtime error without one, as in the scripting language.
inline Value GetOn(const Value& target, const VariableSlotRecord& variable)
{
    Value v;
    const int32_t on = ToIndex(target.Real());
    Variable_GetValueOnTarget(on, variable.id, ARRAY_INDEX_NONE, v.Raw());
    if (IsUnset(v)) ReportUnsetOn(on, variable, ARRAY_INDEX_NONE);
    return v;
}
inline void SetOn(const Value& target, const VariableSlotRecord& variable, const Value& value)
{
    Variable_SetValueOnTarget(ToIndex(target.Real()), variable.id, ARRAY_INDEX_NONE, value.Raw());
}

// Notes once that a built-in the game calls is not in this runner.
void ReportMissingBuiltin(const BuiltinSlotRecord& builtin);

// The most arguments a call passes, as the scripting language allows; a longer list does not compile.
constexpr std::size_t kMaxArguments = 16;
// The argument list of a call without arguments: Call(builtin, self, other) or Call(builtin, self, other, {}).
struct NoArguments
{
};

// A built-in called through its record; its name was resolved once when the game was loaded. A built-in
// that the runner does not have answers undefined, as an empty function would.
inline Value CallBuiltin(const BuiltinSlotRecord& builtin, CInstance* self, CInstance* other, int32_t count,
                         RValue** pointers)
{
    Value result;
    if (builtin.index < 0)
    {
        ReportMissingBuiltin(builtin);
        return result;
    }
    ZVCallBuiltin(self, other, result.Raw(), count, builtin.index, pointers);
    return result;
}
inline Value Call(const BuiltinSlotRecord& builtin, CInstance* self, CInstance* other, NoArguments = {})
{
    return CallBuiltin(builtin, self, other, 0, nullptr);
}
template <std::size_t N>
    requires(N <= kMaxArguments)
inline Value Call(const BuiltinSlotRecord& builtin, CInstance* self, CInstance* other, const Value (&arguments)[N])
{
    RValue* pointers[N];
    for (std::size_t i = 0; i < N; ++i)
        pointers[i] = const_cast<RValue*>(arguments[i].Raw());
    return CallBuiltin(builtin, self, other, int32_t(N), pointers);
}

// A script of the game by its index (the Script namespace of GameIndices.h).
inline Value CallScript(int32_t script, CInstance* self, CInstance* other, NoArguments = {})
{
    Value result;
    ZVCallScript(self, other, result.Raw(), 0, script, nullptr);
    return result;
}
template <std::size_t N>
    requires(N <= kMaxArguments)
inline Value CallScript(int32_t script, CInstance* self, CInstance* other, const Value (&arguments)[N])
{
    RValue* pointers[N];
    for (std::size_t i = 0; i < N; ++i)
        pointers[i] = const_cast<RValue*>(arguments[i].Raw());
    Value result;
    ZVCallScript(self, other, result.Raw(), int32_t(N), script, pointers);
    return result;
}

// with (target) { body }: the body runs with self set to each instance in turn and other to the caller;
// self and other are restored afterwards, whichever way the body ends.
template <typename Body> void With(int32_t target, CInstance*& self, CInstance*& other, Body body)
{
    struct Restore
    {
        WithIterator it;
        CInstance** self;
        CInstance** other;
        ~Restore() { WithIteratorEnd(&it, self, other); }
    } scope{{}, &self, &other};
    if (WithIteratorBegin(&scope.it, &self, &other, target) <= 0) return;
    do
        body();
    while (WithIteratorNext(&scope.it, &self));
}

// The scripting language's comparisons of reals: equal within the comparison epsilon (math_set_epsilon), as
// values are equal, and an ordering that holds only outside it.
inline bool Equal(double a, double b)
{
    return RValue_RealsEqual(a, b);
}
inline bool Less(double a, double b) { return !Equal(a, b) && a < b; }
inline bool Greater(double a, double b) { return !Equal(a, b) && a > b; }
// The language's >=: false when either is no number, where "not less" would be true.
inline bool GreaterOrEqual(double a, double b) { return Greater(a, b) || Equal(a, b); }

// A state machine's text (fsm_state, FSM_GAME ...) compared with one of its states.
inline bool StateIs(const Value& state, const char* name)
{
    const char* text = state.Text();
    return text != nullptr && std::strcmp(text, name) == 0;
}

// The same for a variable of an instance, looked at where it stands.
inline bool StateIs(CInstance* instance, const VariableSlotRecord& variable, const char* name)
{
    return TestText(instance, variable,
                    [name](const char* text) { return text != nullptr && std::strcmp(text, name) == 0; });
}

// A script's result: the value moves into the caller's result record.
inline RValue* Return(RValue* result, const Value& value)
{
    RValueAssign(result, value.Raw());
    return result;
}

} // namespace Game

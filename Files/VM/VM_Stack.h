// The interpreter's value stack as its handlers see it: every item is a full value with a tag that says which
// type code pushed it, so that no handler reads an item as what it is not, whatever the bytecode asks.
#pragma once

#include "Files/Base/RValue.h"
#include "Files/Base/RValue_Convert.h"
#include "Files/VM/VM_Exec.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace VMStack
{
// Items of room kept free below the top before the stack grows.
constexpr int64_t kMargin = 64;
constexpr int64_t kGrowth = 1024;
// A run whose stack passes this many items has run away.
constexpr int64_t kLimit = int64_t(1) << 22;

bool Grow(VMMachine& m, int64_t items);

// Room for n more items; false (the machine stopped) when the stack cannot grow that far.
inline bool Ensure(VMMachine& m, int64_t n)
{
    if (m.sp - n >= kMargin) return true;
    return Grow(m, n);
}

inline int64_t Depth(const VMMachine& m)
{
    return m.capacity - m.sp;
}

inline void PushRaw(VMMachine& m, uint8_t type, const RValue& value)
{
    if (m.sp - 1 < kMargin && !Grow(m, 1) && m.sp < 1) return;
    --m.sp;
    m.pValues[m.sp] = value;
    m.pTypes[m.sp] = type;
}

inline void PushReal(VMMachine& m, double d)
{
    RValue v;
    v.val = d;
    v.flags = 0;
    v.kind = VALUE_REAL;
    PushRaw(m, VM_DOUBLE, v);
}

inline void PushInt(VMMachine& m, uint8_t type, int32_t i)
{
    RValue v;
    v.v64 = 0;
    v.v32 = i;
    v.flags = 0;
    v.kind = type == VM_BOOL ? VALUE_BOOL : VALUE_INT32;
    PushRaw(m, type, v);
}

inline void PushLong(VMMachine& m, int64_t l)
{
    RValue v;
    v.v64 = l;
    v.flags = 0;
    v.kind = VALUE_INT64;
    PushRaw(m, VM_LONG, v);
}

// Takes ownership of one reference of the record.
inline void PushString(VMMachine& m, RefString* record)
{
    RValue v;
    v.v64 = 0;
    v.pRefString = record;
    v.flags = 0;
    v.kind = VALUE_STRING;
    PushRaw(m, VM_STRING, v);
}

// The value's references move onto the stack; an array the value owned is owned by its item.
inline void PushValue(VMMachine& m, const RValue& value)
{
    PushRaw(m, VM_VARIABLE, value);
    if (value.Kind() == VALUE_ARRAY) RValue_MoveOwners(&value, &m.pValues[m.sp], 1);
}

// Whether an item pushed as 'have' may be read as 'want': the two 32-bit integer kinds share one layout.
inline bool Compatible(uint8_t have, int32_t want)
{
    if (have == want) return true;
    return (have == VM_INT && want == VM_BOOL) || (have == VM_BOOL && want == VM_INT);
}

// Reports an item that is missing or not of the type asked for; always false.
bool Fault(VMMachine& m, int64_t at, int32_t type);

// The item at the depth when it can be read as that type; otherwise the machine stops with an execution error.
inline bool Peek(VMMachine& m, int32_t type, int64_t depth, RValue** item)
{
    const int64_t at = m.sp + depth;
    if (at >= m.runBase || !Compatible(m.pTypes[at], type)) [[unlikely]]
        return Fault(m, at, type);
    *item = &m.pValues[at];
    return true;
}

// Pops the top item as that type; what it held belongs to the caller. False (machine stopped) when the
// stack is empty there or the item is not of that type.
inline bool Pop(VMMachine& m, int32_t type, RValue* out)
{
    RValue* item = nullptr;
    if (!Peek(m, type, 0, &item)) return false;
    *out = *item;
    if (out->Kind() == VALUE_ARRAY) RValue_MoveOwners(item, out, 1);
    ++m.sp;
    return true;
}

// Pops a 32-bit integer (an array index, a scope code, a truth value).
inline bool PopInt(VMMachine& m, int32_t* out)
{
    RValue* item = nullptr;
    if (!Peek(m, VM_INT, 0, &item)) return false;
    *out = item->v32;
    ++m.sp;
    return true;
}

// Releases what an item holds.
inline void ReleaseItem(uint8_t type, RValue* value)
{
    if (type == VM_VARIABLE)
    {
        if (RValue_IsCounted(value->kind)) RValueRelease(value);
    }
    else if ((type == VM_STRING || type == VM_DEBUG_STRING) && value->pRefString != nullptr)
        RefStringRelease(value->pRefString);
    value->pRefString = nullptr;
}

// Operand bytes by type code, for the fetch of every instruction.
constexpr int8_t kOperandSize[16] = {8, 4, 4, 8, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};

// Drops n items from the top, releasing them.
void Drop(VMMachine& m, int64_t n);

// The value of an item as a full value (the stack-to-value view of the operators): numbers widen to reals,
// a boolean becomes kind bool; strings and full values move their references.
void ToValue(uint8_t type, const RValue& item, RValue* out);

// A new string record from engine-memory text of the given byte length.
RefString* NewString(const char* text, int32_t length);
} // namespace VMStack

// Handlers of the operator instructions (arithmetic, bitwise, comparison, conversion, discard).
void VM_DoAdd(uint32_t w, VMMachine& m);
void VM_DoSub(uint32_t w, VMMachine& m);
void VM_DoMul(uint32_t w, VMMachine& m);
void VM_DoDiv(uint32_t w, VMMachine& m);
void VM_DoRem(uint32_t w, VMMachine& m);
void VM_DoMod(uint32_t w, VMMachine& m);
void VM_DoAnd(uint32_t w, VMMachine& m);
void VM_DoOr(uint32_t w, VMMachine& m);
void VM_DoXor(uint32_t w, VMMachine& m);
void VM_DoShl(uint32_t w, VMMachine& m);
void VM_DoShr(uint32_t w, VMMachine& m);
void VM_DoNeg(uint32_t w, VMMachine& m);
void VM_DoNot(uint32_t w, VMMachine& m);
void VM_DoSet(uint32_t w, VMMachine& m);
// The typed comparison of kinds 1 to 6 (less, less or equal, equal, not equal, greater or equal, greater) on
// the difference of two numbers, within the comparison epsilon.
inline int32_t VM_CompareDifference(int32_t kind, double x)
{
    const double e = g_MathEpsilon;
    if (std::isnan(x)) return 0;
    switch (kind)
    {
    case 1: return x < -e;
    case 2: return x <= e;
    case 3: return -e <= x && x <= e;
    case 4: return x < -e || x > e;
    case 5: return x >= -e;
    case 6: return x > e;
    default: return 0;
    }
}
// The difference of two reals for the typed comparisons: equal reals (the same infinity included) differ by 0.
inline double VM_RealDifference(double a, double b)
{
    return a == b ? 0.0 : a - b;
}
void VM_DoConv(uint32_t w, VMMachine& m);
void VM_DoPopNull(uint32_t w, VMMachine& m);
// The break instruction (opcode 0xFF): debugger break and the array index check.
void VM_DoBreak(uint32_t w, VMMachine& m);
// Runs one instruction word whose operand starts at the given address.
void VM_Dispatch(uint32_t w, const uint8_t* operand, VMMachine& m);

// The conversions every built-in variable getter and setter shares, the registrars of the per-instance and
// global lists, and the working directory that working_directory reads.
#pragma once

#include "Files/Base/RValue.h"
#include "Files/Base/RValue_Convert.h"
#include "Files/Variable/BuiltinVariable.h"

#include <cmath>
#include <cstdint>

// Nearest integer, ties to even; NaN and values outside the int32 range give INT32_MIN.
inline int32_t BuiltinVariable_Round(double value)
{
    double whole = std::nearbyint(value);
    if (!(whole >= -2147483648.0 && whole <= 2147483647.0)) return INT32_MIN;
    return static_cast<int32_t>(whole);
}

inline int32_t BuiltinVariable_RoundSingle(double value)
{
    return BuiltinVariable_Round(static_cast<double>(static_cast<float>(value)));
}

// Numbers are taken as they are; a string or pointer is converted, and any other kind is read as the real
// its payload holds (undefined has a zero payload).
inline double BuiltinVariable_Real(const RValue* value)
{
    switch (value->Kind())
    {
    case VALUE_REAL:
    case VALUE_BOOL:
        return value->val;
    case VALUE_INT32:
        return value->v32;
    case VALUE_INT64:
        return static_cast<double>(value->v64);
    case VALUE_STRING:
    case VALUE_PTR:
        return RValue_ToReal(value);
    default:
        return value->val;
    }
}

// Getters of numbers overwrite the result without releasing it: callers pass a result that owns nothing.
inline void BuiltinVariable_SetReal(RValue* result, double value)
{
    result->val = value;
    result->flags = 0;
    result->kind = VALUE_REAL;
}

// The flags of the contract.
inline uint8_t BuiltinVariable_FlagRounded(double value)
{
    return BuiltinVariable_Round(value) >= 1 ? 1 : 0;
}
inline uint8_t BuiltinVariable_FlagNonZero(double value)
{
    return BuiltinVariable_RoundSingle(value) != 0 ? 1 : 0;
}

// Arrays of n elements: an index outside 0 to n - 1, the no-index marker included, addresses element 0.
inline int32_t BuiltinVariable_Clamp(int32_t index, int32_t n)
{
    return static_cast<uint32_t>(index) < static_cast<uint32_t>(n) ? index : 0;
}

// A string value holding a copy of the text; no text gives a string of length 0.
void BuiltinVariable_SetString(RValue* result, const char* text);
// Replaces a held text record by a string value's record (one reference moves); other kinds change nothing.
void BuiltinVariable_SetTextRecord(RefString** held, const RValue* value);

// Blocks of the registration lists that live in their own files, each registered at its place in the order.
void BuiltinVariables_AddPhysics();
void BuiltinVariables_AddRoom();
void BuiltinVariables_AddInput();
// The operating-system variables of the service built-ins: the last step of BuiltinVariables_AddGlobal.
void BuiltinVariables_AddOS();


// The ordering of values that every container search and sort uses, and the containers' tolerance.
#pragma once

#include "Files/Code/RValue.h"

#include <cstdint>

// The tolerance of container comparisons; ds_set_precision changes it.
extern double DsPrecision;
void DS_SetPrecision(double precision);

// -1, 0 or +1: left before, equal to or after right. Reals agree to single precision within the tolerance,
// so a tolerance of 0 makes no two reals equal. Marks in the kind word never change the answer.
int32_t RValueCompare(const RValue* left, const RValue* right, double tolerance);

// A copy for a caller outside the container: the nesting marks stay behind.
inline void DS_CopyUnmarked(RValue* destination, const RValue* source)
{
    RValueAssign(destination, source);
    destination->kind &= KIND_MASK;
}

// Nested children of a marked real (a map mark wins over a list mark); false when the value carries none.
bool DS_DestroyMarkedChild(const RValue* value);

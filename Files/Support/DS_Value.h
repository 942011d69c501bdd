// The ordering of values that every container search and sort uses, and the containers' tolerance.
#pragma once

#include "Files/Base/RValue.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// The tolerance of container comparisons; ds_set_precision changes it, and each game starts with the default.
constexpr double DS_PRECISION_DEFAULT = 1e-08;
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

// The structure a marked real names (a map mark wins over a list mark); false when the value carries none.
bool DS_MarkedChild(const RValue* value, bool* map, int32_t* id);
// Nested children of a marked real (a map mark wins over a list mark); false when the value carries none.
bool DS_DestroyMarkedChild(const RValue* value);

// Whether every value of a run is an unmarked real (kind word 0): such a run holds nothing to release or
// destroy. One pass of ORs, with no branch per value.
inline bool DS_AllUnmarkedReals(const RValue* values, size_t count)
{
    uint32_t a = 0, b = 0, c = 0, d = 0;
    size_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        a |= values[i].kind;
        b |= values[i + 1].kind;
        c |= values[i + 2].kind;
        d |= values[i + 3].kind;
    }
    for (; i < count; ++i)
        a |= values[i].kind;
    return (a | b | c | d) == 0;
}

// Stores one value that holds no record into every slot of a run, releasing what the slots held. One pass,
// four slots a step: their kind words are tested together (an unmarked real's is 0), then each slot takes one
// 16-byte store.
inline void DS_StorePlainRun(RValue* values, size_t count, const RValue& value)
{
    typedef long long Slot __attribute__((vector_size(16), aligned(8), may_alias));
    Slot pair;
    std::memcpy(&pair, &value, sizeof pair);
    size_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        RValue* group = values + i;
        if (__builtin_expect((group[0].kind | group[1].kind | group[2].kind | group[3].kind) != 0, 0))
            for (int k = 0; k < 4; ++k)
                RValueRelease(&group[k]);
        for (int k = 0; k < 4; ++k)
            *reinterpret_cast<Slot*>(&group[k]) = pair;
    }
    for (; i < count; ++i)
    {
        RValueRelease(&values[i]);
        *reinterpret_cast<Slot*>(&values[i]) = pair;
    }
}

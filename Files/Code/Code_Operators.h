// The arithmetic operators that compiled code calls on values whose kinds are open when it is compiled.
// Each takes a fresh result value, writes it without releasing it and returns it; the caller releases it.
#pragma once

#include "Files/Base/RValue.h"

#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

RValue* RValueAdd_Slow(RValue* result, const RValue* left, const RValue* right);
RValue* RValueSub_Slow(RValue* result, const RValue* left, const RValue* right);
RValue* RValueMul_Slow(RValue* result, const RValue* left, const RValue* right);
RValue* RValueDiv_Slow(RValue* result, const RValue* left, const RValue* right);

// Two plain reals, the common case, are computed inline; the result keeps the left operand's flags. The
// left operand's kind word is then the real kind, so the result is the left value with a new payload.
inline bool RValue_BothReal(const RValue* left, const RValue* right)
{
    // Two tests of one kind word each: each fuses with the caller's branch, where an OR of both words would not.
    return left->kind == VALUE_REAL && right->kind == VALUE_REAL;
}

// The result is the left value whose payload is combined with the right payload: with SSE2 the whole value
// moves as one 16-byte register whose low lane takes the operation, so the flags and kind words ride along
// without being taken apart.
namespace RealArithmetic
{
struct Add
{
    static double Apply(double a, double b) { return a + b; }
#if defined(__SSE2__)
    static __m128d Apply(__m128d a, __m128d b) { return _mm_add_sd(a, b); }
#endif
};
struct Subtract
{
    static double Apply(double a, double b) { return a - b; }
#if defined(__SSE2__)
    static __m128d Apply(__m128d a, __m128d b) { return _mm_sub_sd(a, b); }
#endif
};
struct Multiply
{
    static double Apply(double a, double b) { return a * b; }
#if defined(__SSE2__)
    static __m128d Apply(__m128d a, __m128d b) { return _mm_mul_sd(a, b); }
#endif
};
struct Divide
{
    static double Apply(double a, double b) { return a / b; }
#if defined(__SSE2__)
    static __m128d Apply(__m128d a, __m128d b) { return _mm_div_sd(a, b); }
#endif
};
} // namespace RealArithmetic

template <typename Op> inline void RValue_CombineReal(RValue* result, const RValue* left, const RValue* right)
{
#if defined(__SSE2__)
    const __m128d value = _mm_loadu_pd(reinterpret_cast<const double*>(left));
    _mm_storeu_pd(reinterpret_cast<double*>(result), Op::Apply(value, _mm_load_sd(&right->val)));
#else
    RValue combined = *left;
    combined.val = Op::Apply(combined.val, right->val);
    *result = combined;
#endif
}

inline RValue* RValueAdd(RValue* result, const RValue* left, const RValue* right)
{
    if (__builtin_expect(!RValue_BothReal(left, right), 0)) return RValueAdd_Slow(result, left, right);
    RValue_CombineReal<RealArithmetic::Add>(result, left, right);
    return result;
}

inline RValue* RValueSub(RValue* result, const RValue* left, const RValue* right)
{
    if (__builtin_expect(!RValue_BothReal(left, right), 0)) return RValueSub_Slow(result, left, right);
    RValue_CombineReal<RealArithmetic::Subtract>(result, left, right);
    return result;
}

inline RValue* RValueMul(RValue* result, const RValue* left, const RValue* right)
{
    if (__builtin_expect(!RValue_BothReal(left, right), 0)) return RValueMul_Slow(result, left, right);
    RValue_CombineReal<RealArithmetic::Multiply>(result, left, right);
    return result;
}

inline RValue* RValueDiv(RValue* result, const RValue* left, const RValue* right)
{
    if (__builtin_expect(!RValue_BothReal(left, right), 0)) return RValueDiv_Slow(result, left, right);
    RValue_CombineReal<RealArithmetic::Divide>(result, left, right);
    return result;
}

RValue* RValueAddReal(RValue* result, const RValue* left, double right);
RValue* RValueSubReal(RValue* result, const RValue* left, double right);
RValue* RValueMulReal(RValue* result, const RValue* left, double right);
RValue* RValueDivReal(RValue* result, const RValue* left, double right);

RValue* RValueAddInt(RValue* result, const RValue* left, int32_t right);
RValue* RValueSubInt(RValue* result, const RValue* left, int32_t right);
RValue* RValueMulInt(RValue* result, const RValue* left, int32_t right);

RValue* RValueAddFloat(RValue* result, const RValue* left, float right);
RValue* RValueSubFloat(RValue* result, const RValue* left, float right);

RValue* RealAddRValue(RValue* result, double left, const RValue* right);
RValue* RealSubRValue(RValue* result, double left, const RValue* right);
RValue* RealMulRValue(RValue* result, double left, const RValue* right);
RValue* RealDivRValue(RValue* result, double left, const RValue* right);

RValue* IntAddRValue(RValue* result, int32_t left, const RValue* right);
RValue* IntSubRValue(RValue* result, int32_t left, const RValue* right);
RValue* IntMulRValue(RValue* result, int32_t left, const RValue* right);

// Reports "invalid type for %s lhs=%s, rhs=%s" with the text forms of both operands.
void RValueOperatorTypeError(const char* operatorText, const RValue* left, const RValue* right);

// The compound assignments applied to a variable's value: on success the value becomes the result; in
// every case that does not compute it is left as it was.
void RValue_AddAssign(RValue* value, const RValue* right);
void RValue_SubAssign(RValue* value, const RValue* right);
void RValue_MulAssign(RValue* value, const RValue* right);
void RValue_DivAssign(RValue* value, const RValue* right);

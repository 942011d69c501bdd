// Addition, subtraction, multiplication and division of values for compiled code: reals and strings only.
#include "Files/Code/Code_Operators.h"

#include "Files/Base/RValue_Convert.h"
#include "Files/Base/ZVError.h"
#include "Platform/MemoryManager.h"

namespace
{
// Addition and subtraction look at the whole kind word, so a real carrying a data-structure marker is
// not a real to them; multiplication and division look at the kind alone.
inline bool IsRealWord(const RValue* v)
{
    return v->kind == VALUE_REAL;
}
inline bool IsStringWord(const RValue* v)
{
    return v->kind == VALUE_STRING;
}
inline bool IsRealKind(const RValue* v)
{
    return v->Kind() == VALUE_REAL;
}

// The number of a right operand: reals and bools by their payload, integers by their value. Other kinds
// have no number, and the operator then leaves its left operand as it is.
inline bool RightNumber(const RValue* v, double* out)
{
    switch (v->Kind())
    {
    case VALUE_REAL:
    case VALUE_BOOL:
        *out = v->val;
        return true;
    case VALUE_INT32:
        *out = v->v32;
        return true;
    // The conversion rounds once the magnitude passes 2^53: 9007199254740993 becomes
    // 9007199254740992.
    case VALUE_INT64:
        *out = static_cast<double>(v->v64);
        return true;
    default:
        return false;
    }
}

// Accepts the same four kinds as RightNumber without converting anything. RValueAdd_Slow uses it
// only to decide whether a failed string addition is reported, so the two lists of kinds have to
// stay in step.
inline bool IsNumberKind(const RValue* v)
{
    const uint32_t kind = v->Kind();
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
}

// The left operand's flags survive the operation, as they would in the temporary that computes it.
inline RValue* SetReal(RValue* result, double d, uint32_t flags)
{
    result->val = d;
    result->flags = flags;
    // Writing the whole kind word drops any marker that the left operand's kind carried; only the
    // flags are handed on.
    result->kind = VALUE_REAL;
    return result;
}

// The result as an unchanged copy of the left operand, counting a string's or array's reference. A ptr
// copy never owns its object: only the operand may destroy it.
inline RValue* CopyLeft(RValue* result, const RValue* left)
{
    // The kind and the pointers below are read from this local copy, so writing the result cannot
    // change them.
    const RValue source = *left;
    *result = source;
    if (source.Kind() == VALUE_PTR)
        result->flags &= ~(FLAG_OWNS_PTR | FLAG_NATIVE_ENTRY);
    else if (source.Kind() == VALUE_STRING && source.pRefString != nullptr)
        source.pRefString->m_refCount += 1;
    else if (source.Kind() == VALUE_ARRAY && source.pRefArray != nullptr)
        source.pRefArray->refCount += 1;
    return result;
}

// A joined string longer than this is refused rather than made, as the bytecode machine refuses it: a string's
// length is counted in 32 bits.
constexpr int64_t kMaxJoinedBytes = int64_t(1) << 30;

RValue* Concatenate(RValue* result, const RValue* left, const RValue* right)
{
    // The sum is taken in 64 bits because two lengths of 2^30 already make 2147483648, one more
    // than a signed 32-bit integer holds. A null string record counts as length 0.
    const int64_t total = int64_t(left->pRefString != nullptr ? left->pRefString->m_length : 0) +
                          (right->pRefString != nullptr ? right->pRefString->m_length : 0);
    // A total of exactly 1073741824 bytes still passes. Above that the result is a counted copy of
    // the left string, so the caller releases it like any other result.
    if (total > kMaxJoinedBytes)
    {
        ZVError("unable to add strings: the joined string would be %lld bytes", static_cast<long long>(total));
        return CopyLeft(result, left);
    }
    // Both operands are read in full before the result is touched. The joined buffer belongs to
    // this function, which frees it once the result has been set.
    char* joined = ZVStrCat(RValueStringPtr(left), RValueStringPtr(right));
    RValue_SetUndefined(result);
    ZVSetString(result, joined);
    ZVFree(joined);
    return result;
}

// Only a plain real on the left is added to. A string is reported and copied, while the other
// kinds are copied without a report: an int32 5 plus 2.0 stays an int32 5.
RValue* AddNumberToLeft(RValue* result, const RValue* left, double right)
{
    if (IsStringWord(left))
    {
        ZVError("unable to add a number to string");
        return CopyLeft(result, left);
    }
    if (IsRealWord(left)) return SetReal(result, left->val + right, left->flags);
    return CopyLeft(result, left);
}

// Unlike addition, a string on the left is not reported here; it comes back as a counted copy.
RValue* SubNumberFromLeft(RValue* result, const RValue* left, double right)
{
    if (IsRealWord(left)) return SetReal(result, left->val - right, left->flags);
    return CopyLeft(result, left);
}

// A zero divisor gets no special case: 6.0 / 0.0 follows IEEE arithmetic and gives infinity. Every
// left operand that is not a real is reported and then copied.
RValue* ScaleLeft(RValue* result, const RValue* left, double right, bool divide)
{
    if (IsRealKind(left)) return SetReal(result, divide ? left->val / right : left->val * right, left->flags);
    // The bare number is wrapped in a value only because the error report takes both operands as
    // values.
    RValue shown;
    shown.val = right;
    shown.flags = 0;
    shown.kind = VALUE_REAL;
    RValueOperatorTypeError(divide ? "/=" : "*=", left, &shown);
    return CopyLeft(result, left);
}

RValue* ScaleByValue(RValue* result, const RValue* left, const RValue* right, bool divide)
{
    if (!IsRealKind(left))
    {
        RValueOperatorTypeError(divide ? "/=" : "*=", left, right);
        return CopyLeft(result, left);
    }
    double r;
    // Only the left operand's kind is reported. A right operand without a number passes quietly,
    // so 6.0 times a string gives 6.0.
    if (!RightNumber(right, &r)) return CopyLeft(result, left);
    return SetReal(result, divide ? left->val / r : left->val * r, left->flags);
}

// The left side is a bare number with no flags to keep, so the result is a real with flags 0
// whatever the right operand is. The default case divides, so '-' must not be passed; subtraction
// goes through NumberMinusValue.
RValue* NumberWithValue(RValue* result, double left, const RValue* right, char op)
{
    double r;
    if (!RightNumber(right, &r)) return SetReal(result, left, 0);
    switch (op)
    {
    case '+':
        return SetReal(result, left + r, 0);
    case '*':
        return SetReal(result, left * r, 0);
    default:
        return SetReal(result, left / r, 0);
    }
}

RValue* NumberMinusValue(RValue* result, double left, const RValue* right)
{
    double r;
    // r is set only when RightNumber answers true, and the conditional reads it only in that case.
    return SetReal(result, RightNumber(right, &r) ? left - r : left, 0);
}

// Replaces the variable's value by a computed result; a result that is a copy of the value leaves it.
void Store(RValue* value, RValue* computed)
{
    // The old value is released only after the result was computed from it. The plain copy that
    // follows moves the result's reference into the variable without counting it, so the caller
    // must not release the computed value afterwards.
    if (RValue_CanOwn(value)) RValueRelease(value);
    *value = *computed;
    if (computed->Kind() == VALUE_ARRAY && computed->pRefArray != nullptr && computed->pRefArray->pOwner == nullptr)
        computed->pRefArray->pOwner = value;
}

void ReleaseCopy(RValue* copy)
{
    if (RValue_CanOwn(copy)) RValueRelease(copy);
}
} // namespace

// Takes the pairs that the inline RValueAdd does not handle, for example 2.5 plus an int32 3,
// which gives 5.5. The right operand is judged by its kind alone, so a real with a marker counts
// as a number there, but on the left it is only copied.
RValue* RValueAdd_Slow(RValue* result, const RValue* left, const RValue* right)
{
    if (IsStringWord(left))
    {
        if (IsStringWord(right)) return Concatenate(result, left, right);
        // A right operand that is neither a string nor a number, such as an undefined value,
        // leaves the string as it is without a report.
        if (IsNumberKind(right)) ZVError("unable to add a number to string");
        return CopyLeft(result, left);
    }
    if (IsRealWord(left))
    {
        double r;
        if (RightNumber(right, &r)) return SetReal(result, left->val + r, left->flags);
    }
    return CopyLeft(result, left);
}

RValue* RValueSub_Slow(RValue* result, const RValue* left, const RValue* right)
{
    double r;
    if (IsRealWord(left) && RightNumber(right, &r)) return SetReal(result, left->val - r, left->flags);
    return CopyLeft(result, left);
}

// A real carrying a marker fails the inline test for two plain reals and is multiplied here, since
// ScaleByValue looks at the kind alone.
RValue* RValueMul_Slow(RValue* result, const RValue* left, const RValue* right)
{
    return ScaleByValue(result, left, right, false);
}

RValue* RValueDiv_Slow(RValue* result, const RValue* left, const RValue* right)
{
    return ScaleByValue(result, left, right, true);
}

RValue* RValueAddReal(RValue* result, const RValue* left, double right)
{
    return AddNumberToLeft(result, left, right);
}
RValue* RValueSubReal(RValue* result, const RValue* left, double right)
{
    return SubNumberFromLeft(result, left, right);
}
RValue* RValueMulReal(RValue* result, const RValue* left, double right)
{
    return ScaleLeft(result, left, right, false);
}
RValue* RValueDivReal(RValue* result, const RValue* left, double right)
{
    return ScaleLeft(result, left, right, true);
}

RValue* RValueAddInt(RValue* result, const RValue* left, int32_t right)
{
    return AddNumberToLeft(result, left, right);
}
RValue* RValueSubInt(RValue* result, const RValue* left, int32_t right)
{
    return SubNumberFromLeft(result, left, right);
}
RValue* RValueMulInt(RValue* result, const RValue* left, int32_t right)
{
    return ScaleLeft(result, left, right, false);
}

// Widening a float to double is exact, so the float's own rounding shows in the result: 0.1f adds
// about 0.100000001490116.
RValue* RValueAddFloat(RValue* result, const RValue* left, float right)
{
    return AddNumberToLeft(result, left, right);
}
RValue* RValueSubFloat(RValue* result, const RValue* left, float right)
{
    return SubNumberFromLeft(result, left, right);
}

RValue* RealAddRValue(RValue* result, double left, const RValue* right)
{
    return NumberWithValue(result, left, right, '+');
}
RValue* RealSubRValue(RValue* result, double left, const RValue* right)
{
    return NumberMinusValue(result, left, right);
}
RValue* RealMulRValue(RValue* result, double left, const RValue* right)
{
    return NumberWithValue(result, left, right, '*');
}
RValue* RealDivRValue(RValue* result, double left, const RValue* right)
{
    return NumberWithValue(result, left, right, '/');
}

// The integer is widened to double before the operation, so the result is a real and does not
// wrap: 2147483647 plus 1 gives 2147483648.0.
RValue* IntAddRValue(RValue* result, int32_t left, const RValue* right)
{
    return NumberWithValue(result, left, right, '+');
}
RValue* IntSubRValue(RValue* result, int32_t left, const RValue* right)
{
    return NumberMinusValue(result, left, right);
}
RValue* IntMulRValue(RValue* result, int32_t left, const RValue* right)
{
    return NumberWithValue(result, left, right, '*');
}

void RValueOperatorTypeError(const char* operatorText, const RValue* left, const RValue* right)
{
    char* leftText = nullptr;
    int32_t leftCapacity = 0;
    char* leftWrite = nullptr;
    Text_AppendGrow(&leftWrite, &leftText, &leftCapacity, "");
    RValueAppendText(&leftWrite, &leftText, &leftCapacity, left);
    char* rightText = nullptr;
    int32_t rightCapacity = 0;
    char* rightWrite = nullptr;
    Text_AppendGrow(&rightWrite, &rightText, &rightCapacity, "");
    RValueAppendText(&rightWrite, &rightText, &rightCapacity, right);
    ZVError("invalid type for %s lhs=%s, rhs=%s", operatorText, leftText, rightText);
    // The message refers to both texts, so they are freed only after ZVError has returned.
    MemoryManager::Free(leftText);
    MemoryManager::Free(rightText);
}

void RValue_AddAssign(RValue* value, const RValue* right)
{
    RValue computed;
    RValueAdd(&computed, value, right);
    // For two strings the result is stored even when the join was refused: the copy's extra
    // reference then replaces the one that Store releases, and the variable keeps its string. In
    // the other branch the result is a copy of the left value, whose counted reference has to be
    // given back.
    if (computed.Kind() == VALUE_REAL || (IsStringWord(value) && IsStringWord(right)))
        Store(value, &computed);
    else
        ReleaseCopy(&computed);
}

void RValue_SubAssign(RValue* value, const RValue* right)
{
    double r;
    // No temporary value is needed, as only the payload changes. The right number is read first,
    // so subtracting a variable from itself gives 0.
    if (IsRealWord(value) && RightNumber(right, &r)) value->val -= r;
}

void RValue_MulAssign(RValue* value, const RValue* right)
{
    RValue computed;
    RValueMul(&computed, value, right);
    // Only the payload is written, so the variable keeps its flags and any marker in its kind
    // word. If the right operand had no number, the computed payload equals the old one and
    // nothing changes.
    if (IsRealKind(value))
        value->val = computed.val;
    else
        ReleaseCopy(&computed);
}

void RValue_DivAssign(RValue* value, const RValue* right)
{
    RValue computed;
    RValueDiv(&computed, value, right);
    // As in RValue_MulAssign, a left value that is not a real has already been reported by the
    // division, and only the counted copy remains to be released.
    if (IsRealKind(value))
        value->val = computed.val;
    else
        ReleaseCopy(&computed);
}

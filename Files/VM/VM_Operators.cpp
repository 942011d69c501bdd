// The interpreter's operator instructions: arithmetic and bitwise operators on the resolved pair of operand
// types, comparisons, conversions and the discard of the top item.
#include "Files/Base/RValue_Convert.h"
#include "Files/Base/ZVError.h"
#include "Files/Code/Code_Main.h"
#include "Files/VM/VM_Stack.h"
#include "Files/javascript/JS_Runtime.h"

#include "Platform/MemoryManager.h"

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cstdarg>
#include <string>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// The resolved operand codes of the typed semantics.
enum Code : uint8_t
{
    C_D,         // real
    C_I,         // 32-bit integer
    C_L,         // 64-bit integer
    // Kept apart from the numeric codes, so IsNumber refuses it: a boolean item pairs only with
    // another boolean in And, Or and Xor, or with a real in And and Or.
    C_B,         // boolean word
    C_S,         // string
    C_NONE,      // a float item or a type that pairs with nothing
    C_ARRAY,     // full-value resolution errors
    C_PTR,
    C_UNDEF,
    C_MALFORMED,
};

// One popped operand with its decoded payload. Only the member that code selects is filled: d for
// C_D, i for C_I and C_B, l for C_L, s for C_S. raw keeps the ownership, so s is borrowed and must
// not be used after Release.
struct Val
{
    Code code = C_NONE;
    bool full = false;    // came from a full value
    bool item = false;    // something was popped
    uint8_t type = 0;     // the item's type code
    RValue raw{};         // what was popped (owned)
    double d = 0;
    int32_t i = 0;
    int64_t l = 0;
    RefString* s = nullptr;
};

// Real to integer as the hardware's truncating conversion gives it: out of range and NaN give the minimum.
int64_t TruncI64(double d)
{
    // Written as a negated range test so that NaN, which fails both comparisons, returns here too;
    // casting it would be undefined behaviour. -2^63 itself also returns here, with the value the
    // cast would have given.
    if (!(d > -9223372036854775808.0 && d < 9223372036854775808.0)) return INT64_MIN;
    return int64_t(d);
}

// The lower bound is one below INT32_MIN because the cast cuts toward zero: -2147483648.9 still
// gives -2147483648. At the top, 2147483647.9 gives 2147483647, while 2147483648.0 gives
// INT32_MIN.
int32_t TruncI32(double d)
{
    if (!(d > -2147483649.0 && d < 2147483648.0)) return INT32_MIN;
    return int32_t(d);
}

// Fills code and the matching payload from raw, by the item type and, for a full value, by its
// kind as well. It only reads raw, so it has to run after the pop and before Release.
void Resolve(Val& v)
{
    switch (v.type)
    {
    case VM_DOUBLE: v.code = C_D, v.d = v.raw.val; break;
    case VM_INT: v.code = C_I, v.i = v.raw.v32; break;
    case VM_LONG: v.code = C_L, v.l = v.raw.v64; break;
    case VM_BOOL: v.code = C_B, v.i = v.raw.v32; break;
    case VM_STRING: v.code = C_S, v.s = v.raw.pRefString; break;
    case VM_VARIABLE:
        v.full = true;
        switch (v.raw.kind)
        {
        // A boolean inside a full value is stored as a real and resolves to C_D, so it takes part
        // in arithmetic. A boolean item becomes C_B and does not.
        case VALUE_REAL:
        case VALUE_BOOL: v.code = C_D, v.d = v.raw.val; break;
        case VALUE_STRING: v.code = C_S, v.s = v.raw.pRefString; break;
        case VALUE_INT32: v.code = C_I, v.i = v.raw.v32; break;
        case VALUE_INT64: v.code = C_L, v.l = v.raw.v64; break;
        case VALUE_ARRAY: v.code = C_ARRAY; break;
        case VALUE_PTR: v.code = C_PTR; break;
        case VALUE_UNDEFINED: v.code = C_UNDEF; break;
        default: v.code = C_MALFORMED; break;
        }
        break;
    // A float item is popped and owned like any other, but no branch of Compute accepts C_NONE, so
    // the handler ends in the pair error.
    default: v.code = C_NONE; break;
    }
}

// Pops one operand by its type code; types above the string type take no item. False when the machine stopped.
bool Take(VMMachine& m, int32_t type, Val& v)
{
    v.type = uint8_t(type);
    // The stack stays as it is for such a type, and item stays false, so Release later has nothing
    // to give back.
    if (type > VM_STRING)
    {
        v.code = C_NONE;
        return true;
    }
    if (!VMStack::Pop(m, type, &v.raw)) return false;
    v.item = true;
    Resolve(v);
    return true;
}

// Gives back what Take popped. Clearing item makes a second call do nothing, and an operand that
// took nothing from the stack is skipped.
void Release(Val& v)
{
    if (v.item) VMStack::ReleaseItem(v.type, &v.raw);
    v.item = false;
}

// Widens a numeric operand to double; a 64-bit integer beyond 2^53 is rounded. Codes other than
// the three numeric ones read i, so callers test IsNumber first.
double AsReal(const Val& v)
{
    return v.code == C_D ? v.d : v.code == C_I ? double(v.i) : v.code == C_L ? double(v.l) : double(v.i);
}

// Reals are cut toward zero, so -2.7 becomes -2, and 32-bit integers are sign-extended.
int64_t AsI64(const Val& v)
{
    return v.code == C_D ? TruncI64(v.d) : v.code == C_L ? v.l : int64_t(v.i);
}

bool IsInt(Code c)
{
    return c == C_I || c == C_L;
}

bool IsNumber(Code c)
{
    return c == C_D || c == C_I || c == C_L;
}

// The messages of one handler.
struct OpText
{
    // Prefixes for a full value that does not resolve. Where the texts number the sides, 1 is the
    // right operand, which is popped first, and 2 is the left.
    const char* rightPrefix;
    const char* leftPrefix;
    // Prefixes of the string message; null: the handler has string pairs.
    const char* stringRightFull;
    // "Item" is for a typed item and "Full" for a full value. CheckString tests only
    // stringRightFull for null, so the four string prefixes must be set together or left null
    // together.
    const char* stringRightItem;
    const char* stringLeftFull;
    const char* stringLeftItem;
    const char* pair;
    // Printed with %s by the zero lambda in Compute, so it must be set for an operator whose
    // branch can call that: Div, Rem and Mod.
    const char* zero;
    bool mulTexts; // "Variable is malformed" for any other kind
};

// The initialisers are positional and follow the member order of OpText. The prefixes differ from
// one operator to the next, so a change to one table does not carry over to the others.
const OpText kAdd = {"DoAdd :1: ", "DoAdd :2: ", nullptr, nullptr, nullptr, nullptr, "DoAdd :: Execution Error", nullptr, false};
const OpText kSub = {"DoSub :1: ", "DoSub :2: ", "DoSub :: ", "DoSub :: ", "DoSub :: ", "DoSub :: ", "DoSub:: Execution Error", nullptr, false};
// With empty prefixes an operand error of Mul names no handler; an array operand reports just
// "illegal array use".
const OpText kMul = {"", "", nullptr, nullptr, nullptr, nullptr, "DoMul :: Execution Error", nullptr, true};
const OpText kDiv = {"DoDiv :1: ", "DoDiv :2: ", "DoDiv :1: ", "DoDiv :: ", "DoDiv :: ", "DoDiv :: ", "DoDiv :: Execution Error", "DoDiv :: Divide by zero", false};
const OpText kRem = {"DoRem :1: ", "DoRem :2: ", "DoRem :1: ", "DoRem :: ", "DoRem :: ", "DoRem :: ", "DoRem :: Execution Error", "DoRem :: Divide by zero", false};
const OpText kMod = {"DoMod :1: ", "DoMod :2: ", "DoMod :1: ", "DoMod :: ", "DoMod :: ", "DoMod :: ", "DoMod :: Execution Error", "DoMod :: Divide by zero", false};
const OpText kAnd = {"DoAnd :1: ", "DoAnd :2: ", "DoAnd :1: ", "DoAnd :: ", "DoAnd :2: ", "DoAnd :: ", "DoAnd :: Execution Error", nullptr, false};
const OpText kOr = {"DoOr :1: ", "DoOr :2: ", "DoOr :1: ", "DoOr :: ", "DoOr :2: ", "DoOr :2: ", "DoOr :: Execution Error", nullptr, false};
const OpText kXor = {"DoXor :1: ", "DoXor :2: ", "DoXor :1: ", "DoXor :1: ", "DoXor :2: ", "DoXor :2: ", "DoXor :: Execution Error", nullptr, false};
const OpText kShl = {"DoShl :: ", "DoShl :2: ", "DoShl :: ", "DoShl :: ", "DoShl :2: ", "DoShl :2: ", "DoShl :: Execution Error", nullptr, false};
const OpText kShr = {"DoShr :1: ", "DoShr :2: ", "DoShr :1: ", "DoShr :1: ", "DoShr :2: ", "DoShr :2: ", "DoShr :: Execution Error", nullptr, false};

const char* const kStringText = "Execution Engine - Cannot operate on string type";

// Reports a full value that does not resolve; true when it did.
bool CheckResolution(VMMachine& m, const Val& v, const char* prefix, bool mulTexts)
{
    const char* text = nullptr;
    // Covers the four codes that Resolve gives to unusable full values. C_NONE passes this check
    // and is left for Compute to refuse, so it is reported with the pair text instead.
    switch (v.code)
    {
    case C_ARRAY: text = "illegal array use"; break;
    case C_PTR: text = "illegal pointer use"; break;
    case C_UNDEF: text = "undefined value"; break;
    case C_MALFORMED: text = mulTexts ? "Variable is malformed" : "Malformed variable"; break;
    default: return true;
    }
    VMError(&m, "%s%s", prefix, text);
    return false;
}

// Reports a string operand of a handler that takes none; true when there is nothing to report.
bool CheckString(VMMachine& m, const OpText& t, const Val& v, bool right)
{
    // A null stringRightFull marks the operators that have a string pair, Add and Mul. For those
    // the string goes on to Compute, which decides whether the other side fits.
    if (t.stringRightFull == nullptr || v.code != C_S) return true;
    const char* prefix = right ? (v.full ? t.stringRightFull : t.stringRightItem) : (v.full ? t.stringLeftFull : t.stringLeftItem);
    VMError(&m, "%s%s", prefix, kStringText);
    return false;
}

// The result of a typed operator.
struct Result
{
    // As in Val, only the payload that code names is meaningful. s is a newly made record, and
    // Binary does not release it after the push.
    Code code;
    double d = 0;
    int32_t i = 0;
    int64_t l = 0;
    RefString* s = nullptr;
};

// full asks for a full value instead of a typed item. Binary sets it when either operand was a
// full value, so an integer item plus a full value holding an integer gives a full value of kind
// VALUE_INT32.
void PushResult(VMMachine& m, const Result& r, bool full)
{
    if (!full)
    {
        switch (r.code)
        {
        case C_D: VMStack::PushReal(m, r.d); break;
        case C_I: VMStack::PushInt(m, VM_INT, r.i); break;
        case C_L: VMStack::PushLong(m, r.l); break;
        case C_B: VMStack::PushInt(m, VM_BOOL, r.i); break;
        case C_S: VMStack::PushString(m, r.s); break;
        default: break;
        }
        return;
    }
    RValue v;
    // Cleared before the switch because VALUE_INT32 writes only v32; otherwise the other half of
    // the eight bytes would keep leftover data.
    v.v64 = 0;
    v.flags = 0;
    switch (r.code)
    {
    case C_D: v.val = r.d, v.kind = VALUE_REAL; break;
    case C_I: v.v32 = r.i, v.kind = VALUE_INT32; break;
    case C_L: v.v64 = r.l, v.kind = VALUE_INT64; break;
    // A full value holds its boolean as the real 1.0 or 0.0, which is where Resolve looks for it
    // when it reads VALUE_BOOL.
    case C_B: v.val = r.i != 0 ? 1.0 : 0.0, v.kind = VALUE_BOOL; break;
    case C_S: v.pRefString = r.s, v.kind = VALUE_STRING; break;
    default: v.kind = VALUE_UNDEFINED; break;
    }
    VMStack::PushValue(m, v);
}

enum class Op
{
    Add,
    Sub,
    Mul,
    Div,
    Rem,
    Mod,
    And,
    Or,
    Xor,
    Shl,
    Shr
};

// A string result larger than this is refused rather than allocated.
constexpr int64_t kMaxStringBytes = int64_t(1) << 30;

// The byte length of a join of the two records' texts.
int64_t JoinedLength(const RefString* a, const RefString* b)
{
    // The first term is widened, so the sum is made in 64 bits: two lengths of 2000000000 give
    // 4000000000 and meet the size limit instead of wrapping below it. A null record counts as
    // empty.
    return int64_t(a != nullptr ? a->m_length : 0) + (b != nullptr ? b->m_length : 0);
}

// A null record, or one without text, joins as an empty string. The caller owns the returned
// record, and the operands keep their own references. Callers check JoinedLength against
// kMaxStringBytes first, as there is no limit in here.
RefString* Concatenate(const RefString* a, const RefString* b)
{
    const char* ta = a != nullptr && a->m_pText != nullptr ? a->m_pText : "";
    const char* tb = b != nullptr && b->m_pText != nullptr ? b->m_pText : "";
    char* joined = ZVStrCat(ta, tb);
    RefString* record = new RefString(joined);
    ZVFree(joined);
    return record;
}

// False when the pair is not accepted (the caller reports the pair error) or another error was reported.
bool Compute(VMMachine& m, Op op, uint32_t w, const OpText& t, const Val& a, const Val& b, Result* r, bool* reported)
{
    // For numeric pairs the codes also fix the result type: two C_I stay 32-bit, a C_L with any
    // integer gives C_L, and a real on either side gives C_D. w is read only for a flag of Shr.
    const Code L = a.code, R = b.code;
    // Sets reported along with the message, so Binary does not add the pair error on top of the
    // division error.
    auto zero = [&]() {
        VMError(&m, "%s", t.zero);
        *reported = true;
        return false;
    };
    switch (op)
    {
    case Op::Add:
    case Op::Sub:
        // Only Add joins, and only two strings. A string with a number falls through to the
        // IsNumber test below and is refused as a pair.
        if (op == Op::Add && L == C_S && R == C_S)
        {
            const int64_t total = JoinedLength(a.s, b.s);
            if (total > kMaxStringBytes)
            {
                VMError(&m, "DoAdd :: Execution Error - the joined string would be %lld bytes", static_cast<long long>(total));
                *reported = true;
                return false;
            }
            r->code = C_S;
            r->s = Concatenate(a.s, b.s);
            return true;
        }
        if (!IsNumber(L) || !IsNumber(R)) return false;
        if (L == C_I && R == C_I)
        {
            r->code = C_I;
            // Worked on unsigned words because signed overflow is undefined in C++. Here
            // 2147483647 + 1 wraps to -2147483648.
            r->i = int32_t(op == Op::Add ? uint32_t(a.i) + uint32_t(b.i) : uint32_t(a.i) - uint32_t(b.i));
        }
        else if (IsInt(L) && IsInt(R))
        {
            r->code = C_L;
            // Both sides are brought to 64 bits before the operation, so a 32-bit 2147483647 plus
            // a 64-bit 1 gives 2147483648 without wrapping.
            r->l = int64_t(op == Op::Add ? uint64_t(AsI64(a)) + uint64_t(AsI64(b)) : uint64_t(AsI64(a)) - uint64_t(AsI64(b)));
        }
        else
        {
            r->code = C_D;
            r->d = op == Op::Add ? AsReal(a) + AsReal(b) : AsReal(a) - AsReal(b);
        }
        return true;
    case Op::Mul:
        // Repetition needs the count on the left, as a real or a 32-bit integer. A string on the
        // left, or a 64-bit count, reaches the IsNumber test below and is refused.
        if ((L == C_D || L == C_I) && R == C_S)
        {
            // A real count is cut toward zero, so 2.9 repeats twice. NaN and counts outside the
            // 32-bit range become INT32_MIN, which, like zero and other negative counts, gives an
            // empty string.
            const int32_t n = L == C_D ? TruncI32(a.d) : a.i;
            const int64_t length = b.s != nullptr && b.s->m_pText != nullptr ? int64_t(std::strlen(b.s->m_pText)) : 0;
            // The product is made in 64 bits, so 100000 copies of a 100000-byte text reach the
            // limit test as 10000000000 and not as a wrapped number.
            const int64_t total = n > 0 ? int64_t(n) * length : 0;
            if (total > kMaxStringBytes)
            {
                VMError(&m, "DoMul :: Execution Error - the repeated string would be %lld bytes", static_cast<long long>(total));
                *reported = true;
                return false;
            }
            // Written straight into the record, doubling what is there: a billion copies of one byte are
            // thirty copies, and the text is held once.
            auto* s = new RefString(int32_t(total));
            // A total above zero proves that the record and its text are present, since length
            // would be zero otherwise.
            if (total > 0) std::memcpy(s->m_pText, b.s->m_pText, size_t(length));
            // With 3 bytes taken 5 times, done runs 3, 6, 12, 15. A step never copies more than
            // done bytes, so source and destination do not overlap, which memcpy requires.
            for (int64_t done = total > 0 ? length : 0; done < total; done += std::min(done, total - done))
                std::memcpy(s->m_pText + done, s->m_pText, size_t(std::min(done, total - done)));
            // The terminator goes one past the text, so the buffer made by the size constructor
            // has to hold total + 1 bytes.
            s->m_pText[total] = '\0';
            r->code = C_S;
            r->s = s;
            return true;
        }
        if (!IsNumber(L) || !IsNumber(R)) return false;
        if (L == C_I && R == C_I)
        {
            r->code = C_I;
            r->i = int32_t(uint32_t(a.i) * uint32_t(b.i));
        }
        else if (IsInt(L) && IsInt(R))
        {
            r->code = C_L;
            r->l = int64_t(uint64_t(AsI64(a)) * uint64_t(AsI64(b)));
        }
        else
        {
            r->code = C_D;
            r->d = AsReal(a) * AsReal(b);
        }
        return true;
    case Op::Div:
        if (!IsNumber(L) || !IsNumber(R)) return false;
        // Reals divide without a zero check, by the floating-point rules: 1.0 / 0.0 gives infinity
        // and 0.0 / 0.0 gives NaN. Only a pair of integers can raise the divide-by-zero error.
        if (L == C_D || R == C_D)
        {
            r->code = C_D;
            r->d = AsReal(a) / AsReal(b);
        }
        else if (L == C_I && R == C_I)
        {
            if (b.i == 0) return zero();
            r->code = C_I;
            // -2147483648 / -1 does not fit in 32 bits and is undefined, so a divisor of -1
            // becomes a wrapping negation. Other quotients are cut toward zero: 7 / 2 gives 3 and
            // -7 / 2 gives -3.
            r->i = b.i == -1 ? int32_t(0u - uint32_t(a.i)) : a.i / b.i;
        }
        else
        {
            const int64_t x = AsI64(a), y = AsI64(b);
            if (y == 0) return zero();
            r->code = C_L;
            r->l = y == -1 ? int64_t(0ull - uint64_t(x)) : x / y;
        }
        return true;
    case Op::Rem:
        // The result is the whole quotient and not the remainder: 17 and 5 give 3. Reals are cut
        // to integers before dividing and the quotient becomes a real again, so 7.9 and 2.9 give 7
        // / 2 = 3.0.
        if (!IsNumber(L) || !IsNumber(R)) return false;
        if (L == C_I && R == C_D)
        {
            // The divisor is tested after the cut, so 0.5 becomes 0 and is reported as a division
            // by zero.
            const int32_t y = TruncI32(b.d);
            if (y == 0) return zero();
            r->code = C_D;
            r->d = double(y == -1 ? int32_t(0u - uint32_t(a.i)) : a.i / y);
        }
        else if (L == C_I && R == C_I)
        {
            if (b.i == 0) return zero();
            r->code = C_I;
            r->i = b.i == -1 ? int32_t(0u - uint32_t(a.i)) : a.i / b.i;
        }
        else
        {
            const int64_t x = AsI64(a), y = AsI64(b);
            if (y == 0) return zero();
            // The same guard as in Div, needed here for INT64_MIN divided by -1.
            const int64_t q = y == -1 ? int64_t(0ull - uint64_t(x)) : x / y;
            if (L == C_D || R == C_D)
            {
                r->code = C_D;
                r->d = double(q);
            }
            else
            {
                r->code = C_L;
                r->l = q;
            }
        }
        return true;
    case Op::Mod:
        if (!IsNumber(L) || !IsNumber(R)) return false;
        if (R == C_D)
        {
            // A real divisor closer to zero than 1e-10 counts as zero. NaN is not smaller than the
            // bound, so it goes on to fmod and gives NaN.
            if (std::fabs(b.d) < 1e-10) return zero();
            r->code = C_D;
            // fmod takes the sign of the left operand: -7 and 3 give -1, not 2. The integer
            // branches below agree, since % does the same.
            r->d = std::fmod(AsReal(a), b.d);
        }
        else if (L == C_D)
        {
            if (AsI64(b) == 0) return zero();
            r->code = C_D;
            r->d = std::fmod(a.d, AsReal(b));
        }
        else if (L == C_I && R == C_I)
        {
            if (b.i == 0) return zero();
            r->code = C_I;
            // A remainder by -1 is 0 for any left operand, and INT32_MIN % -1 must not be
            // evaluated because its quotient overflows.
            r->i = b.i == -1 ? 0 : a.i % b.i;
        }
        else
        {
            const int64_t x = AsI64(a), y = AsI64(b);
            if (y == 0) return zero();
            r->code = C_L;
            r->l = y == -1 ? 0 : x % y;
        }
        return true;
    case Op::And:
    case Op::Or:
    case Op::Xor:
    {
        auto apply = [op](int64_t x, int64_t y) { return op == Op::And ? (x & y) : op == Op::Or ? (x | y) : (x ^ y); };
        if (L == C_B && R == C_B)
        {
            r->code = C_B;
            // And and Or count only the word 1 as true, while Xor counts any non-zero word.
            r->i = op == Op::And ? (a.i == 1 && b.i == 1) : op == Op::Or ? (a.i == 1 || b.i == 1) : ((a.i != 0) != (b.i != 0));
            return true;
        }
        // Xor has no such pair: with a real and a boolean it goes on to the IsNumber test, which
        // refuses the boolean.
        if (op != Op::Xor && ((L == C_D && R == C_B) || (L == C_B && R == C_D)))
        {
            const int64_t real = TruncI64(L == C_D ? a.d : b.d);
            const int32_t word = L == C_B ? a.i : b.i;
            r->code = C_D;
            // The boolean acts as a bit on the truncated real. 6.0 And true gives 6 & 1 = 0, and
            // 6.0 Or true gives 7.
            r->d = double(op == Op::And ? (real & int64_t(word)) : (real | (word == 1 ? 1 : 0)));
            return true;
        }
        if (!IsNumber(L) || !IsNumber(R)) return false;
        if (L == C_I && R == C_I)
        {
            r->code = C_I;
            // Both words are sign-extended on the way into apply, so the upper half of the answer
            // only repeats its sign bit and the cast back loses nothing.
            r->i = int32_t(apply(a.i, b.i));
        }
        else if (IsInt(L) && IsInt(R))
        {
            r->code = C_L;
            r->l = apply(AsI64(a), AsI64(b));
        }
        else
        {
            r->code = C_D;
            // Reals are cut to 64-bit integers, combined and turned back: 5.7 And 3 gives 1.0.
            r->d = double(apply(AsI64(a), AsI64(b)));
        }
        return true;
    }
    case Op::Shl:
    case Op::Shr:
    {
        if (!IsNumber(L) || !IsNumber(R)) return false;
        const bool unsignedShift = op == Op::Shr && (w & 0x8000u) != 0;
        const uint32_t mask32 = unsignedShift ? 0x7FFFFFFFu : 0xFFFFFFFFu;
        const uint64_t mask64 = unsignedShift ? 0x7FFFFFFFFFFFFFFFull : ~0ull;
        auto shift64 = [op](int64_t x, int64_t count) -> int64_t {
            // Only the low eight bits of the count are used, so 256 shifts by 0 and -1 counts as
            // 255. Counts of 64 to 255 are answered apart, because C++ leaves a shift by the full
            // width or more undefined.
            const uint32_t c = uint32_t(count) & 0xFF;
            if (op == Op::Shl) return c >= 64 ? 0 : int64_t(uint64_t(x) << c);
            return c >= 64 ? (x < 0 ? -1 : 0) : (x >> c);
        };
        auto shift32 = [op](int32_t x, int32_t count) -> int32_t {
            // The 32-bit form takes its count modulo 32, unlike shift64: a count of 33 shifts by
            // 1, and 32 leaves the value as it is.
            const uint32_t c = uint32_t(count) & 31;
            return op == Op::Shl ? int32_t(uint32_t(x) << c) : (x >> c);
        };
        // With a 32-bit integer on the left and a real count the shift is still made in 32 bits
        // and only the answer becomes a real. A real on the left shifts in 64 bits.
        if (L == C_I && R == C_D)
        {
            const int32_t v = shift32(a.i, TruncI32(b.d));
            r->code = C_D;
            r->d = op == Op::Shl ? double(v) : double(uint32_t(v) & mask32);
        }
        else if (L == C_I && R == C_I)
        {
            r->code = C_I;
            r->i = int32_t(uint32_t(shift32(a.i, b.i)) & (op == Op::Shl ? 0xFFFFFFFFu : mask32));
        }
        else if (L == C_D || R == C_D)
        {
            const int64_t v = shift64(AsI64(a), AsI64(b));
            r->code = C_D;
            r->d = op == Op::Shl ? double(v) : double(uint64_t(v) & mask64);
        }
        else
        {
            r->code = C_L;
            r->l = int64_t(uint64_t(shift64(AsI64(a), AsI64(b))) & (op == Op::Shl ? ~0ull : mask64));
        }
        return true;
    }
    }
    return false;
}

// Script-object semantics: both operands through the script runtime's conversions, the result a full value.
void ScriptBinary(VMMachine& m, Op op, uint32_t w, const char* name);

// The common case of reals on both sides (items or full values of kind real): no resolution needed.
inline bool RealOperand(const VMMachine& m, int64_t at, uint8_t type, double* d, bool* full)
{
    // The stack grows downward: sp is the top item and sp + 1 the one below it. A position at or
    // past runBase is not read, so a short stack returns false here and is left to the Pop of the
    // slow path.
    if (at >= m.runBase || m.pTypes[at] != type) return false;
    const RValue& v = m.pValues[at];
    if (type == VM_DOUBLE)
    {
        *d = v.val;
        return true;
    }
    // full is set here and never cleared, so one flag passed for both operands ends up true when
    // either was a full value.
    if (type == VM_VARIABLE && v.kind == VALUE_REAL)
    {
        *d = v.val;
        *full = true;
        return true;
    }
    return false;
}

// Computes Add, Sub, Mul and Div on two reals without popping. It returns false before it changes
// the stack, so Binary can start again on the general path.
inline bool FastReals(uint32_t w, VMMachine& m, Op op)
{
    // Bits 16 to 19 of the instruction hold the type of the right operand, which is on top, and
    // bits 20 to 23 that of the left.
    const uint8_t rightType = uint8_t((w >> 16) & 0xF), leftType = uint8_t((w >> 20) & 0xF);
    double a, b;
    bool full = false;
    if (!RealOperand(m, m.sp, rightType, &b, &full)) return false;
    const int64_t leftAt = m.sp + 1;
    if (!RealOperand(m, leftAt, leftType, &a, &full)) return false;
    double r;
    switch (op)
    {
    case Op::Add: r = a + b; break;
    case Op::Sub: r = a - b; break;
    case Op::Mul: r = a * b; break;
    case Op::Div: r = a / b; break;
    // The remaining operators need truncation or zero checks, which Compute makes.
    default: return false;
    }
    // Both operands hold no references: the result takes the left operand's place.
    m.sp = leftAt;
    // The whole slot is rewritten, not just val: a VM_DOUBLE item has had no check of its kind,
    // and it has to become a proper full value when only the right operand was one.
    RValue& out = m.pValues[leftAt];
    out.val = r;
    out.flags = 0;
    out.kind = VALUE_REAL;
    m.pTypes[leftAt] = full ? VM_VARIABLE : VM_DOUBLE;
    return true;
}

// The right operand is popped first because it lies on top. Each exit releases what was taken so
// far, and after an error nothing is pushed, so the operands are gone without a result.
void Binary(uint32_t w, VMMachine& m, Op op, const OpText& t)
{
    if (FastReals(w, m, op)) return;
    Val right, left;
    if (!Take(m, int32_t((w >> 16) & 0xF), right)) return;
    if (!Take(m, int32_t((w >> 20) & 0xF), left))
    {
        // The right operand is already off the stack and owned here, so leaving without this would
        // leak the reference it may hold.
        Release(right);
        return;
    }
    bool reported = false;
    Result r{C_NONE};
    // The right operand is read first: whatever is wrong with it is reported before anything about the left.
    bool ok = CheckResolution(m, right, t.rightPrefix, t.mulTexts) && CheckString(m, t, right, true) &&
              CheckResolution(m, left, t.leftPrefix, t.mulTexts) && CheckString(m, t, left, false);
    if (ok)
    {
        ok = Compute(m, op, w, t, left, right, &r, &reported);
        if (!ok && !reported) VMError(&m, "%s", t.pair);
    }
    const bool full = left.full || right.full;
    // Released only after Compute, which reads string operands through borrowed pointers. A string
    // result is a record of its own and outlives them.
    Release(right);
    Release(left);
    if (ok) PushResult(m, r, full);
}

// Bits 8 to 11 of the instruction. Zero means the typed semantics; which other values mean the
// script semantics is decided by each entry point below.
int32_t Mode(uint32_t w)
{
    return int32_t((w >> 8) & 0xF);
}

// Reads an operand for the script-object semantics; an unset value reports the given text.
bool TakeValue(VMMachine& m, int32_t type, RValue* out)
{
    if (type > VM_STRING)
    {
        // Nothing is popped for such a type, and the operand counts as undefined.
        RValue_SetUndefined(out);
        return true;
    }
    RValue item;
    if (!VMStack::Pop(m, type, &item)) return false;
    // item is not released here: from now on out is the value that the caller must hand to
    // ReleaseValue.
    VMStack::ToValue(uint8_t(type), item, out);
    return true;
}

// Callers pass every temporary through this, whether it was filled or is still undefined; the
// ownership test sorts out those that need a release.
void ReleaseValue(RValue* v)
{
    if (RValue_CanOwn(v)) RValueRelease(v);
}

// The unset texts are thrown as reference errors, the convert texts as type errors.
struct ScriptTexts
{
    const char* unsetLeft;
    const char* unsetRight;
    const char* convertLeft;
    const char* convertRight;
};

// mode changes only the texts of Add. Mode 1 is the addition that may join strings, and the other
// modes add numbers.
ScriptTexts TextsFor(Op op, int32_t mode)
{
    switch (op)
    {
    case Op::Add:
        return mode == 1 ? ScriptTexts{"could not find variable before '+' operator", "could not find variable after '+' operator",
                                       "Could not convert left-hand-side of add operator to a number",
                                       "Could not convert right-hand-side of add operator to a number"}
                         : ScriptTexts{"could not find variable before '+'", "could not find variable after '+'",
                                       "Could not convert left-hand-side of add operator to a number # 2",
                                       "Could not convert right-hand-side of add operator to a number # 2"};
    case Op::Sub:
        return {"could not find variable before '-'", "could not find variable after '-'",
                "Could not convert left-hand-side of subtraction operator to a number",
                "Could not convert right-hand-side of subtraction operator to a number"};
    case Op::Mul:
        return {"could not find lhs variable on multiply", "could not find lhs variable on multiply",
                "Could not convert left-hand-side of '*' operator to a number",
                "Could not convert right-hand-side of '*' operator to a number"};
    case Op::Div:
        return {"could not find lhs variable on div", "could not find lhs variable on div",
                "Could not convert left-hand-side of '/' operator to a number",
                "Could not convert right-hand-side of '/' operator to a number"};
    case Op::Mod:
        return {"could not find lhs variable on mod", "could not find lhs variable on mod",
                "Could not convert left-hand-side of '%' operator to a number",
                "Could not convert right-hand-side of '%' operator to a number"};
    case Op::And:
        return {"could not find variable before '&'", "could not find variable after '&'",
                "Could not convert left-hand-side of '&' operator to a number",
                "Could not convert right-hand-side of '&' operator to a number"};
    case Op::Or:
        return {"could not find variable before '|'", "could not find variable after '|'",
                "DoOr - could not convert lhs expr to a number", "DoOr - could not convert rhs expr to a number"};
    case Op::Xor:
        return {"could not find variable before '^'", "could not find variable after '^'",
                "DoXor - could not convert lhs expr to a number", "DoXor - could not convert rhs expr to a number"};
    case Op::Shl:
        return {"could not find variable before '<<'", "could not find variable after '<<'",
                "Could not convert left-hand-side of '<<' operator to a number",
                "Could not convert right-hand-side of '<<' operator to a number"};
    // Serves Shr. Rem does not come here, because VM_DoRem always takes the typed path.
    default:
        return {"could not find variable before '>>'", "could not find variable after '>>'",
                "Could not convert left-hand-side of '>>' operator to a number",
                "Could not convert right-hand-side of '>>' operator to a number"};
    }
}

// Converts both operands into x and y, combines them and pushes the result unless a step failed.
// The left side is converted before the right, so with two bad operands the left one's error is
// thrown and the right one is not converted at all.
void ScriptBinary(VMMachine& m, Op op, uint32_t w, const char* /*name*/)
{
    const int32_t mode = Mode(w);
    const ScriptTexts texts = TextsFor(op, mode);
    RValue right, left;
    if (!TakeValue(m, int32_t((w >> 16) & 0xF), &right)) return;
    if (!TakeValue(m, int32_t((w >> 20) & 0xF), &left))
    {
        ReleaseValue(&right);
        return;
    }
    RValue result;
    RValue_SetUndefined(&result);
    // Undefined from the start, so the releases at the end can run on every path, even when a
    // conversion was skipped.
    RValue x, y;
    RValue_SetUndefined(&x);
    RValue_SetUndefined(&y);
    bool ok = true;
    if (left.Kind() == VALUE_UNSET)
        JS_ThrowReferenceError(texts.unsetLeft), ok = false;
    else if (right.Kind() == VALUE_UNSET)
        JS_ThrowReferenceError(texts.unsetRight), ok = false;
    // Does nothing once ok is false, which keeps the second conversion and its side effects from
    // running after a failure. text is thrown only for JS_NOT_CONVERTIBLE; other failing statuses
    // just stop the operation.
    auto convert = [&](int32_t (*f)(RValue*, const RValue*), RValue* outValue, const RValue* in, const char* text) {
        if (!ok) return;
        int32_t status = f(outValue, in);
        if (status == JS_NOT_CONVERTIBLE) JS_ThrowTypeError(text);
        if (status != JS_OK) ok = false;
    };
    // The script's own "+": both sides are reduced to primitives, then joined if either is a
    // string and added otherwise. So "1" + 2 gives "12", while 1 + 2 gives 3.
    if (ok && op == Op::Add && mode == 1)
    {
        RValue pl, pr;
        RValue_SetUndefined(&pl);
        RValue_SetUndefined(&pr);
        int32_t status = F_JS_ToPrimitive(&pl, &left, JS_HINT_NONE);
        // Remembered because status is reused for the right side, and the error text below has to
        // name the side that failed.
        const bool leftFailed = status != JS_OK;
        if (status == JS_OK) status = F_JS_ToPrimitive(&pr, &right, JS_HINT_NONE);
        if (status == JS_NOT_CONVERTIBLE)
            JS_ThrowTypeError(leftFailed ? "Could not convert left-hand-side of add operator to a primitive"
                                         : "Could not convert right-hand-side of add operator to a primitive");
        if (status != JS_OK) ok = false;
        if (ok && (pl.Kind() == VALUE_STRING || pr.Kind() == VALUE_STRING))
        {
            convert(F_JS_ToString, &x, &pl, texts.convertLeft);
            convert(F_JS_ToString, &y, &pr, texts.convertRight);
            // A join past the longest string is the script's own error, as the typed form refuses it.
            const int64_t total = ok ? JoinedLength(x.pRefString, y.pRefString) : 0;
            // total stays 0 after a failed conversion, since x or y may then hold no string to
            // measure.
            if (total > kMaxStringBytes)
            {
                char message[96];
                std::snprintf(message, sizeof message, "the joined string would be %lld bytes",
                              static_cast<long long>(total));
                JS_ThrowRangeError(message);
                ok = false;
            }
            if (ok)
            {
                RefString* joined = Concatenate(x.pRefString, y.pRefString);
                result.v64 = 0;
                result.pRefString = joined;
                result.flags = 0;
                result.kind = VALUE_STRING;
            }
        }
        else
        {
            // Works on the primitives and not on left and right again, so an object's own
            // conversion code does not run twice.
            convert(F_JS_ToNumber, &x, &pl, texts.convertLeft);
            convert(F_JS_ToNumber, &y, &pr, texts.convertRight);
            if (ok) result.val = x.val + y.val, result.flags = 0, result.kind = VALUE_REAL;
        }
        ReleaseValue(&pl);
        ReleaseValue(&pr);
    }
    else if (op == Op::And || op == Op::Or || op == Op::Xor || op == Op::Shl || op == Op::Shr)
    {
        // Bit 15 selects the zero-filling shift, for which the left side is read as unsigned. -1
        // shifted by 0 then gives 4294967295; without the bit it stays -1.
        const bool unsignedShift = op == Op::Shr && (w & 0x8000u) != 0;
        convert(unsignedShift ? JS_ToUint32 : JS_ToInt32, &x, &left, texts.convertLeft);
        convert(op == Op::Shr ? JS_ToUint32 : JS_ToInt32, &y, &right, texts.convertRight);
        if (ok)
        {
            // The conversions leave their integer as a real in val. 64 bits hold both the signed
            // and the unsigned 32-bit range, so this cast loses nothing.
            const int64_t a = int64_t(x.val), b = int64_t(y.val);
            double v = 0;
            switch (op)
            {
            case Op::And: v = double(int32_t(a & b)); break;
            case Op::Or: v = double(int32_t(a | b)); break;
            case Op::Xor: v = double(int32_t(a ^ b)); break;
            // The count is taken modulo 32, so 33 shifts by 1. Shifting the unsigned word avoids
            // overflow, and the signed cast then makes 1 << 31 come out as -2147483648.
            case Op::Shl: v = double(int32_t(uint32_t(a) << (b & 31))); break;
            default:
                v = unsignedShift ? double(uint32_t(a) >> (b & 31)) : double(int32_t(a) >> (b & 31));
                break;
            }
            result.val = v, result.flags = 0, result.kind = VALUE_REAL;
        }
    }
    else
    {
        // Sub, Mul, Div, Mod and the additions outside mode 1 work on reals whatever the operands
        // were, so a string operand is converted to a number and not joined.
        convert(F_JS_ToNumber, &x, &left, texts.convertLeft);
        convert(F_JS_ToNumber, &y, &right, texts.convertRight);
        if (ok)
        {
            double a = x.val, b = y.val, v = 0;
            switch (op)
            {
            case Op::Add: v = a + b; break;
            case Op::Sub: v = a - b; break;
            case Op::Mul: v = a * b; break;
            // Division by zero raises no error here, unlike integer division in Compute: 1 / 0
            // gives infinity.
            case Op::Div: v = a / b; break;
            default:
                // The branch for Mod. The special cases are settled before fmod: NaN on either
                // side, an infinite left or a zero right gives NaN, while an infinite right or a
                // zero left returns a itself, so -0.0 keeps its sign. Otherwise the sign follows
                // the left side: -7 % 3 gives -1.
                if (std::isnan(a) || std::isnan(b) || std::isinf(a) || b == 0.0)
                    v = std::bit_cast<double>(uint64_t(0x7FFFFFFFFFFFFFFFull));
                else if (std::isinf(b) || a == 0.0)
                    v = a;
                else
                    v = std::fmod(a, b);
                break;
            }
            result.val = v, result.flags = 0, result.kind = VALUE_REAL;
        }
    }
    // The releases run after failures as well; only the push depends on ok. x and y may hold
    // converted strings, which a joined result does not share because Concatenate made a new
    // record.
    ReleaseValue(&x);
    ReleaseValue(&y);
    ReleaseValue(&left);
    ReleaseValue(&right);
    if (ok) VMStack::PushValue(m, result);
}

// The OpText table serves only the typed path; the script path gets its texts from TextsFor.
void Dispatch(uint32_t w, VMMachine& m, Op op, const OpText& t, bool scriptMode)
{
    if (scriptMode)
        ScriptBinary(m, op, w, nullptr);
    else
        Binary(w, m, op, t);
}
} // namespace

void VM_DoAdd(uint32_t w, VMMachine& m)
{
    // Any non-zero mode goes to the script path, where mode 1 may join strings and the others only
    // add numbers.
    Dispatch(w, m, Op::Add, kAdd, Mode(w) != 0);
}
void VM_DoSub(uint32_t w, VMMachine& m)
{
    // Only mode 1 means script semantics here, as for Mul, Div and Mod. Other values take the
    // typed path, unlike in Add and the bitwise operators.
    Dispatch(w, m, Op::Sub, kSub, Mode(w) == 1);
}
void VM_DoMul(uint32_t w, VMMachine& m)
{
    Dispatch(w, m, Op::Mul, kMul, Mode(w) == 1);
}
void VM_DoDiv(uint32_t w, VMMachine& m)
{
    Dispatch(w, m, Op::Div, kDiv, Mode(w) == 1);
}
void VM_DoRem(uint32_t w, VMMachine& m)
{
    // Rem has no script form, so its mode bits are ignored.
    Dispatch(w, m, Op::Rem, kRem, false);
}
void VM_DoMod(uint32_t w, VMMachine& m)
{
    Dispatch(w, m, Op::Mod, kMod, Mode(w) == 1);
}
void VM_DoAnd(uint32_t w, VMMachine& m)
{
    // Any non-zero mode is the script form, as for Or, Xor and the shifts.
    Dispatch(w, m, Op::And, kAnd, Mode(w) != 0);
}
void VM_DoOr(uint32_t w, VMMachine& m)
{
    Dispatch(w, m, Op::Or, kOr, Mode(w) != 0);
}
void VM_DoXor(uint32_t w, VMMachine& m)
{
    Dispatch(w, m, Op::Xor, kXor, Mode(w) != 0);
}
void VM_DoShl(uint32_t w, VMMachine& m)
{
    Dispatch(w, m, Op::Shl, kShl, Mode(w) != 0);
}
void VM_DoShr(uint32_t w, VMMachine& m)
{
    // Mode covers bits 8 to 11 only, so the flag in bit 15 has no part in this choice and reaches
    // either path inside w.
    Dispatch(w, m, Op::Shr, kShr, Mode(w) != 0);
}

namespace
{
// "neg" and "not" in their typed form: the top item is rewritten in place.
void Unary(uint32_t w, VMMachine& m, bool negate)
{
    // The item keeps its type and its place, so nothing is popped, pushed or released. An operand
    // that cannot be changed is reported and left as it was.
    const int32_t type = int32_t((w >> 16) & 0xF);
    if (type > VM_STRING) return;
    RValue* item = nullptr;
    if (!VMStack::Peek(m, type, 0, &item)) return;
    const char* name = negate ? "DoNeg" : "DoNot";
    switch (type)
    {
    case VM_DOUBLE:
        // "Not" on a real is bitwise: the value is cut to a 64-bit integer, complemented and
        // turned back, so 5.7 gives ~5 = -6.0.
        if (negate)
            item->val = -item->val;
        else
            item->val = double(~TruncI64(item->val));
        return;
    case VM_FLOAT:
    {
        float f;
        // A float item is kept as its bit pattern in v32, so it is copied out and back as bytes
        // and not read through val.
        std::memcpy(&f, &item->v32, 4);
        f = negate ? -f : float(~TruncI32(double(f)));
        std::memcpy(&item->v32, &f, 4);
        return;
    }
    case VM_INT:
        // Negated as an unsigned word, so -2147483648 wraps to itself where a signed negation
        // would overflow.
        item->v32 = negate ? int32_t(0u - uint32_t(item->v32)) : ~item->v32;
        return;
    case VM_LONG:
        item->v64 = negate ? int64_t(0ull - uint64_t(item->v64)) : ~item->v64;
        return;
    case VM_BOOL:
        // For a boolean item "not" is logical: any non-zero word gives 0. The numeric types get
        // the bitwise complement instead.
        item->v32 = negate ? int32_t(0u - uint32_t(item->v32)) : (item->v32 == 0 ? 1 : 0);
        return;
    case VM_STRING:
        VMError(&m, "%s :: %s", name, kStringText);
        return;
    default:
        break;
    }
    // A full value is told apart by its kind. VALUE_BOOL is stored as a real and handled as one,
    // so "not" is the bitwise form there.
    switch (item->kind)
    {
    case VALUE_REAL:
    case VALUE_BOOL:
        if (negate)
            item->val = -item->val;
        else
            item->val = double(~TruncI64(item->val));
        return;
    case VALUE_INT32:
        item->v32 = negate ? int32_t(0u - uint32_t(item->v32)) : ~item->v32;
        return;
    case VALUE_INT64:
        item->v64 = negate ? int64_t(0ull - uint64_t(item->v64)) : ~item->v64;
        return;
    default:
        break;
    }
    // "neg" names arrays, pointers, undefined values and strings in its message. "not" names only
    // strings and arrays and reports other kinds as malformed.
    if (negate)
    {
        const char* text = item->kind == VALUE_ARRAY       ? "illegal array use"
                           : item->kind == VALUE_PTR       ? "illegal pointer use"
                           : item->kind == VALUE_UNDEFINED ? "undefined value"
                           : item->kind == VALUE_STRING    ? kStringText
                                                           : "Malformed variable";
        VMError(&m, "DoNeg :1: %s", text);
    }
    else if (item->kind == VALUE_STRING)
        VMError(&m, "DoNot :: %s", kStringText);
    else
        VMError(&m, "DoNot :: %s", item->kind == VALUE_ARRAY ? "illegal array use" : "Malformed variable");
}

// Reached with mode 1 or 2. For negate, mode 1 negates the converted number and mode 2 only
// converts it. Otherwise, mode 1 is the logical not, which pushes a boolean item, and mode 2 is
// the bitwise complement of a 32-bit integer.
void ScriptUnary(uint32_t w, VMMachine& m, bool negate)
{
    const int32_t mode = Mode(w);
    RValue value;
    if (!TakeValue(m, int32_t((w >> 16) & 0xF), &value)) return;
    RValue n;
    RValue_SetUndefined(&n);
    if (value.Kind() == VALUE_UNSET)
    {
        JS_ThrowReferenceError(negate ? (mode == 1 ? "could not find lhs variable in unary-" : "could not find lhs variable in unary - #2")
                                      : (mode == 1 ? "could not find lhs variable in logical not" : "could not find lhs variable in binary not"));
    }
    else if (!negate && mode == 1)
        VMStack::PushInt(m, VM_BOOL, JS_ToBoolean(&value) ? 0 : 1);
    else
    {
        const int32_t status = negate ? F_JS_ToNumber(&n, &value) : JS_ToInt32(&n, &value);
        if (status == JS_NOT_CONVERTIBLE)
            JS_ThrowTypeError(negate ? "Unary - could not convert expr to a number" : "Unary ~ could not convert expr to a number");
        else if (status == JS_OK)
        {
            RValue r;
            r.flags = 0;
            r.kind = VALUE_REAL;
            // In the last branch a NaN is not negated but replaced by one fixed bit pattern, so
            // its sign bit does not depend on the input.
            if (!negate)
                r.val = double(~int32_t(n.val));
            else if (mode == 2)
                r.val = n.val;
            else
                r.val = std::isnan(n.val) ? std::bit_cast<double>(uint64_t(0x7FFFFFFFFFFFFFFFull)) : -n.val;
            VMStack::PushValue(m, r);
        }
    }
    ReleaseValue(&n);
    ReleaseValue(&value);
}
} // namespace

void VM_DoNeg(uint32_t w, VMMachine& m)
{
    // Modes 1 and 2 are tested by value, so 3 and above take the typed path, unlike in VM_DoAnd,
    // where any non-zero mode is the script form. VM_DoNot does the same.
    const int32_t mode = Mode(w);
    if (mode == 1 || mode == 2)
        ScriptUnary(w, m, true);
    else
        Unary(w, m, true);
}

void VM_DoNot(uint32_t w, VMMachine& m)
{
    const int32_t mode = Mode(w);
    if (mode == 1 || mode == 2)
        ScriptUnary(w, m, false);
    else
        Unary(w, m, false);
}

// Comparison.

namespace
{
// Comparison has its own codes because it pairs more than Compute does: arrays, pointers and
// objects become S_L and can be compared, and an undefined value is a code of its own and not an
// error.
enum SetCode : uint8_t
{
    S_D,
    S_I,
    S_L,
    S_B,
    S_S,
    S_U, // pairs with nothing
};

// A decoded view of a Val that owns nothing: s belongs to the popped item and must not be used
// after Release.
struct SetVal
{
    SetCode code = S_U;
    double d = 0;
    int32_t i = 0;
    int64_t l = 0;
    const RefString* s = nullptr;
};

// Fails only for a full value whose kind is not listed, after reporting malformed. Undefined
// values and float items succeed as S_U, so comparing them is no error.
bool ResolveSet(VMMachine& m, const Val& v, SetVal* out, const char* malformed)
{
    if (!v.item)
    {
        out->code = S_U;
        return true;
    }
    switch (v.type)
    {
    case VM_DOUBLE: out->code = S_D, out->d = v.raw.val; return true;
    case VM_INT: out->code = S_I, out->i = v.raw.v32; return true;
    case VM_LONG: out->code = S_L, out->l = v.raw.v64; return true;
    case VM_BOOL: out->code = S_B, out->i = v.raw.v32; return true;
    case VM_STRING: out->code = S_S, out->s = v.raw.pRefString; return true;
    case VM_VARIABLE: break;
    default: out->code = S_U; return true;
    }
    switch (v.raw.kind)
    {
    case VALUE_REAL:
    case VALUE_BOOL: out->code = S_D, out->d = v.raw.val; return true;
    case VALUE_STRING: out->code = S_S, out->s = v.raw.pRefString; return true;
    // Records and objects compare by identity: the whole address, so two records never look alike.
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_OBJECT: out->code = S_L, out->l = v.raw.v64; return true;
    case VALUE_INT32: out->code = S_I, out->i = v.raw.v32; return true;
    case VALUE_INT64: out->code = S_L, out->l = v.raw.v64; return true;
    case VALUE_UNDEFINED: out->code = S_U; return true;
    default:
        VMError(&m, "%s", malformed);
        return false;
    }
}

// Looks only at whether there is a record, not at its characters, so an empty string that has a
// record counts as well.
bool HasText(const RefString* s)
{
    return s != nullptr;
}

// Kinds 1 to 6 are <, <=, ==, !=, >= and >; any other kind answers 0. c is read as strcmp returns
// it, so only its sign matters and not its size.
int32_t CompareOrder(int32_t kind, int32_t c)
{
    switch (kind)
    {
    case 1: return c < 0;
    case 2: return c <= 0;
    case 3: return c == 0;
    case 4: return c != 0;
    case 5: return c >= 0;
    case 6: return c > 0;
    default: return 0;
    }
}

// The pair of codes picks the rule. Two strings compare by their text; the numeric rules reduce
// the pair to a difference x, which VM_CompareDifference judges against kind.
int32_t TypedCompare(int32_t kind, const SetVal& a, const SetVal& b)
{
    const SetCode L = a.code, R = b.code;
    auto real = [](const SetVal& v) { return v.code == S_D ? v.d : v.code == S_L ? double(v.l) : double(v.i); };
    if (L == S_S && R == S_S)
    {
        // A missing text is replaced by an empty one, so strcmp is not given a null pointer.
        const char* ta = a.s != nullptr && a.s->m_pText != nullptr ? a.s->m_pText : "";
        const char* tb = b.s != nullptr && b.s->m_pText != nullptr ? b.s->m_pText : "";
        int c;
        // A string without text equals an empty one and lies after any non-empty one, on either side.
        if ((a.s == nullptr || a.s->m_pText == nullptr) != (b.s == nullptr || b.s->m_pText == nullptr) &&
            (*ta != '\0' || *tb != '\0'))
            c = 1;
        else
            c = std::strcmp(ta, tb);
        return CompareOrder(kind, c);
    }
    double x;
    bool numeric = true;
    if ((L == S_D && (R == S_D || R == S_I || R == S_L)) || ((L == S_I || L == S_L) && R == S_D))
        x = VM_RealDifference(real(a), real(b));
    else if ((L == S_I || L == S_B) && (R == S_I || R == S_B))
        x = double(int32_t(uint32_t(a.i) - uint32_t(b.i)));
    else if ((L == S_I || L == S_L) && (R == S_I || R == S_L))
        x = double(int64_t(uint64_t(L == S_L ? a.l : int64_t(a.i)) - uint64_t(R == S_L ? b.l : int64_t(b.i))));
    else if ((L == S_D && R == S_B) || (L == S_B && R == S_D))
    {
        // Cut to a whole number of 32 bits; a difference past that range keeps its sign and a NaN stays one.
        const double difference = (L == S_D ? a.d : double(a.i)) - (R == S_D ? b.d : double(b.i));
        // The cut drops fractions, so 1.9 against true leaves 0.9, which becomes 0. The clamp has
        // to come first: TruncI32 alone turns a difference of 1e10 into INT32_MIN and so reverses
        // its sign.
        x = std::isnan(difference) ? difference : double(TruncI32(std::clamp(difference, double(INT32_MIN), double(INT32_MAX))));
    }
    else if (L == S_B && R == S_S)
        x = double(a.i) - (HasText(b.s) ? 1.0 : 0.0);
    else if (L == S_S && R == S_B)
        x = (HasText(a.s) ? 1.0 : 0.0) - double(b.i);
    else
        numeric = false;
    // A pair without a rule satisfies only !=. As S_U pairs with nothing, that holds for two
    // undefined values too.
    if (!numeric) return kind == 4 ? 1 : 0;
    return VM_CompareDifference(kind, x);
}
} // namespace

// Kinds 1 to 6 are the typed comparisons listed in CompareOrder, and kind 0 answers 0. From 7 on
// they are script comparisons: 7 is <, 8 is >, 9 is <=, 10 is >=, 11 is "in", 12 and 13 are loose
// equality and its opposite, 14 and 15 the strict pair. A completed comparison pushes one VM_BOOL
// item; after an error nothing is pushed.
void VM_DoSet(uint32_t w, VMMachine& m)
{
    const int32_t kind = int32_t((w >> 8) & 0xF);
    if (kind >= 7)
    {
        // Script-object comparisons: equality and ordering through the script runtime's conversions.
        RValue right, left;
        if (!TakeValue(m, int32_t((w >> 16) & 0xF), &right)) return;
        if (!TakeValue(m, int32_t((w >> 20) & 0xF), &left))
        {
            ReleaseValue(&right);
            return;
        }
        // Tested before any conversion runs. When both sides are unset, the left one is named.
        if (left.Kind() == VALUE_UNSET || right.Kind() == VALUE_UNSET)
        {
            const bool l = left.Kind() == VALUE_UNSET;
            const char* text = kind == 11   ? (l ? "could not find variable before 'in'" : "could not find variable after 'in'")
                               : kind >= 14 ? (l ? "could not find variable before '==='/'!=='" : "could not find variable after '==='/'!=='")
                               : kind >= 12 ? (l ? "could not find variable before comparison" : "could not find variable after comparison")
                                            : "could not find variable in comparison";
            JS_ThrowReferenceError(text);
        }
        else if (kind == 11)
        {
            if (right.Kind() != VALUE_OBJECT)
                JS_ThrowTypeError("right-hand side of in operator must be an object");
            else
            {
                RValue key;
                RValue_SetUndefined(&key);
                const int32_t status = F_JS_ToString(&key, &left);
                if (status == JS_NOT_CONVERTIBLE)
                    JS_ThrowTypeError("could not convert left-hand side of in operator to a string");
                else if (status == JS_OK)
                {
                    // Presence only, own or inherited: an accessor is there whatever its getter would answer,
                    // and the getter does not run.
                    const char* name = RValueStringPtr(&key);
                    VMStack::PushInt(m, VM_BOOL, JS_HasProperty(right.pObj, name != nullptr ? name : "") ? 1 : 0);
                }
                // Released only after the lookup, because name may point into the text of key.
                ReleaseValue(&key);
            }
        }
        else
        {
            RValue a, b;
            RValue_SetUndefined(&a);
            RValue_SetUndefined(&b);
            int32_t answer = 0;
            int32_t status = JS_OK;
            // Comparing with kind == 14 keeps the answer for 14 and inverts it for 15. The loose
            // pair below does the same with 12 and 13.
            if (kind >= 14)
                answer = JS_StrictEquals(&left, &right) == (kind == 14);
            else if (kind >= 12)
            {
                status = JS_AbstractEquals(&a, &left, &right);
                // Computed even when the call failed; the answer is used further down only if
                // status is JS_OK.
                answer = (a.val != 0.0) == (kind == 12);
            }
            else
            {
                // x < y and x >= y compare (x, y) left first; x > y and x <= y compare (y, x).
                const bool leftFirst = kind == 7 || kind == 10;
                // All four orderings are built on "less than", by swapping the operands, inverting
                // the answer or both. The last argument tells the runtime whether the first value
                // passed is the left operand, which is false after a swap.
                status = leftFirst ? JS_RelationalCompare(&a, &left, &right, true)
                                   : JS_RelationalCompare(&a, &right, &left, false);
                const bool undefined = a.Kind() == VALUE_UNDEFINED;
                // An undefined result, as a NaN gives, makes all four orderings false. Otherwise 7
                // and 8 take the "less than" answer and 9 and 10 its opposite: 3 <= 3 asks whether
                // 3 < 3, gets 0 and so answers 1.
                answer = kind <= 8 ? !undefined && a.val != 0.0 : !undefined && a.val != 1.0;
            }
            ReleaseValue(&a);
            ReleaseValue(&b);
            if (status == JS_OK) VMStack::PushInt(m, VM_BOOL, answer);
        }
        ReleaseValue(&left);
        ReleaseValue(&right);
        return;
    }
    {
        double a, b;
        bool full = false;
        const uint8_t rightType = uint8_t((w >> 16) & 0xF), leftType = uint8_t((w >> 20) & 0xF);
        // A shortcut for two reals. Kind 0 is kept out and gets its fixed answer of 0 on the
        // general path.
        if (kind >= 1 && RealOperand(m, m.sp, rightType, &b, &full) && RealOperand(m, m.sp + 1, leftType, &a, &full))
        {
            // Reals hold no references, so stepping sp over both is a complete pop. It has to come
            // before the push, which would otherwise land on top of the operands.
            m.sp += 2;
            VMStack::PushInt(m, VM_BOOL, VM_CompareDifference(kind, VM_RealDifference(a, b)));
            return;
        }
    }
    Val right, left;
    if (!Take(m, int32_t((w >> 16) & 0xF), right)) return;
    if (!Take(m, int32_t((w >> 20) & 0xF), left))
    {
        Release(right);
        return;
    }
    SetVal a, b;
    // The right operand is checked first and stops the test, so two malformed operands give one
    // message.
    const bool ok = ResolveSet(m, right, &b, "DoSet :1: Malformed variable") &&
                    ResolveSet(m, left, &a, "DoSet :2: Malformed variable");
    // Worked out before the releases, because a and b borrow the strings of the popped items.
    const int32_t answer = ok && kind != 0 ? TypedCompare(kind, a, b) : 0;
    Release(right);
    Release(left);
    if (ok) VMStack::PushInt(m, VM_BOOL, answer);
}

// Conversion.

namespace
{
// Used for text parsed by strtoll, where out-of-range numbers stop at the limits: "99999999999"
// gives 2147483647. A real of that size goes through TruncI32 and gives INT32_MIN.
int32_t ClampI32(long long v)
{
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

// Declared apart from its body to carry the format attribute, which lets the compiler check the
// arguments against the format.
RefString* FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
RefString* FormatString(const char* format, ...)
{
    // The formats in use are %g, %d and a 64-bit decimal, whose longest output is the 20
    // characters of -9223372036854775808. vsnprintf would cut anything longer.
    char text[64];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return new RefString(text);
}
} // namespace

// Bits 16 to 19 name the source type and bits 20 to 23 the destination. Bits 8 and 9 ask for the
// script conversions, to a boolean and to a number; with both set, the boolean wins.
void VM_DoConv(uint32_t w, VMMachine& m)
{
    const int32_t from = int32_t((w >> 16) & 0xF);
    const int32_t to = int32_t((w >> 20) & 0xF);
    if ((w & 0x300u) != 0)
    {
        RValue value;
        if (!TakeValue(m, from, &value)) return;
        if (value.Kind() == VALUE_UNSET)
            JS_ThrowReferenceError("could not find lhs variable on conv");
        else if ((w & 0x100u) != 0)
            VMStack::PushInt(m, VM_BOOL, JS_ToBoolean(&value) ? 1 : 0);
        else
        {
            RValue n;
            RValue_SetUndefined(&n);
            const int32_t status = F_JS_ToNumber(&n, &value);
            if (status == JS_NOT_CONVERTIBLE) JS_ThrowTypeError("DoConv - could not convert expr to a number");
            if (status == JS_OK)
            {
                RValue r;
                r.val = n.val, r.flags = 0, r.kind = VALUE_REAL;
                VMStack::PushValue(m, r);
            }
            ReleaseValue(&n);
        }
        ReleaseValue(&value);
        return;
    }
    if (from > VM_STRING)
    {
        VMError(&m, "DoConv :: Execution Error");
        return;
    }
    RValue* top = nullptr;
    // Only peeked at, so the error returns below leave the stack as it was; the item is taken off
    // once source and destination are both accepted.
    if (!VMStack::Peek(m, from, 0, &top)) return;
    // The source as one of the item types; a full value takes part as what it resolves to.
    int32_t source = from;
    // A plain copy, needed because the push at the end may write over the slot that top points to.
    RValue value = *top;
    if (from == VM_VARIABLE)
    {
        switch (top->kind)
        {
        case VALUE_REAL:
        case VALUE_BOOL: source = VM_DOUBLE; break;
        case VALUE_STRING: source = VM_STRING; break;
        case VALUE_INT32: source = VM_INT; break;
        case VALUE_INT64: source = VM_LONG; break;
        case VALUE_UNDEFINED:
        case VALUE_NULL: source = VM_BOOL; break;
        case VALUE_ARRAY: VMError(&m, "DoConv :1: illegal array use"); return;
        case VALUE_PTR: VMError(&m, "DoConv :1: illegal pointer use"); return;
        case VALUE_UNSET:
            // A script exception: the value stays where it is for the handler that unwinds the stack.
            JS_ThrowReferenceError("DoConv :1: Could not find variable");
            return;
        default: VMError(&m, "DoConv :1: Malformed variable"); return;
        }
    }
    // The source is read before the destination is looked at.
    if (to > VM_STRING)
    {
        VMError(&m, "DoConv :: Execution Error");
        return;
    }
    // From here the item is off the stack and value stands for it. Its type is saved first, since
    // the slot is marked empty and then reused by the push, while the release at the end still
    // needs that type.
    const uint8_t itemType = m.pTypes[m.sp];
    ++m.sp;
    m.pTypes[m.sp - 1] = VM_EMPTY;

    double d = 0;
    float f = 0;
    int32_t i = 0;
    int64_t l = 0;
    const char* text = nullptr;
    const RefString* record = source == VM_STRING ? value.pRefString : nullptr;
    // Read by source and not by itemType: a full value holding a string is handled as VM_STRING
    // here, yet must still be released as a full value.
    switch (source)
    {
    case VM_DOUBLE: d = value.val; break;
    case VM_FLOAT: std::memcpy(&f, &value.v32, 4); break;
    case VM_INT:
    case VM_BOOL: i = value.v32; break;
    case VM_LONG: l = value.v64; break;
    default: text = record != nullptr && record->m_pText != nullptr ? record->m_pText : ""; break;
    }
    // The number that the double, float and full-value destinations share. It stays 0.0 for a
    // string, because those destinations parse the text themselves or take over the record.
    const double asReal = source == VM_DOUBLE ? d : source == VM_FLOAT ? double(f) : source == VM_INT ? double(i)
                          : source == VM_LONG ? double(l) : source == VM_BOOL ? (i != 0 ? 1.0 : 0.0) : 0.0;
    // Cleared only where the string record itself moves into the result. Its reference goes along,
    // and releasing it as well would take the record away from the new item.
    bool releaseSource = true;
    switch (to)
    {
    case VM_DOUBLE:
        // atof reads the leading number and stops there: "12abc" gives 12, and text without a
        // number gives 0.
        VMStack::PushReal(m, source == VM_STRING ? std::atof(text) : asReal);
        break;
    case VM_FLOAT:
    {
        // A 64-bit integer is cast straight to float, so it is rounded once and not a second time
        // by way of a double.
        float out = source == VM_STRING ? float(std::atof(text))
                    : source == VM_FLOAT ? f
                    : source == VM_LONG  ? float(l)
                                         : float(asReal);
        // The float travels as its bits in v32 with the other half cleared, the same layout that
        // Unary reads.
        RValue v;
        v.v64 = 0;
        std::memcpy(&v.v32, &out, 4);
        v.flags = 0;
        v.kind = VALUE_REAL;
        VMStack::PushRaw(m, VM_FLOAT, v);
        break;
    }
    case VM_INT:
    {
        // Each source has its own overflow rule: reals out of range give INT32_MIN, a 64-bit
        // integer keeps its low 32 bits, so 4294967297 gives 1, and decimal text stops at the
        // 32-bit limits.
        int32_t out = source == VM_DOUBLE  ? TruncI32(d)
                      : source == VM_FLOAT ? TruncI32(double(f))
                      : source == VM_INT   ? i
                      : source == VM_LONG  ? int32_t(uint32_t(uint64_t(l)))
                      : source == VM_BOOL  ? (i != 0 ? 1 : 0)
                                           : ClampI32(std::strtoll(text, nullptr, 10));
        VMStack::PushInt(m, VM_INT, out);
        break;
    }
    case VM_LONG:
    {
        int64_t out = source == VM_DOUBLE  ? TruncI64(d)
                      : source == VM_FLOAT ? TruncI64(double(f))
                      : source == VM_INT   ? int64_t(i)
                      : source == VM_LONG  ? l
                      : source == VM_BOOL  ? (i != 0 ? 1 : 0)
                                           : int64_t(ClampI32(std::strtoll(text, nullptr, 10)));
        VMStack::PushLong(m, out);
        break;
    }
    case VM_BOOL:
    {
        // What counts as true depends on the source: a real must be above 0.5, so 0.5 is false; an
        // integer must be positive, so -1 is false; a boolean may be any non-zero word; text must
        // be exactly "true".
        int32_t out = source == VM_DOUBLE  ? d > 0.5
                      : source == VM_FLOAT ? double(f) > 0.5
                      : source == VM_INT   ? i > 0
                      : source == VM_LONG  ? l > 0
                      : source == VM_BOOL  ? i != 0
                                           : std::strcmp(text, "true") == 0;
        VMStack::PushInt(m, VM_BOOL, out);
        break;
    }
    case VM_VARIABLE:
    {
        RValue v;
        v.v64 = 0;
        v.flags = 0;
        // The record moves into the full value without a copy, hence no release of the source
        // afterwards.
        if (source == VM_STRING)
        {
            v.pRefString = value.pRefString;
            v.kind = VALUE_STRING;
            releaseSource = false;
        }
        else if (source == VM_BOOL)
        {
            v.val = i != 0 ? 1.0 : 0.0;
            v.kind = VALUE_BOOL;
        }
        else
        {
            // Integers end up as VALUE_REAL too, so a 64-bit source beyond 2^53 is rounded, and a
            // later operator sees a real.
            v.val = asReal;
            v.kind = VALUE_REAL;
        }
        VMStack::PushValue(m, v);
        break;
    }
    case VM_STRING:
    {
        // Reals are printed with %g, which keeps six significant digits: 3.14159265 becomes
        // "3.14159" and 1234567 becomes "1.23457e+06". A string source goes back as the same
        // record.
        RefString* out;
        if (source == VM_STRING)
        {
            out = value.pRefString;
            releaseSource = false;
        }
        else if (source == VM_DOUBLE || source == VM_FLOAT)
            out = FormatString("%g", asReal);
        else if (source == VM_INT)
            out = FormatString("%d", i);
        else if (source == VM_LONG)
            out = FormatString("%" PRId64, l);
        else
            out = new RefString(i != 0 ? "true" : "false");
        VMStack::PushString(m, out);
        break;
    }
    default:
        break;
    }
    // Comes last because text points into the source's record, which the string branches above
    // still read.
    if (releaseSource) VMStack::ReleaseItem(itemType, &value);
}

void VM_DoPopNull(uint32_t w, VMMachine& m)
{
    // Words with a top byte of 0xFF are handed on whole to VM_DoBreak, before their type bits are
    // read and with nothing popped here.
    if (w >= 0xFF000000u)
    {
        VM_DoBreak(w, m);
        return;
    }
    const int32_t type = int32_t((w >> 16) & 0xF);
    // Such a type has no item on the stack, so there is nothing to discard.
    if (type > VM_STRING) return;
    RValue item;
    if (!VMStack::Pop(m, type, &item)) return;
    // An unset value is reported as a script exception; the item is discarded all the same.
    if (type == VM_VARIABLE && item.Kind() == VALUE_UNSET) JS_ThrowReferenceError("DoPopNull : Could not find variable");
    // Popping only takes the item off the stack; this gives back the reference it may hold.
    VMStack::ReleaseItem(uint8_t(type), &item);
}

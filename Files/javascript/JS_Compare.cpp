// Abstract equality (== and !=), the abstract relational comparison (<, >, <=, >=) and the default order of
// Array.prototype.sort, with the conversions and TypeErrors they call for.
#include "Files/javascript/JS_Runtime.h"

#include <cmath>
#include <cstring>

namespace
{
// Compares two script values for loose equality, for order and for sorting. Loose equality settles
// operands of the same kind at once; for certain mixed pairs it converts one side through a helper
// that calls it again, until the kinds match or no rule applies. The relational comparison first
// turns both operands into primitives, then orders them as texts, as integers or as doubles.
// Sorting orders by text alone. Conversions can run script code and fail, so a status other than
// JS_OK goes back to the caller after the temporaries are released.
inline bool IsNumberKind(uint32_t k)
{
    return k == VALUE_REAL;
}

bool IsIntegerKind(uint32_t k)
{
    return k == VALUE_INT32 || k == VALUE_INT64;
}

int64_t IntegerOf(const RValue* v)
{
    return v->Kind() == VALUE_INT64 ? v->v64 : int64_t{v->v32};
}

// 2^63 is exact as a double, while the largest int64_t is not and would round up to it. It is
// therefore the first real too large to cast.
constexpr double kTwoTo63 = 9223372036854775808.0;

// Whether the integer i is below the real d (not NaN), without rounding i to a double.
bool IntegerBelowReal(int64_t i, double d)
{
    // These two range tests must come before the cast, which is undefined for a real outside
    // int64_t. They also settle the infinities. -2^63 itself fits, hence the strict test below.
    if (d >= kTwoTo63) return true;
    if (d < -kTwoTo63) return false;
    const double whole = std::floor(d);
    const auto w = static_cast<int64_t>(whole);
    // With d = 3.5, w is 3: the integer 3 is below it because a fraction remains, but 3 is not
    // below 3.0. Rounding down keeps this right for negatives: for -3.5, w is -4, so -4 is below
    // and -3 is not.
    return i < w || (i == w && d > whole);
}

// Whether the real d (not NaN) is below the integer i: i is not at or below it.
bool RealBelowInteger(double d, int64_t i)
{
    if (d >= kTwoTo63) return false;
    if (d < -kTwoTo63) return true;
    // An integer exceeds d exactly when it exceeds d rounded down: for 3.5, 4 > 3 holds, and for
    // 3.0, 3 > 3 does not.
    return i > static_cast<int64_t>(std::floor(d));
}

const char* TextOf(const RValue* v)
{
    // A string value may hold no text; reading it as empty gives strcmp and strlen a valid
    // pointer.
    const char* text = RValueStringPtr(v);
    return text != nullptr ? text : "";
}

// One code point of UTF-8 text (up to four bytes); 0 at the end.
uint32_t NextCodePoint(const unsigned char** cursor)
{
    const unsigned char* p = *cursor;
    uint32_t c = p[0];
    // The cursor stays on the terminator, so a further call reads 0 again and not the memory
    // behind it.
    if (c == 0) return 0;
    int32_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // Strips the length marks from the lead byte. For C3 A9, extra is 1 and the mask 0x1F leaves
    // 3; the loop then gives 3 * 64 + 0x29 = 0xE9.
    if (extra > 0) c &= 0x3Fu >> extra;
    ++p;
    // Stops at the first byte that is not a continuation byte, the terminator included, so a
    // truncated character cannot carry the cursor past the end.
    for (; extra > 0 && (*p & 0xC0) == 0x80; --extra, ++p)
        c = (c << 6) | (*p & 0x3Fu);
    *cursor = p;
    return c;
}

// Converts one operand and compares again. With true and "1", the boolean becomes 1, the second
// round converts the text to 1, and the third compares two reals.
int32_t EqualsConverted(RValue* result, const RValue* x, const RValue* y, bool convertLeft, bool toPrimitive)
{
    RValue converted;
    // Gives the temporary a defined content, since it is released on every path, even after a
    // conversion that stored nothing.
    RValue_SetUndefined(&converted);
    const RValue* source = convertLeft ? x : y;
    const int32_t status =
        toPrimitive ? F_JS_ToPrimitive(&converted, source, JS_HINT_NUMBER) : F_JS_ToNumber(&converted, source);
    if (status == JS_NOT_CONVERTIBLE)
    {
        JS_Release(&converted);
        if (toPrimitive)
            JS_ThrowTypeError(convertLeft ? "Failed to convert left-hand-side of == to a primitive."
                                          : "Failed to convert right-hand-side of == to a primitive.");
        else
            JS_ThrowTypeError(convertLeft ? "Failed to convert left-hand-side of == to a number."
                                          : "Failed to convert right-hand-side of == to a number.");
        return JS_NOT_CONVERTIBLE;
    }
    // Any other failure, such as an exception thrown by the object's own valueOf, is passed on
    // without raising a TypeError over it.
    if (status != JS_OK)
    {
        JS_Release(&converted);
        return status;
    }
    const int32_t answer =
        convertLeft ? JS_AbstractEquals(result, &converted, y) : JS_AbstractEquals(result, x, &converted);
    JS_Release(&converted);
    return answer;
}
} // namespace

int32_t JS_AbstractEquals(RValue* result, const RValue* x, const RValue* y)
{
    const uint32_t kx = x->Kind();
    const uint32_t ky = y->Kind();
    if (kx == ky)
    {
        bool equal = false;
        switch (kx)
        {
        case VALUE_UNDEFINED:
        case VALUE_NULL:
            equal = true;
            break;
        case VALUE_REAL:
        case VALUE_BOOL:
            // Comparing as doubles makes NaN unequal to itself and 0 equal to -0.
            equal = x->val == y->val;
            break;
        case VALUE_STRING:
            equal = std::strcmp(TextOf(x), TextOf(y)) == 0;
            break;
        case VALUE_OBJECT:
            // Objects are equal only by identity; their contents are not looked at.
            equal = x->pObj == y->pObj;
            break;
        case VALUE_INT32:
            equal = x->v32 == y->v32;
            break;
        case VALUE_INT64:
            equal = x->v64 == y->v64;
            break;
        default:
            break;
        }
        // Only val is written, so the kind of result remains what the caller set.
        result->val = equal ? 1.0 : 0.0;
        return JS_OK;
    }
    if ((kx == VALUE_UNDEFINED && ky == VALUE_NULL) || (kx == VALUE_NULL && ky == VALUE_UNDEFINED))
    {
        result->val = 1.0;
        return JS_OK;
    }
    if (IsNumberKind(kx) && ky == VALUE_STRING) return EqualsConverted(result, x, y, false, false);
    if (kx == VALUE_STRING && IsNumberKind(ky)) return EqualsConverted(result, x, y, true, false);
    // Booleans are handled before objects: for true against an object, the boolean becomes 1 first
    // and the object is converted in the next round.
    if (kx == VALUE_BOOL) return EqualsConverted(result, x, y, true, false);
    if (ky == VALUE_BOOL) return EqualsConverted(result, x, y, false, false);
    if ((kx == VALUE_STRING || IsNumberKind(kx)) && ky == VALUE_OBJECT) return EqualsConverted(result, x, y, false, true);
    if (kx == VALUE_OBJECT && (ky == VALUE_STRING || IsNumberKind(ky))) return EqualsConverted(result, x, y, true, true);
    result->val = 0.0;
    return JS_OK;
}

int32_t JS_RelationalCompare(RValue* result, const RValue* x, const RValue* y, bool leftFirst)
{
    JS_SetReal(result, 0.0);
    RValue px, py;
    RValue_SetUndefined(&px);
    RValue_SetUndefined(&py);
    // leftFirst decides only which operand is converted first, which scripts can notice through
    // valueOf and toString. The question answered is x < y either way.
    const RValue* order[2] = {leftFirst ? x : y, leftFirst ? y : x};
    RValue* into[2] = {leftFirst ? &px : &py, leftFirst ? &py : &px};
    for (int32_t i = 0; i < 2; ++i)
    {
        const int32_t status = F_JS_ToPrimitive(into[i], order[i], JS_HINT_NUMBER);
        if (status == JS_OK) continue;
        // Both are released whichever conversion failed; one not reached yet is still undefined.
        JS_Release(&px);
        JS_Release(&py);
        if (status == JS_NOT_CONVERTIBLE) JS_ThrowTypeError("Comparison failed to convert left argument to primitive value.");
        return status;
    }
    // Only two strings compare as text: "10" is below "9", but "10" against the number 9 goes
    // through the numeric branch and is not below it.
    if (px.Kind() == VALUE_STRING && py.Kind() == VALUE_STRING)
    {
        const char* a = TextOf(&px);
        const char* b = TextOf(&py);
        const size_t la = std::strlen(a), lb = std::strlen(b);
        bool less = false;
        // Prefixes are settled first: a text is not below its own prefix or its equal, and a
        // proper prefix is below the longer text. The loop further down thus starts with texts
        // that differ in some byte within their common length.
        if (lb <= la && std::memcmp(a, b, lb) == 0)
            less = false;
        else if (la <= lb && std::memcmp(a, b, la) == 0)
            less = true;
        else
        {
            const auto* p = reinterpret_cast<const unsigned char*>(a);
            const auto* q = reinterpret_cast<const unsigned char*>(b);
            for (;;)
            {
                const uint32_t cp = NextCodePoint(&p);
                const uint32_t cq = NextCodePoint(&q);
                if (cp == 0 || cq == 0)
                {
                    // Texts that are not well-formed UTF-8 can read as the same code points (or as a zero)
                    // though their bytes differ, neither being a prefix of the other: their first differing
                    // byte orders them.
                    less = std::memcmp(a, b, la < lb ? la : lb) < 0;
                    break;
                }
                if (cp != cq)
                {
                    less = cp < cq;
                    break;
                }
            }
        }
        result->val = less ? 1.0 : 0.0;
    }
    else if (IsIntegerKind(px.Kind()) && IsIntegerKind(py.Kind()))
    {
        // Past 2^53 the nearest doubles of two 64-bit integers can be one number: the integers order them.
        result->val = IntegerOf(&px) < IntegerOf(&py) ? 1.0 : 0.0;
    }
    else
    {
        // These need no release, because converting a primitive to a number stores a plain real.
        RValue nx, ny;
        RValue_SetUndefined(&nx);
        RValue_SetUndefined(&ny);
        F_JS_ToNumber(&nx, &px);
        F_JS_ToNumber(&ny, &py);
        const double a = nx.Kind() == VALUE_REAL ? nx.val : std::nan("");
        const double b = ny.Kind() == VALUE_REAL ? ny.val : std::nan("");
        // NaN leaves the order undefined, which differs from false: a caller that negates the
        // answer to get >= or <= has to test for it first.
        if (std::isnan(a) || std::isnan(b))
            RValue_SetUndefined(result);
        // Past 2^53 a 64-bit integer's nearest double can be the other number itself.
        else if (px.Kind() == VALUE_INT64)
            result->val = IntegerBelowReal(px.v64, b) ? 1.0 : 0.0;
        else if (py.Kind() == VALUE_INT64)
            result->val = RealBelowInteger(a, py.v64) ? 1.0 : 0.0;
        else if (a == b)
            result->val = 0.0;
        else if (a == INFINITY)
            result->val = 0.0;
        else if (b == INFINITY)
            result->val = 1.0;
        else if (b == -INFINITY)
            result->val = 0.0;
        else if (a == -INFINITY)
            result->val = 1.0;
        else
            result->val = a < b ? 1.0 : 0.0;
    }
    JS_Release(&px);
    JS_Release(&py);
    return JS_OK;
}

int32_t JS_SortCompareDefault(void*, RValue* x, RValue* y)
{
    // Undefined elements go last without being converted, so they do not sort as the text
    // "undefined".
    if (x->Kind() == VALUE_UNDEFINED) return 1;
    if (y->Kind() == VALUE_UNDEFINED) return -1;
    RValue a, b;
    RValue_SetUndefined(&a);
    RValue_SetUndefined(&b);
    // Numbers are compared as text too, so 10 comes before 9.
    int32_t status = F_JS_ToString(&a, x);
    if (status != JS_OK)
    {
        JS_Release(&a);
        return status == 1 ? -5 : -4;
    }
    status = F_JS_ToString(&b, y);
    if (status != JS_OK)
    {
        JS_Release(&a);
        JS_Release(&b);
        return JS_SortStatusCode(status);
    }
    const int order = std::strcmp(TextOf(&a), TextOf(&b));
    JS_Release(&a);
    JS_Release(&b);
    // strcmp promises only a sign. Reducing it to -1, 0 or 1 keeps a large negative difference
    // from being taken for the failure codes -4 and -5.
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

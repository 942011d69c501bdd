// The Number and Boolean constructors and the methods of their prototypes, with the number formats of
// toString in a radix, toFixed, toExponential and toPrecision.
#include "Files/javascript/JS_BuiltinSupport.h"
#include "Files/javascript/JS_Runtime.h"

#include "Files/Base/Code_Function.h"
#include "Files/javascript/JS_Text.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// The own "[[PrimitiveValue]]" of an object, or null when it has none.
const RValue* PrimitiveValue(ZVObjectBase* object)
{
    const RValue* value = JS_OwnMapEntry(object, "[[PrimitiveValue]]");
    return value != nullptr && value->Kind() != VALUE_UNSET ? value : nullptr;
}

// The number a Number method works on; false (with the TypeError raised) when this holds none.
bool ThisNumber(CInstance* self, double* x)
{
    const RValue* value = PrimitiveValue(JS_SelfObject(self));
    if (value == nullptr)
    {
        JS_ThrowTypeError("NoMessage");
        return false;
    }
    RValue number;
    RValue_SetUndefined(&number);
    F_JS_ToNumber(&number, value);
    *x = number.Kind() == VALUE_REAL ? number.val : std::nan("");
    return true;
}

bool IsNumberObject(CInstance* self)
{
    return self != nullptr && JS_HasClass(JS_SelfObject(self), "Number");
}

// The text of a number the way the conversions write it.
void NumberString(RValue* result, double x)
{
    RValue number;
    number.val = x;
    number.flags = 0;
    number.kind = VALUE_REAL;
    RValue text;
    RValue_SetUndefined(&text);
    F_JS_ToString(&text, &number);
    JS_Release(result);
    *result = text;
}

// This runtime writes an exponent with a sign and at least three digits (1.5e+002).
std::string WideExponent(const char* text)
{
    std::string s = text;
    const size_t e = s.find_first_of("eE");
    if (e == std::string::npos || e + 1 >= s.size()) return s;
    size_t digits = e + 1;
    if (s[digits] == '+' || s[digits] == '-') ++digits;
    const size_t count = s.size() - digits;
    if (count < 3) s.insert(digits, 3 - count, '0');
    return s;
}

// Minus zero is written as zero, as the number conversions write it; the C library would write "-0".
double PlusZero(double x)
{
    return x == 0 ? 0.0 : x;
}

// The integer of an argument; false when its conversion threw, the exception then being pending.
bool IntegerArgument(const RValue* value, double* integer)
{
    const bool pendingBefore = g_JSException.pending;
    *integer = JS_ToInteger(value);
    return pendingBefore || !g_JSException.pending;
}

bool IsUndefined(const RValue* value)
{
    return value->Kind() == VALUE_UNDEFINED;
}

constexpr char kRadixDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// A whole number of any size as 32-bit limbs, lowest first: the fraction of a double and its half unit in the
// last place, counted in units of 2^-bits, multiplied by the radix without rounding.
using Limbs = std::vector<uint32_t>;

void MultiplySmall(Limbs& a, uint32_t factor)
{
    uint64_t carry = 0;
    for (uint32_t& limb : a)
    {
        const uint64_t part = static_cast<uint64_t>(limb) * factor + carry;
        limb = static_cast<uint32_t>(part);
        carry = part >> 32;
    }
    if (carry != 0) a.push_back(static_cast<uint32_t>(carry));
}

int Compare(const Limbs& a, const Limbs& b)
{
    size_t n = std::max(a.size(), b.size());
    while (n-- > 0)
    {
        const uint32_t x = n < a.size() ? a[n] : 0;
        const uint32_t y = n < b.size() ? b[n] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

Limbs Sum(const Limbs& a, const Limbs& b)
{
    Limbs sum(std::max(a.size(), b.size()) + 1, 0);
    uint64_t carry = 0;
    for (size_t i = 0; i < sum.size(); ++i)
    {
        carry += static_cast<uint64_t>(i < a.size() ? a[i] : 0) + (i < b.size() ? b[i] : 0);
        sum[i] = static_cast<uint32_t>(carry);
        carry >>= 32;
    }
    return sum;
}

Limbs PowerOfTwo(int32_t bit)
{
    Limbs power(static_cast<size_t>(bit / 32 + 1), 0);
    power.back() = uint32_t{1} << (bit % 32);
    return power;
}

// Takes off and answers the part of a at and above the given bit (a digit: a is below radix * 2^bit).
uint32_t TakeAbove(Limbs& a, int32_t bit)
{
    const size_t at = static_cast<size_t>(bit / 32);
    const int32_t shift = bit % 32;
    uint64_t above = 0;
    for (size_t i = a.size(); i-- > at;)
        above = (above << 32) | a[i];
    above >>= shift;
    if (at < a.size())
    {
        a.resize(at + 1);
        a[at] &= shift != 0 ? (uint32_t{1} << shift) - 1 : 0;
    }
    return static_cast<uint32_t>(above);
}

void RadixText(double x, int32_t radix, char* out, size_t capacity)
{
    size_t n = 0;
    if (x < 0)
    {
        out[n++] = '-';
        x = -x;
    }
    double whole = std::floor(x);
    // The fraction's digits go on while they still say something about the double: past half its unit in the
    // last place they would come only from the rounding of each step (a radix that is not a power of two never
    // ends the fraction of 0.5). The last digit is rounded, a carry going up into the digits before it. The
    // steps are exact: in doubles each multiplication by such a radix rounds, and the digits drift to those of
    // another number.
    std::string digits;
    int exponent = 0;
    uint64_t mantissa = static_cast<uint64_t>(std::ldexp(std::frexp(x, &exponent), 53));
    int32_t scale = exponent - 53; // x is mantissa * 2^scale
    if (scale < -1074)
    {
        // A subnormal's unit in the last place is that of the smallest double.
        mantissa >>= -1074 - scale;
        scale = -1074;
    }
    if (x != 0 && scale < 0)
    {
        // In units of 2^-bits: the fraction, and half the gaps to the doubles below and above. The digits may
        // stop short of x by less than the one and be rounded up past it by less than the other; below a power
        // of two the gap is half as wide, and a text that stops short by half the gap above falls nearer the
        // double below.
        const bool narrowBelow = mantissa == uint64_t{1} << 52 && scale > -1074;
        const int32_t bits = -scale + (narrowBelow ? 2 : 1);
        const uint64_t fractionBits = scale <= -64 ? mantissa : mantissa & ((uint64_t{1} << -scale) - 1);
        Limbs fraction{static_cast<uint32_t>(fractionBits), static_cast<uint32_t>(fractionBits >> 32)};
        MultiplySmall(fraction, narrowBelow ? 4 : 2);
        Limbs below{1};
        Limbs above{narrowBelow ? 2u : 1u};
        const Limbs half = PowerOfTwo(bits - 1);
        const Limbs one = PowerOfTwo(bits);
        while (Compare(fraction, below) >= 0)
        {
            MultiplySmall(fraction, static_cast<uint32_t>(radix));
            MultiplySmall(below, static_cast<uint32_t>(radix));
            MultiplySmall(above, static_cast<uint32_t>(radix));
            const uint32_t digit = TakeAbove(fraction, bits);
            digits += kRadixDigits[digit];
            const int32_t toHalf = Compare(fraction, half);
            if ((toHalf > 0 || (toHalf == 0 && (digit & 1) != 0)) && Compare(Sum(fraction, above), one) > 0)
            {
                while (true)
                {
                    if (digits.empty())
                    {
                        whole += 1;
                        break;
                    }
                    const char last = digits.back();
                    digits.pop_back();
                    const int32_t value = last <= '9' ? last - '0' : last - 'a' + 10;
                    if (value + 1 < radix)
                    {
                        digits += kRadixDigits[value + 1];
                        break;
                    }
                }
                break;
            }
        }
    }
    JS_IntegerToRadix(whole, radix, out + n, capacity - n);
    n += std::strlen(out + n);
    if (!digits.empty() && n + 2 < capacity)
    {
        out[n++] = '.';
        const size_t count = std::min(digits.size(), capacity - n - 1);
        std::memcpy(out + n, digits.data(), count);
        out[n + count] = '\0';
    }
}
} // namespace

void JS_Number_Call(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    if (argumentCount < 1)
    {
        JS_SetReal(result, 0.0);
        return;
    }
    RValue number;
    RValue_SetUndefined(&number);
    const int32_t status = F_JS_ToNumber(&number, &arguments[0]);
    if (status == JS_EXCEPTION) return;
    if (status != JS_OK)
    {
        JS_ThrowTypeError("Could not convert to a number");
        return;
    }
    JS_SetReal(result, number.val);
}

void JS_Number_Construct(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    RValue number;
    RValue_SetUndefined(&number);
    JS_SetReal(&number, 0.0);
    if (argumentCount > 0 && F_JS_ToNumber(&number, &arguments[0]) != JS_OK) JS_SetReal(&number, std::nan(""));
    JS_StandardObjectInit(result, nullptr, nullptr, 0, nullptr);
    ZVObjectBase* object = result->pObj;
    object->AddStringProperty("[[Class]]", "Number", 0);
    if (g_JSPrototypes.number != nullptr) object->AddObjectProperty("[[Prototype]]", g_JSPrototypes.number, 0);
    object->AddRealProperty("[[Extensible]]", 1.0, 0);
    object->AddRealProperty("[[PrimitiveValue]]", number.val, 0);
}

void JS_Number_toString(RValue* result, CInstance* self, CInstance*, int32_t argumentCount, RValue* arguments)
{
    if (!IsNumberObject(self))
    {
        JS_ThrowTypeError("Cannot use Number.prototype.toString on an object which is not of type Number.");
        return;
    }
    double x;
    if (!ThisNumber(self, &x)) return;
    int32_t radix = 10;
    if (argumentCount == 1 && !IsUndefined(&arguments[0]))
    {
        double r;
        if (!IntegerArgument(&arguments[0], &r)) return;
        radix = r >= 2 && r <= 36 ? static_cast<int32_t>(r) : r == 10 ? 10 : 0;
        if (radix == 0)
        {
            JS_ThrowRangeError("Number.prototype.toString radix must be between 2 and 36 inclusive.");
            return;
        }
    }
    if (radix != 10 && !std::isinf(x))
    {
        if (std::isnan(x))
        {
            ZVSetText(result, "NaN");
            return;
        }
        char text[1280 * 2];
        RadixText(x, radix, text, sizeof(text));
        ZVSetText(result, text);
        return;
    }
    NumberString(result, x);
}

void JS_Number_toLocaleString(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    double x;
    if (!IsNumberObject(self))
    {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    if (ThisNumber(self, &x)) NumberString(result, x);
}

void JS_Number_valueOf(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    double x;
    if (!IsNumberObject(self))
    {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    if (ThisNumber(self, &x)) JS_SetReal(result, x);
}

void JS_Number_toFixed(RValue* result, CInstance* self, CInstance*, int32_t argumentCount, RValue* arguments)
{
    double digits = 0;
    if (argumentCount > 0 && !IntegerArgument(&arguments[0], &digits)) return;
    if (digits < 0 || digits > 20)
    {
        JS_ThrowRangeError("Number.prototype.toFixed fraction digits should be >= 1 and <= 20");
        return;
    }
    double x;
    if (!ThisNumber(self, &x)) return;
    if (std::isnan(x))
    {
        ZVSetText(result, "NaN");
        return;
    }
    if (std::fabs(x) >= 1e21)
    {
        NumberString(result, x);
        return;
    }
    char text[128];
    std::snprintf(text, sizeof(text), "%.*f", static_cast<int>(digits), PlusZero(x));
    ZVSetText(result, text);
}

void JS_Number_toExponential(RValue* result, CInstance* self, CInstance*, int32_t argumentCount, RValue* arguments)
{
    double digits = 5;
    if (argumentCount > 0 && !IsUndefined(&arguments[0]) && !IntegerArgument(&arguments[0], &digits)) return;
    if (digits < 0 || digits > 20)
    {
        JS_ThrowRangeError("Number.prototype.toExponential fraction digits should be >= 1 and <= 20");
        return;
    }
    double x;
    if (!ThisNumber(self, &x)) return;
    if (std::isnan(x) || std::isinf(x))
    {
        ZVSetText(result, std::isnan(x) ? "NaN" : x > 0 ? "Infinity" : "-Infinity");
        return;
    }
    char text[64];
    std::snprintf(text, sizeof(text), "%.*e", static_cast<int>(digits), PlusZero(x));
    ZVSetText(result, WideExponent(text).c_str());
}

void JS_Number_toPrecision(RValue* result, CInstance* self, CInstance*, int32_t argumentCount, RValue* arguments)
{
    double x;
    if (argumentCount < 1 || IsUndefined(&arguments[0]))
    {
        if (ThisNumber(self, &x)) NumberString(result, x);
        return;
    }
    double p;
    if (!IntegerArgument(&arguments[0], &p)) return;
    if (p < 1 || p > 20)
    {
        JS_ThrowRangeError("Number.prototype.toPrecision fraction digits should be > 1 and <= 20");
        return;
    }
    if (!ThisNumber(self, &x)) return;
    if (std::isnan(x) || std::isinf(x))
    {
        ZVSetText(result, std::isnan(x) ? "NaN" : x > 0 ? "Infinity" : "-Infinity");
        return;
    }
    const int precision = static_cast<int>(p);
    x = PlusZero(x);
    char text[400];
    std::snprintf(text, sizeof(text), "%.*g", precision, x);
    std::string s = WideExponent(text);
    // Digits that %g leaves off are written back as fraction zeros, but only while no point is present; a
    // minus sign is no digit.
    const size_t written = s.size() - (s[0] == '-' ? 1 : 0);
    const size_t exponent = s.find_first_of("eE");
    if (exponent != std::string::npos)
    {
        // An exponent form of one digit: the digits go after a point before the exponent, where the fixed
        // form below wrote 1e-5 to 7 digits as 0.0 and 1e21 to 20 digits with 36.
        if (precision > 1 && s.find('.') == std::string::npos)
            s.insert(exponent, "." + std::string(static_cast<size_t>(precision - 1), '0'));
    }
    else if (static_cast<size_t>(precision) > written && s.find('.') == std::string::npos)
    {
        std::snprintf(text, sizeof(text), "%.*f", precision - static_cast<int>(written), x);
        s = text;
    }
    ZVSetText(result, s.c_str());
}

void JS_Boolean_Call(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    JS_SetBoolean(result, argumentCount > 0 && JS_ToBoolean(&arguments[0]) != 0);
}

void JS_Boolean_toString(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    if (self == nullptr || !JS_HasClass(JS_SelfObject(self), "Boolean"))
    {
        JS_ThrowTypeError("Boolean.toString : object is not a Boolean");
        return;
    }
    const RValue* value = PrimitiveValue(JS_SelfObject(self));
    if (value == nullptr)
        ZVSetText(result, "unknown-bool");
    else
        ZVSetText(result, value->val != 0 ? "true" : "false");
}

void JS_Boolean_valueOf(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    if (self == nullptr || !JS_HasClass(JS_SelfObject(self), "Boolean"))
    {
        JS_ThrowTypeError("Boolean.valueOf : object is not a Boolean");
        return;
    }
    // Any set bit of the stored payload counts, so -0 is true.
    if (const RValue* value = PrimitiveValue(JS_SelfObject(self))) JS_SetBoolean(result, value->v64 != 0);
}

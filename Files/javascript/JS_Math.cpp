// The functions of the Math object (Math.random is with the text tools).
#include "Files/javascript/JS_Runtime.h"
#include "Files/javascript/JS_Text.h"

#include <bit>
#include <cfenv>
#include <cmath>
#include <limits>

namespace
{
// Implements numeric built-ins that convert their script arguments to doubles, compute with the C
// math library and store a real in the result. One-argument functions share a single wrapper, and
// the largest and smallest searches share one loop. A missing required argument gives NaN, while a
// failed conversion returns early and leaves the result unwritten, with the exception already
// raised. Powers and rounding go through local helpers because their edge cases differ from the
// library's.
const double kNaN = std::bit_cast<double>(uint64_t{0x7FFFFFFFFFFFFFFFull});
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Argument i as a number; false when the conversion failed (a TypeError is raised) or raised an exception.
bool Argument(RValue* arguments, int32_t i, double* x)
{
    RValue number;
    RValue_SetUndefined(&number);
    // There is no bounds check here, so callers compare i with argumentCount first.
    const int32_t status = F_JS_ToNumber(&number, &arguments[i]);
    // The conversion has already raised its own exception, so a second one must not be thrown over
    // it.
    if (status == JS_EXCEPTION) return false;
    if (status != JS_OK || number.Kind() != VALUE_REAL)
    {
        JS_ThrowTypeError("NoMessage");
        return false;
    }
    *x = number.val;
    return true;
}

void OneArgument(RValue* result, int32_t argumentCount, RValue* arguments, double (*f)(double))
{
    if (argumentCount < 1)
    {
        JS_SetReal(result, kNaN);
        return;
    }
    double x;
    if (Argument(arguments, 0, &x)) JS_SetReal(result, f(x));
}

// The finite test comes first because an infinity also equals its own truncation. A negative odd y
// passes too: fmod(-3, 2) is -1, which is not 0.
bool IsOddInteger(double y)
{
    return std::isfinite(y) && std::trunc(y) == y && std::fmod(y, 2.0) != 0;
}

// ES5 15.8.2.13, whose special cases differ from the C library's pow (1 to a NaN power, -1 to an infinite one).
double Power(double x, double y)
{
    if (std::isnan(y)) return kNaN;
    // This must stay ahead of the test on x, so that NaN to the power 0 gives 1.
    if (y == 0) return 1;
    if (std::isnan(x)) return kNaN;
    const double ax = std::fabs(x);
    if (std::isinf(y))
    {
        if (ax == 1) return kNaN;
        if (ax > 1) return y > 0 ? kInfinity : 0.0;
        return y > 0 ? 0.0 : kInfinity;
    }
    if (std::isinf(x))
    {
        if (x > 0) return y > 0 ? kInfinity : 0.0;
        // The sign survives only for odd integers: -infinity to the power 3 is -infinity, to the
        // power 2 +infinity, and to the power -3 it is -0.
        if (y > 0) return IsOddInteger(y) ? -kInfinity : kInfinity;
        return IsOddInteger(y) ? -0.0 : 0.0;
    }
    // Both zeros compare equal to 0, so the sign bit has to tell them apart: -0 to the power -3 is
    // -infinity, but +0 gives +infinity.
    if (x == 0)
    {
        if (JS_SignBitClear(x)) return y > 0 ? 0.0 : kInfinity;
        if (y > 0) return IsOddInteger(y) ? -0.0 : 0.0;
        return IsOddInteger(y) ? -kInfinity : kInfinity;
    }
    if (x < 0 && std::trunc(y) != y) return kNaN;
    return std::pow(x, y);
}

// The processor's conversion to a 32-bit integer: ties to even, and the integer indefinite (-2^31) for
// anything out of range.
double Round(double x)
{
    // Under the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
    const double r = std::nearbyint(x);
    // The negated test also catches NaN, which fails both comparisons, and keeps the cast below
    // within int32_t.
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return -2147483648.0;
    return static_cast<double>(static_cast<int32_t>(r));
}
} // namespace

// The lambda picks the double overload of the library function and converts to the plain pointer
// OneArgument takes.
#define JS_MATH_ONE(name, function)                                                                                  \
    void JS_Math_##name(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)             \
    {                                                                                                                  \
        OneArgument(result, argumentCount, arguments, [](double x) { return function(x); });                          \
    }
JS_MATH_ONE(abs, std::fabs)
JS_MATH_ONE(acos, std::acos)
JS_MATH_ONE(asin, std::asin)
JS_MATH_ONE(atan, std::atan)
JS_MATH_ONE(ceil, std::ceil)
JS_MATH_ONE(cos, std::cos)
JS_MATH_ONE(exp, std::exp)
JS_MATH_ONE(floor, std::floor)
JS_MATH_ONE(log, std::log)
JS_MATH_ONE(round, Round)
JS_MATH_ONE(sin, std::sin)
JS_MATH_ONE(sqrt, std::sqrt)
JS_MATH_ONE(tan, std::tan)
#undef JS_MATH_ONE

void JS_Math_atan2(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    if (argumentCount < 2)
    {
        JS_SetReal(result, kNaN);
        return;
    }
    double y, x;
    if (!Argument(arguments, 0, &y) || !Argument(arguments, 1, &x)) return;
    JS_SetReal(result, std::atan2(y, x));
}

namespace
{
void Extreme(RValue* result, int32_t argumentCount, RValue* arguments, bool greatest)
{
    // With no arguments this start value is the answer: -infinity for the greatest, +infinity for
    // the least.
    double value = greatest ? -kInfinity : kInfinity;
    for (int32_t i = 0; i < argumentCount; ++i)
    {
        double x;
        if (!Argument(arguments, i, &x)) return;
        // Once NaN is held it stays, yet later arguments are still converted, so their exceptions
        // still surface.
        if (std::isnan(value)) continue;
        if (std::isnan(x) || (greatest ? x > value : x < value)) value = x;
    }
    JS_SetReal(result, value);
}
} // namespace

void JS_Math_max(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    Extreme(result, argumentCount, arguments, true);
}

void JS_Math_min(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    Extreme(result, argumentCount, arguments, false);
}

void JS_Math_pow(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    if (argumentCount < 2)
    {
        JS_SetReal(result, kNaN);
        return;
    }
    double exponent, base;
    if (!Argument(arguments, 1, &exponent) || !Argument(arguments, 0, &base)) return;
    JS_SetReal(result, Power(base, exponent));
}

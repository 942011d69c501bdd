#include "tests/javascript/ScriptBuiltins.h"

#include <bit>
#include <cmath>
#include <limits>

namespace
{
using ScriptTest::Runtime;
constexpr double kInf = std::numeric_limits<double>::infinity();

class NumberBuiltins : public Runtime
{
protected:
    ZVObjectBase* NumberObject(double d) { return Make(JS_Number_Construct, {Real(d)}); }
};

class MathBuiltins : public Runtime
{
protected:
    double Math(JS_Native native, std::vector<RValue> arguments)
    {
        const RValue r = Call(native, nullptr, std::move(arguments));
        EXPECT_EQ(r.Kind(), VALUE_REAL);
        return r.val;
    }
};
} // namespace

TEST_F(NumberBuiltins, ToStringInARadix)
{
    const struct
    {
        double value;
        std::vector<RValue> arguments;
        const char* text;
    } cases[] = {
        {255, {Real(16)}, "ff"},
        {-255, {Real(16)}, "-ff"},
        {0.5, {Real(2)}, "0.1"},
        {-2.5, {Real(2)}, "-10.1"},
        {3, {Real(2), Real(99)}, "3"}, // two arguments: the radix is ignored
        {kInf, {Real(2)}, "Infinity"},
        {NAN, {Real(16)}, "NaN"},
        {123.5, {Real(10)}, "123.5"},
        {35, {Real(36)}, "z"},
        {1e21, {}, "1e+21"},
        {7, {Undef()}, "7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextOfCall(JS_Number_toString, NumberObject(c.value), c.arguments), c.text) << c.value;
    EXPECT_EQ(Thrown(), "");
    // The longest radix text: every bit of the largest double.
    EXPECT_EQ(TextOfCall(JS_Number_toString, NumberObject(1.7976931348623157e308), {Real(2)}).size(), 1024u);
    EXPECT_EQ(TextOfCall(JS_Number_toString, NumberObject(5e-324), {Real(2)}).size(), 1076u);
}

TEST_F(NumberBuiltins, MisuseRaises)
{
    Call(JS_Number_toString, NumberObject(10), {Real(1)});
    EXPECT_EQ(Thrown(), "RangeError: Number.prototype.toString radix must be between 2 and 36 inclusive.");
    Call(JS_Number_toString, NumberObject(10), {Real(37)});
    EXPECT_EQ(Thrown(), "RangeError: Number.prototype.toString radix must be between 2 and 36 inclusive.");
    Call(JS_Number_toString, Make(JS_StandardObjectInit), {});
    EXPECT_EQ(Thrown(), "TypeError: Cannot use Number.prototype.toString on an object which is not of type Number.");
    Call(JS_Number_valueOf, Make(JS_StandardObjectInit), {});
    EXPECT_EQ(Thrown(), "TypeError: NoMessage");
    Call(JS_Number_toFixed, NumberObject(1), {Real(21)});
    EXPECT_EQ(Thrown(), "RangeError: Number.prototype.toFixed fraction digits should be >= 1 and <= 20");
    Call(JS_Number_toExponential, NumberObject(1), {Real(21)});
    EXPECT_EQ(Thrown(), "RangeError: Number.prototype.toExponential fraction digits should be >= 1 and <= 20");
    Call(JS_Number_toPrecision, NumberObject(1), {Real(0)});
    EXPECT_EQ(Thrown(), "RangeError: Number.prototype.toPrecision fraction digits should be > 1 and <= 20");
    Call(JS_Number_toPrecision, NumberObject(1), {Real(21)});
    EXPECT_EQ(Thrown(), "RangeError: Number.prototype.toPrecision fraction digits should be > 1 and <= 20");
}

TEST_F(NumberBuiltins, FixedExponentialAndPrecisionForms)
{
    const struct
    {
        JS_Native method;
        double value;
        std::vector<RValue> arguments;
        const char* text;
    } cases[] = {
        {JS_Number_toFixed, 1.25, {Real(1)}, "1.2"}, // the C library rounds the stored double
        {JS_Number_toFixed, 1.005, {Real(2)}, "1.00"},
        {JS_Number_toFixed, 2.5, {}, "2"},
        {JS_Number_toFixed, 1e21, {Real(2)}, "1e+21"},
        {JS_Number_toFixed, -1e21, {Real(2)}, "-1e+21"},
        {JS_Number_toFixed, NAN, {Real(2)}, "NaN"},
        {JS_Number_toFixed, 3, {Real(0)}, "3"},
        {JS_Number_toExponential, 150, {}, "1.50000e+002"},
        {JS_Number_toExponential, 150, {Real(0)}, "2e+002"},
        {JS_Number_toExponential, 0.00015, {Real(1)}, "1.5e-004"},
        {JS_Number_toExponential, -kInf, {}, "-Infinity"},
        {JS_Number_toPrecision, 123.456, {Real(4)}, "123.5"},
        {JS_Number_toPrecision, 1.5, {Real(4)}, "1.5"},
        {JS_Number_toPrecision, 5, {Real(3)}, "5.00"},
        {JS_Number_toPrecision, 50, {Real(3)}, "50.0"},
        {JS_Number_toPrecision, 5, {Real(1)}, "5"},
        {JS_Number_toPrecision, 123456, {Real(2)}, "1.2e+005"},
        {JS_Number_toPrecision, 0.1, {}, "0.1"},
        {JS_Number_toPrecision, kInf, {Real(3)}, "Infinity"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextOfCall(c.method, NumberObject(c.value), c.arguments), c.text) << c.value;
    EXPECT_EQ(Thrown(), "");
}

// A negative number is written with as many digits as its magnitude, and minus zero as zero, as the number
// conversions write it.
TEST_F(NumberBuiltins, NegativeNumbersAndMinusZeroKeepTheirDigits)
{
    const struct
    {
        JS_Native method;
        double value;
        std::vector<RValue> arguments;
        const char* text;
    } cases[] = {
        {JS_Number_toPrecision, -5, {Real(3)}, "-5.00"},
        {JS_Number_toPrecision, -50, {Real(3)}, "-50.0"},
        {JS_Number_toPrecision, -5, {Real(1)}, "-5"},
        {JS_Number_toPrecision, -123.456, {Real(4)}, "-123.5"},
        {JS_Number_toPrecision, -0.0, {Real(3)}, "0.00"},
        {JS_Number_toFixed, -0.0, {Real(2)}, "0.00"},
        {JS_Number_toFixed, -0.001, {Real(2)}, "-0.00"}, // a negative number that rounds to zero keeps its sign
        {JS_Number_toFixed, -1.5, {Real(1)}, "-1.5"},
        {JS_Number_toExponential, -0.0, {Real(1)}, "0.0e+000"},
        {JS_Number_toExponential, -150, {}, "-1.50000e+002"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextOfCall(c.method, NumberObject(c.value), c.arguments), c.text) << c.value;
    EXPECT_EQ(Thrown(), "");
}

// A fraction that a radix other than a power of two cannot end is written to the precision of the double and
// rounded there, not on through digits that only the rounding of each step made; each text reads back as the
// double it was made from.
TEST_F(NumberBuiltins, RadixFractionsEndAtTheDoublesPrecision)
{
    const struct
    {
        double value;
        int radix;
        const char* text;
    } cases[] = {
        {0.5, 3, "0.1111111111111111111111111111111112"},
        {-0.5, 3, "-0.1111111111111111111111111111111112"},
        {0.1, 3, "0.0022002200220022002200220022002201"}, // 0.1 is 0.0022 repeated, rounded up here
        {2.0 / 3.0, 3, "0.2"},
        {1.0 / 3.0, 3, "0.1"},
        {0.1, 2, "0.0001100110011001100110011001100110011001100110011001101"}, // exact in a power of two
        {255.5, 16, "ff.8"},
        {0.9999999999999999, 3, "0.2222222222222222222222222222222221"},
        // Digits of the double itself, however many the radix needs: a whole number past 2^53, a fraction
        // whose every multiplication by the radix rounded, and a power of two, whose gap below is the narrower.
        {18446744073709551616.0, 3, "11112220022122120101211020120210210211221"},
        {1e21, 7, "5135235413265003022550266"},
        {8.5941045425248155e36, 9, "463426866110058801741822325882473277513"},
        {0.062493014625280986, 25, "0.1e1b88g5bi1e6"},
        {-2.384185791015625e-07, 26, "-0.00002lgo6e9aapm1"},
        {0.0009765625, 7, "0.00022261455101402426502"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextOfCall(JS_Number_toString, NumberObject(c.value), {Real(c.radix)}), c.text)
            << c.value << " in radix " << c.radix;
    // The smallest double (3 to the power -677.6) is its digits at the 678th place, within half its unit.
    const std::string smallest = TextOfCall(JS_Number_toString, NumberObject(5e-324), {Real(3)});
    EXPECT_EQ(smallest, "0." + std::string(677, '0') + "2");
    EXPECT_EQ(Thrown(), "");
}

// A number that the precision writes with an exponent and a single digit gets its missing digits after a
// point in front of the exponent, where a fixed form lost the number or showed more digits than asked.
TEST_F(NumberBuiltins, PrecisionOfAnExponentFormWithOneDigit)
{
    const struct
    {
        double value;
        double precision;
        const char* text;
    } cases[] = {
        {0.00001, 7, "1.000000e-005"},
        {-0.00001, 7, "-1.000000e-005"},
        {1e21, 20, "1.0000000000000000000e+021"},
        {1e7, 7, "1.000000e+007"},
        {100, 2, "1.0e+002"},
        {100, 1, "1e+002"},
        {1.5e10, 4, "1.5e+010"}, // a point is present: no zeros are added
        {0.0001, 3, "0.0001"},    // the fixed form keeps its rule
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextOfCall(JS_Number_toPrecision, NumberObject(c.value), {Real(c.precision)}), c.text) << c.value;
    EXPECT_EQ(Thrown(), "");
}

TEST_F(NumberBuiltins, CalledConstructedAndUnwrapped)
{
    EXPECT_EQ(Call(JS_Number_Call, nullptr, {Str(" 12 ")}).val, 12);
    EXPECT_EQ(Call(JS_Number_Call, nullptr, {}).val, 0);
    EXPECT_TRUE(std::isnan(Call(JS_Number_Call, nullptr, {Str("x")}).val));
    ZVObjectBase* n = Make(JS_Number_Construct, {Str("2.5")});
    EXPECT_TRUE(JS_HasClass(n, "Number"));
    EXPECT_EQ(Call(JS_Number_valueOf, n).val, 2.5);
    EXPECT_EQ(TextOfCall(JS_Number_toLocaleString, n), "2.5");
    EXPECT_EQ(Call(JS_Number_valueOf, Make(JS_Number_Construct)).val, 0);
}

TEST_F(NumberBuiltins, BooleanMethods)
{
    RValue yes;
    RValue_SetUndefined(&yes);
    JS_SetBoolean(&yes, true);
    ZVObjectBase* truth = Make(JS_Boolean_Construct, {yes});
    EXPECT_EQ(TextOfCall(JS_Boolean_toString, truth), "true");
    const RValue v = Call(JS_Boolean_valueOf, truth);
    EXPECT_EQ(v.Kind(), VALUE_BOOL);
    EXPECT_EQ(v.val, 1.0);
    EXPECT_EQ(TextOfCall(JS_Boolean_toString, g_JSPrototypes.boolean), "false");

    // -0 is a set bit: valueOf gives true, toString compares with zero.
    ZVObjectBase* negativeZero = Make(JS_StandardObjectInit);
    negativeZero->AddStringProperty("[[Class]]", "Boolean", 0);
    negativeZero->AddRealProperty("[[PrimitiveValue]]", -0.0, 0);
    EXPECT_EQ(Call(JS_Boolean_valueOf, negativeZero).val, 1.0);
    EXPECT_EQ(TextOfCall(JS_Boolean_toString, negativeZero), "false");

    ZVObjectBase* handMade = Make(JS_StandardObjectInit);
    handMade->AddStringProperty("[[Class]]", "Boolean", 0);
    EXPECT_EQ(TextOfCall(JS_Boolean_toString, handMade), "unknown-bool");
    EXPECT_EQ(Call(JS_Boolean_valueOf, handMade).Kind(), VALUE_UNDEFINED);

    Call(JS_Boolean_toString, NumberObject(5));
    EXPECT_EQ(Thrown(), "TypeError: Boolean.toString : object is not a Boolean");
    Call(JS_Boolean_valueOf, NumberObject(5));
    EXPECT_EQ(Thrown(), "TypeError: Boolean.valueOf : object is not a Boolean");

    EXPECT_EQ(Call(JS_Boolean_Call, nullptr, {Str("x")}).val, 1.0);
    EXPECT_EQ(Call(JS_Boolean_Call, nullptr, {}).val, 0.0);
}

TEST_F(MathBuiltins, OneArgumentFunctions)
{
    EXPECT_EQ(std::bit_cast<uint64_t>(Math(JS_Math_abs, {})), 0x7FFFFFFFFFFFFFFFull);
    EXPECT_EQ(Math(JS_Math_abs, {Real(-3)}), 3);
    EXPECT_EQ(Math(JS_Math_abs, {Str("-4")}), 4);
    EXPECT_TRUE(std::isnan(Math(JS_Math_sqrt, {Real(-1)})));
    EXPECT_EQ(Math(JS_Math_floor, {Real(-1.5)}), -2);
    EXPECT_EQ(Math(JS_Math_ceil, {Real(-1.5)}), -1);
    const struct
    {
        double in, out;
    } rounds[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-0.4, 0}, {1e10, -2147483648.0}, {kInf, -2147483648.0},
                  {NAN, -2147483648.0}, {2147483647.4, 2147483647}};
    for (const auto& r : rounds)
        EXPECT_EQ(Math(JS_Math_round, {Real(r.in)}), r.out) << r.in;
    EXPECT_TRUE(std::signbit(Math(JS_Math_round, {Real(-0.4)})) == false);
}

TEST_F(MathBuiltins, MaxMinAndAtan2)
{
    EXPECT_EQ(Math(JS_Math_max, {}), -kInf);
    EXPECT_EQ(Math(JS_Math_min, {}), kInf);
    EXPECT_EQ(Math(JS_Math_max, {Real(1), Real(3), Real(2)}), 3);
    EXPECT_EQ(Math(JS_Math_min, {Real(1), Str("-3"), Real(2)}), -3);
    EXPECT_TRUE(std::isnan(Math(JS_Math_max, {Real(1), Real(NAN), Real(3)})));
    EXPECT_TRUE(std::isnan(Math(JS_Math_min, {Real(NAN), Real(-kInf)})));
    EXPECT_TRUE(std::isnan(Math(JS_Math_atan2, {Real(1)})));
    EXPECT_EQ(Math(JS_Math_atan2, {Real(1), Real(0)}), std::atan2(1.0, 0.0));
}

TEST_F(MathBuiltins, PowSpecialCases)
{
    const struct
    {
        double base, exponent, expected;
    } cases[] = {
        {NAN, 0, 1},      {1, NAN, NAN},      {NAN, 1, NAN},     {2, kInf, kInf},     {2, -kInf, 0},
        {1, kInf, NAN},   {-1, -kInf, NAN},   {0.5, kInf, 0},    {0.5, -kInf, kInf},  {kInf, 2, kInf},
        {kInf, -2, 0},    {-kInf, 3, -kInf},  {-kInf, 2, kInf},  {-kInf, -3, -0.0},   {0, 2, 0},
        {0, -2, kInf},    {-0.0, 3, -0.0},    {-0.0, -3, -kInf}, {-0.0, -2, kInf},    {-8, 1.0 / 3, NAN},
        {-8, 3, -512},    {2, 10, 1024},      {9, 0.5, 3},
    };
    for (const auto& c : cases)
    {
        const double r = Math(JS_Math_pow, {Real(c.base), Real(c.exponent)});
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(r)) << c.base << " ** " << c.exponent;
        else
        {
            EXPECT_EQ(r, c.expected) << c.base << " ** " << c.exponent;
            EXPECT_EQ(std::signbit(r), std::signbit(c.expected)) << c.base << " ** " << c.exponent;
        }
    }
    EXPECT_TRUE(std::isnan(Math(JS_Math_pow, {Real(2)})));
}

TEST_F(MathBuiltins, ConversionFailureRaisesTypeError)
{
    // An object whose valueOf and toString give no primitive cannot become a number.
    ZVObjectBase* stubborn = Make(JS_StandardObjectInit);
    stubborn->AddNullProperty("[[Prototype]]", 0);
    Call(JS_Math_abs, nullptr, {Object(stubborn)});
    EXPECT_EQ(Thrown(), "TypeError: NoMessage");
    Call(JS_Math_max, nullptr, {Real(1), Object(stubborn)});
    EXPECT_EQ(Thrown(), "TypeError: NoMessage");
}

// Each one-argument function is the C library's function of that name (round has its own test above).
TEST_F(MathBuiltins, EachFunctionIsItsLibraryFunction)
{
    const struct
    {
        const char* name;
        JS_Native native;
        double (*expected)(double);
    } functions[] = {
        {"abs", JS_Math_abs, [](double x) { return std::fabs(x); }},
        {"acos", JS_Math_acos, [](double x) { return std::acos(x); }},
        {"asin", JS_Math_asin, [](double x) { return std::asin(x); }},
        {"atan", JS_Math_atan, [](double x) { return std::atan(x); }},
        {"ceil", JS_Math_ceil, [](double x) { return std::ceil(x); }},
        {"cos", JS_Math_cos, [](double x) { return std::cos(x); }},
        {"exp", JS_Math_exp, [](double x) { return std::exp(x); }},
        {"floor", JS_Math_floor, [](double x) { return std::floor(x); }},
        {"log", JS_Math_log, [](double x) { return std::log(x); }},
        {"sin", JS_Math_sin, [](double x) { return std::sin(x); }},
        {"sqrt", JS_Math_sqrt, [](double x) { return std::sqrt(x); }},
        {"tan", JS_Math_tan, [](double x) { return std::tan(x); }},
    };
    for (const auto& f : functions)
    {
        for (double x : {-0.75, 0.3, 2.0})
        {
            const double r = Math(f.native, {Real(x)});
            const double e = f.expected(x);
            if (std::isnan(e))
                EXPECT_TRUE(std::isnan(r)) << f.name << "(" << x << ")";
            else
                EXPECT_EQ(r, e) << f.name << "(" << x << ")";
        }
        EXPECT_EQ(std::bit_cast<uint64_t>(Math(f.native, {})), 0x7FFFFFFFFFFFFFFFull) << f.name << "()";
    }
    EXPECT_EQ(Math(JS_Math_round, {Str("6.5")}), 6) << "a text is converted first";
}

namespace
{
std::string s_ConversionOrder;

// valueOf of the test objects: writes the object's "tag" into the order and answers its "number".
void TaggedValueOf(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    ZVObjectBase* object = JS_SelfObject(self);
    RValue tag, number;
    JS_Get(object, &tag, "tag");
    JS_Get(object, &number, "number");
    s_ConversionOrder += RValueStringPtr(&tag);
    JS_SetReal(result, number.val);
}
} // namespace

// The arguments of pow are converted exponent first; those of atan2, max and min in their order.
TEST_F(MathBuiltins, ArgumentsAreConvertedInTheirOrder)
{
    const auto tagged = [this](const char* tag, double number) {
        ZVObjectBase* o = Make(JS_StandardObjectInit);
        RValue text = Str(tag);
        o->AddRValueProperty("tag", &text, JS_ATTR_ALL);
        o->AddRealProperty("number", number, JS_ATTR_ALL);
        o->AddObjectProperty("valueOf", JS_NewNativeFunction(TaggedValueOf, 0, false), JS_ATTR_HIDDEN);
        return Object(o);
    };
    const struct
    {
        const char* label;
        JS_Native native;
        double result;
        const char* order;
    } cases[] = {
        {"pow", JS_Math_pow, 8, "ba"},
        {"atan2", JS_Math_atan2, std::atan2(2.0, 3.0), "ab"},
        {"max", JS_Math_max, 3, "ab"},
        {"min", JS_Math_min, 2, "ab"},
    };
    for (const auto& c : cases)
    {
        s_ConversionOrder.clear();
        EXPECT_EQ(Math(c.native, {tagged("a", 2), tagged("b", 3)}), c.result) << c.label;
        EXPECT_EQ(s_ConversionOrder, c.order) << c.label;
    }
    // After a NaN the rest are still converted.
    s_ConversionOrder.clear();
    EXPECT_TRUE(std::isnan(Math(JS_Math_max, {Real(NAN), tagged("c", 1)})));
    EXPECT_EQ(s_ConversionOrder, "c");
}

TEST_F(NumberBuiltins, RadixArgumentsAndRanges)
{
    const struct
    {
        double value;
        std::vector<RValue> arguments;
        const char* text;
    } cases[] = {
        {255, {Real(16.9)}, "ff"},      // the integer part of the radix
        {255, {Str("16")}, "ff"},       // a text radix is converted
        {255, {Real(10)}, "255"},
        {-kInf, {Real(16)}, "-Infinity"},
        {0, {Real(2)}, "0"},
        {0.25, {Real(2)}, "0.01"},
        {10.5, {Real(36)}, "a.i"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextOfCall(JS_Number_toString, NumberObject(c.value), c.arguments), c.text) << c.value;
    EXPECT_EQ(Thrown(), "");

    const struct
    {
        JS_Native method;
        std::vector<RValue> arguments;
        const char* text; // the answer for 2.5, or the error raised
    } limits[] = {
        {JS_Number_toFixed, {Real(-1)}, "RangeError: Number.prototype.toFixed fraction digits should be >= 1 and <= 20"},
        {JS_Number_toFixed, {Real(20)}, "2.50000000000000000000"},
        {JS_Number_toFixed, {Undef()}, "2"},
        {JS_Number_toExponential, {Real(-1)},
         "RangeError: Number.prototype.toExponential fraction digits should be >= 1 and <= 20"},
        {JS_Number_toExponential, {Undef()}, "2.50000e+000"},
        {JS_Number_toExponential, {Real(20)}, "2.50000000000000000000e+000"},
        {JS_Number_toPrecision, {Real(20)}, "2.5"},
        {JS_Number_toPrecision, {Undef()}, "2.5"},
        {JS_Number_toPrecision, {Real(-3)}, "RangeError: Number.prototype.toPrecision fraction digits should be > 1 and <= 20"},
    };
    for (const auto& l : limits)
    {
        const RValue r = Call(l.method, NumberObject(2.5), l.arguments);
        const std::string thrown = Thrown();
        EXPECT_EQ(thrown.empty() ? Text(r) : thrown, l.text);
    }
}

// Number called on something with no number form raises its own error; constructed, it holds NaN.
TEST_F(NumberBuiltins, ConversionFailuresOfNumber)
{
    ZVObjectBase* stubborn = Make(JS_StandardObjectInit);
    stubborn->AddNullProperty("[[Prototype]]", 0);
    const RValue r = Call(JS_Number_Call, nullptr, {Object(stubborn)});
    EXPECT_EQ(Thrown(), "TypeError: Could not convert to a number");
    EXPECT_EQ(r.Kind(), VALUE_UNDEFINED);
    ZVObjectBase* made = Make(JS_Number_Construct, {Object(stubborn)});
    Thrown();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(JS_HasClass(made, "Number"));
}

namespace
{
void ThrowingValueOf(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    JS_ThrowTypeError("from valueOf");
}
} // namespace

// An argument whose conversion throws ends the method with that exception: no range error takes its place and
// no text is answered.
TEST_F(NumberBuiltins, AnArgumentWhoseConversionThrowsEndsTheMethod)
{
    for (JS_Native method : {JS_Number_toString, JS_Number_toFixed, JS_Number_toExponential, JS_Number_toPrecision})
    {
        ZVObjectBase* o = Make(JS_StandardObjectInit);
        o->AddObjectProperty("valueOf", JS_NewNativeFunction(ThrowingValueOf, 0, false), JS_ATTR_HIDDEN);
        const RValue r = Call(method, NumberObject(2.5), {Object(o)});
        EXPECT_EQ(Thrown(), "TypeError: from valueOf");
        EXPECT_EQ(r.Kind(), VALUE_UNDEFINED) << Show(r);
    }
}

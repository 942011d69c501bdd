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

// The mathematical, type, array and random built-ins: exact numbers in each precision, the direct forms
// against the table, and the edges of the array and random built-ins.
#include "Files/Base/RValue_Convert.h"
#include "Files/Function/Function_Math.h"
#include "Files/Function/FunctionServices.h"
#include "Files/Support/DS_Value.h"
#include "Platform/Random.h"
#include "tests/Code/VariableErrorCapture.h"
#include "tests/Function/BuiltinCall.h"
#include "tests/Function/FreedTextCall.h"
#include "tests/fixtures/HeldText.h"
#include "tests/fixtures/ValueOfObject.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

using BuiltinCall::Call;
using BuiltinCall::R;
using BuiltinCall::Str;

TEST(MathBuiltins, ExactResults)
{
    const double pi = 3.141592653589793;
    struct Case
    {
        const char* name;
        std::vector<double> args;
        double expected;
    };
    const Case cases[] = {
        {"round", {2.5}, 2},
        {"round", {3.5}, 4},
        {"round", {-2.5}, -2},
        {"round", {-1.5}, -2},
        {"round", {3000000000.0}, -2147483648.0},
        {"frac", {-2.75}, -0.75},
        {"sign", {-0.0}, 0},
        {"sin", {pi}, 0},
        {"cos", {pi / 2}, 0},
        {"cos", {1}, 0.5403022766113281},
        {"dcos", {90}, 0},
        {"dsin", {30}, 0.5},
        {"dcos", {60}, 0.4999999701976776},
        {"darctan2", {1, 1}, 45},
        {"point_direction", {0, 0, 0, 10}, 270},
        {"point_direction", {0, 0, 0, -10}, 90},
        {"point_direction", {5, 5, 5, 5}, 0},
        {"point_direction", {0, 0, 10, 0}, 0},
        {"point_direction", {0, 0, -10, 0}, 180},
        {"point_direction", {0, 0, 10, 10}, 315},
        {"point_direction", {0, 0, 10, -10}, 45},
        {"point_distance", {0, 0, 3, 4}, 5},
        {"lengthdir_x", {10, 90}, 0},
        {"lengthdir_y", {10, 90}, -10},
        {"lengthdir_y", {10, 30}, -5},
        {"lengthdir_x", {10, 60}, 4.999999523162842},
        {"clamp", {5, 10, 0}, 0},
        {"clamp", {-1, 0, 10}, 0},
        {"median", {1, 2, 3, 4}, 3},
        {"median", {}, 0},
        {"mean", {}, 0},
        {"mean", {1, 2, 6}, 3},
        {"angle_difference", {350, 10}, -20},
        {"angle_difference", {10, 350}, 20},
        {"angle_difference", {180, 0}, -180},
        {"angle_difference", {0, 180}, -180},
        {"lerp", {10, 20, 0.25}, 12.5},
        {"logn", {2, 8}, 3},
        {"log2", {8}, 3},
        {"dot_product_normalised", {1, 0, 0, 1}, 0},
        {"degtorad", {180}, 3.1415927410125732},
        {"min", {3, 1, 2}, 1},
        {"max", {3, 1, 2}, 3},
    };
    for (const Case& c : cases)
    {
        std::vector<RValue> args;
        for (double d : c.args)
            args.push_back(R(d));
        const auto result = Call(c.name, args);
        EXPECT_EQ(result.v.kind, uint32_t(VALUE_REAL)) << c.name;
        EXPECT_EQ(result.Real(), c.expected) << c.name;
    }
}

// Lengths whose squares pass the float range, or fall below its normal numbers, are still the lengths of
// their vectors.
TEST(MathBuiltins, LengthsWhoseSquaresAFloatCannotHold)
{
    struct Case
    {
        const char* name;
        std::vector<double> args;
        float expected;
    };
    const Case cases[] = {
        {"point_distance", {0, 0, 3e19, 4e19}, 5e19f},
        {"point_distance", {0, 0, 3e-30, 4e-30}, 5e-30f},
        {"point_distance_3d", {0, 0, 0, 0, 3e19, 4e19}, 5e19f},
        {"point_distance_3d", {1e-25, 0, 0, 0, 0, 0}, 1e-25f},
        {"dot_product_normalised", {1e20, 0, 2e20, 0}, 1},
        {"dot_product_normalised", {1e-25, 1e-25, -1e-25, -1e-25}, -1},
        {"dot_product_3d_normalised", {0, 0, 3e19, 0, 0, 5e25}, 1},
        {"dot_product_3d_normalised", {0, 0, 0, 0, 0, 1}, NAN},
    };
    for (const Case& c : cases)
    {
        std::vector<RValue> args;
        for (double d : c.args)
            args.push_back(R(d));
        const double result = Call(c.name, args).Real();
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(result)) << c.name << " of a zero-length vector";
        else
            EXPECT_FLOAT_EQ(float(result), c.expected) << c.name << " case " << (&c - cases);
    }
}

// An angle past the float range is what is left of it after whole turns, where the float it became was an
// infinity whose sine is no number; radians that far go to the function in double precision.
TEST(MathBuiltins, AnglesPastTheFloatRange)
{
    const double turns = std::ldexp(360.0, 120);
    ASSERT_TRUE(std::isinf(float(turns)));
    struct Case
    {
        const char* name;
        std::vector<double> args;
        double expected;
    };
    const Case cases[] = {
        {"dsin", {turns}, 0},
        {"dcos", {-turns}, 1},
        {"dtan", {turns}, 0},
        {"lengthdir_x", {10, turns}, 10},
        {"lengthdir_y", {10, -turns}, 0},
        {"angle_difference", {turns, 10}, -10},
        {"angle_difference", {10, -turns}, 10},
    };
    for (const Case& c : cases)
    {
        std::vector<RValue> args;
        for (double d : c.args)
            args.push_back(R(d));
        EXPECT_EQ(Call(c.name, args).Real(), c.expected) << c.name << " case " << (&c - cases);
    }
    for (const char* name : {"sin", "cos"})
    {
        const double r = Call(name, {R(1e39)}).Real();
        EXPECT_TRUE(r >= -1 && r <= 1) << name << " " << r;
    }
    EXPECT_TRUE(std::isfinite(Call("tan", {R(-1e39)}).Real()));
    const double wide = Call("angle_difference", {R(3e38), R(-3e38)}).Real();
    EXPECT_TRUE(wide >= -180 && wide < 180) << "a difference past the float range: " << wide;
}

// Coordinates and lengths past the float range, which a float holds only as infinities, are taken in double
// and their differences and products rounded to the float: two such points at one place are 0 apart, a
// component of 0 stays 0 and a normalised dot product is that of the vectors' directions, where the infinities
// made numbers that are none (NaN) or pointed the wrong way.
TEST(MathBuiltins, CoordinatesAndLengthsPastTheFloatRange)
{
    ASSERT_TRUE(std::isinf(float(1e39)));
    // The cosine of 90 degrees in single precision: not 0, so the component is a length of its own.
    const float cos90 = float(std::cos(double(float(90 * 3.1415927410125732 / 180))));
    struct Case
    {
        const char* name;
        std::vector<double> args;
        double expected;
    };
    const Case cases[] = {
        {"point_distance", {1e39, 5, 1e39, 8}, 3},
        {"point_distance", {1e39, 1e39, 1e39, 1e39}, 0},
        {"point_distance", {1e308, 0, 1e39, 0}, INFINITY},
        {"point_distance_3d", {0, 1e300, 1, 3, 1e300, 5}, 5},
        {"point_direction", {1e39, 0, 1e39, 10}, 270},
        {"point_direction", {0, -1e39, 10, -1e39}, 0},
        {"point_direction", {-1e39, 0, 1e39, 0}, 0},
        {"lengthdir_y", {1e39, 0}, 0},
        {"lengthdir_x", {-1e39, 90}, double(float(-double(cos90) * 1e39))},
        {"lengthdir_x", {1e39, 0}, INFINITY},
        {"lengthdir_y", {1e39, 90}, -INFINITY},
        {"dot_product_normalised", {1e39, 0, 1, 0}, 1},
        {"dot_product_normalised", {1e39, 0, 0, -1e300}, 0},
        {"dot_product_normalised", {-1e300, 0, 2, 0}, -1},
        {"dot_product_3d_normalised", {0, 0, 1e300, 0, 0, -5}, -1},
    };
    for (const Case& c : cases)
    {
        std::vector<RValue> args;
        for (double d : c.args)
            args.push_back(R(d));
        EXPECT_EQ(Call(c.name, args).Real(), c.expected) << c.name << " case " << (&c - cases);
    }
    // The angle of a point whose coordinates pass the float range is that of the same point scaled into it,
    // where both infinities made every such point lie at 45 degrees and one made it lie on an axis.
    const std::pair<std::vector<double>, std::vector<double>> angles[] = {
        {{1e39, 2e39}, {1, 2}},   {{-2e39, 1e39}, {-2, 1}},     {{1e39, -1e39}, {1, -1}},
        {{3e38, 1.5e39}, {1, 5}}, {{-1.5e39, -3e38}, {-5, -1}},
    };
    for (const char* name : {"arctan2", "darctan2"})
        for (const auto& [wide, scaled] : angles)
            EXPECT_EQ(Call(name, {R(wide[0]), R(wide[1])}).Real(), Call(name, {R(scaled[0]), R(scaled[1])}).Real())
                << name << "(" << wide[0] << ", " << wide[1] << ")";
}

// Bounds of opposite signs further apart than the largest real still interpolate between them, where their
// distance overflowed: lerp(-1e308, 1e308, 0) was no number and the midpoint an infinity.
TEST(MathBuiltins, LerpBetweenBoundsWhoseDistanceOverflows)
{
    EXPECT_EQ(Call("lerp", {R(-1e308), R(1e308), R(0)}).Real(), -1e308);
    EXPECT_EQ(Call("lerp", {R(-1e308), R(1e308), R(1)}).Real(), 1e308);
    EXPECT_EQ(Call("lerp", {R(1.5e308), R(-1.5e308), R(0.5)}).Real(), 0.0);
    EXPECT_DOUBLE_EQ(Call("lerp", {R(-1e308), R(1e308), R(0.75)}).Real(), 1e308 / 2);
    EXPECT_EQ(Call("lerp", {R(10), R(20), R(0.25)}).Real(), 12.5);
}

// Products or a sum past the largest real that cancel or shrink again still give the number they make, where the
// infinities they passed through made no number or an infinity: dot_product(1e200, 1e200, -1e200, 1e200) was no
// number instead of 0 and mean(1e308, 1e308) an infinity.
TEST(MathBuiltins, SumsThatPassTheLargestRealOnTheWay)
{
    struct Case
    {
        const char* name;
        std::vector<double> args;
        double expected;
    };
    const Case cases[] = {
        {"dot_product", {1e200, 1e200, -1e200, 1e200}, 0},
        {"dot_product", {1e300, 1e300, -1e10, 1e10}, 0},
        {"dot_product", {1e300, 1e300, -1e10, 2e10}, INFINITY},
        {"dot_product", {1e200, 0, 1e200, 0}, INFINITY},
        {"dot_product", {3, 4, 5, 6}, 39},
        {"dot_product_3d", {1e200, 1e200, 0.5, 1e200, -1e200, 4}, 2},
        {"dot_product_3d", {-1e160, 1e160, 1e160, 1e160, 1e160, 1e160}, INFINITY},
        {"mean", {1e308, 1e308}, 1e308},
        {"mean", {-1.5e308, -1.5e308, 1}, -1e308},
        {"mean", {1, 2}, 1.5},
    };
    for (const Case& c : cases)
    {
        std::vector<RValue> args;
        for (const double a : c.args)
            args.push_back(R(a));
        const double got = Call(c.name, args).Real();
        if (std::isfinite(c.expected) && c.expected != 0)
            EXPECT_DOUBLE_EQ(got, c.expected) << c.name << " case " << (&c - cases);
        else
            EXPECT_EQ(got, c.expected) << c.name << " case " << (&c - cases);
    }
}

// A direction lies in [0, 360): a point a hair below the line to the right (y grows downward) is at 0, not 360.
TEST(MathBuiltins, PointDirectionStaysBelow360)
{
    EXPECT_EQ(Call("point_direction", {R(0), R(0), R(10), R(1e-7)}).Real(), 0.0);
    EXPECT_EQ(Call("point_direction", {R(0), R(0), R(2000), R(3.0517578125e-05)}).Real(), 0.0);
    EXPECT_EQ(Math_PointDirection(0, 0, 10, 1e-7f), 0.0f);
    EXPECT_EQ(Call("point_direction", {R(0), R(0), R(1000), R(0.001)}).Real(), 359.99993896484375);
}

// round goes through a 32-bit integer, which has no negative zero.
TEST(MathBuiltins, RoundGivesNoNegativeZero)
{
    for (const double x : {-0.4, -0.5, -0.0})
    {
        const double r = Call("round", {R(x)}).Real();
        EXPECT_EQ(r, 0.0) << x;
        EXPECT_FALSE(std::signbit(r)) << x;
    }
}

TEST(MathBuiltins, DirectFormsAgreeWithTheTable)
{
    EXPECT_EQ(Math_Cos(3.141592653589793 / 2), 0.0);
    EXPECT_EQ(Math_Cos(1.0), 0.5403023058681398) << "the direct cosine keeps double precision";
    EXPECT_EQ(double(Math_PointDirection(0, 0, 10, 10)), Call("point_direction", {R(0), R(0), R(10), R(10)}).Real());
    EXPECT_EQ(double(Math_LengthDirX(10, 60)), Call("lengthdir_x", {R(10), R(60)}).Real());
    EXPECT_EQ(double(Math_LengthDirY(7, 33)), Call("lengthdir_y", {R(7), R(33)}).Real());
    EXPECT_EQ(Math_DegToRad(90), Call("degtorad", {R(90)}).Real());
    EXPECT_EQ(Math_Sign(-4), -1.0);
    EXPECT_EQ(Math_Abs(-4), 4.0);
}

TEST(MathBuiltins, MinAndMaxKeepTheKindOfTheFirstBest)
{
    RValue int64Five = Fixture::Kind(VALUE_INT64, 5);
    const auto result = Call("max", {int64Five, R(5)});
    EXPECT_EQ(result.v.kind, uint32_t(VALUE_INT64)) << "ties keep the earlier argument";
    RValue* values[2] = {&int64Five, &int64Five};
    RValue direct;
    RValue_SetUndefined(&direct);
    Math_Min(&direct, 2, values);
    EXPECT_EQ(direct.kind, uint32_t(VALUE_INT64));
    EXPECT_EQ(Call("min", {}).Real(), 0.0);
}

// 64-bit integers past 2^53 that one real holds alike are still told apart by their own values, where min
// answered the larger and max the smaller of 2^53 and 2^53 + 1; a tie keeps the earlier argument as before.
TEST(MathBuiltins, MinAndMaxTellApartIntegersOneRealHoldsAlike)
{
    const int64_t big = int64_t(1) << 53;
    const RValue low = Fixture::Kind(VALUE_INT64, big), high = Fixture::Kind(VALUE_INT64, big + 1);
    ASSERT_EQ(double(big), double(big + 1));
    struct Case
    {
        const char* name;
        std::vector<RValue> args;
        int64_t expected;
    };
    const Case cases[] = {
        {"max", {low, high}, big + 1}, {"max", {high, low}, big + 1},      {"min", {high, low}, big},
        {"min", {low, high}, big},     {"max3", {low, high, low}, big + 1}, {"min3", {high, R(double(big)), low}, big},
    };
    for (const Case& c : cases)
    {
        const auto result = Call(c.name, c.args);
        EXPECT_EQ(result.v.kind, uint32_t(VALUE_INT64)) << c.name << " case " << (&c - cases);
        EXPECT_EQ(result.v.v64, c.expected) << c.name << " case " << (&c - cases);
    }
    RValue a = low, b = high;
    RValue* values[2] = {&a, &b};
    RValue direct;
    RValue_SetUndefined(&direct);
    Math_Max(&direct, 2, values);
    EXPECT_EQ(direct.v64, big + 1);
    Math_Min(&direct, 2, values);
    EXPECT_EQ(direct.v64, big);
}

// The direct forms may write into one of the values they compare, as compiled code does for x = max(0, x):
// the value is weighed as it was given, where the first copy into the result overwrote it first and max(0, 5)
// written over the 5 answered 0.
TEST(MathBuiltins, DirectMinAndMaxWriteIntoOneOfTheirValues)
{
    struct Case
    {
        void (*form)(RValue*, int32_t, RValue**);
        double first, second, expected;
    };
    for (const Case& c : {Case{Math_Max, 0, 5, 5}, Case{Math_Min, 9, 5, 5}, Case{Math_Max, 7, 5, 7}})
    {
        RValue other = R(c.first), x = R(c.second);
        RValue* values[2] = {&other, &x};
        c.form(&x, 2, values);
        EXPECT_EQ(x.val, c.expected) << c.first << ", " << c.second;
    }
    Str text("2");
    RValue other = R(9), x = Fixture::Undefined();
    RValueAssign(&x, &text.v);
    RValue* values[2] = {&other, &x};
    Math_Min(&x, 2, values);
    EXPECT_EQ(x.Kind(), uint32_t(VALUE_STRING)) << "the text is the smaller and is kept as it is";
    RValueRelease(&x);
}

// A value of the wrong kind is named by its own position among the arguments.
TEST(MathBuiltins, MinAndMaxNameTheArgumentOfTheWrongKind)
{
    ErrorCapture errors;
    EXPECT_EQ(Call("max", {R(1), R(4), Fixture::Undefined()}).Real(), 4.0);
    EXPECT_TRUE(errors.Reported("max argument 3 incorrect type (5) expecting a Number (ZVGR)")) << errors.Report();
    errors.Reset();
    Call("min", {Fixture::Undefined(), R(2)});
    EXPECT_TRUE(errors.Reported("min argument 1 incorrect type (5) expecting a Number (ZVGR)")) << errors.Report();
}

TEST(MathBuiltins, DomainErrorsReportAndGiveZero)
{
    ErrorCapture errors;
    EXPECT_EQ(Call("sqrt", {R(-1)}).Real(), 0.0);
    EXPECT_TRUE(errors.Reported("Cannot apply sqrt to negative number."));
    errors.Reset();
    EXPECT_EQ(Call("arcsin", {R(2)}).Real(), 0.0);
    EXPECT_TRUE(errors.Reported("Error in function arcsin()."));
    errors.Reset();
    EXPECT_EQ(Call("darccos", {R(-1.5)}).Real(), 0.0);
    EXPECT_TRUE(errors.Reported("Error in function arccos()."));
}

TEST(MathBuiltins, EpsilonChangesTheValueOperators)
{
    const double saved = g_MathEpsilon;
    Call("math_set_epsilon", {R(1)});
    EXPECT_EQ(Call("math_get_epsilon", {}).Real(), saved) << "1 is outside [0, 1)";
    for (const double outside : {double(NAN), double(INFINITY), -double(INFINITY)})
    {
        Call("math_set_epsilon", {R(outside)});
        EXPECT_EQ(Call("math_get_epsilon", {}).Real(), saved) << outside << " is outside [0, 1)";
    }
    Call("math_set_epsilon", {R(0.001)});
    const RValue a = R(1), b = R(1.0005);
    EXPECT_TRUE(RValue_Equal(&a, &b));
    g_MathEpsilon = saved;
}

// A game change runs the next game's start-up in the same process: the tolerances the game before it chose
// are not the new game's.
TEST(MathBuiltins, TheTolerancesLastUntilTheNextGameStarts)
{
    Call("math_set_epsilon", {R(0.25)});
    Call("ds_set_precision", {R(0.5)});
    const int32_t count = g_FunctionCount;
    Function_Math_Init();
    Function_Data_Structures_Init();
    g_FunctionCount = count; // the table keeps the entries it had
    EXPECT_EQ(Call("math_get_epsilon", {}).Real(), MATH_EPSILON_DEFAULT);
    EXPECT_EQ(DsPrecision, DS_PRECISION_DEFAULT);
}

TEST(RandomBuiltins, SeededSequencesMatchBetweenTableAndDirectForms)
{
    Call("random_set_seed", {R(-5)});
    EXPECT_EQ(Call("random_get_seed", {}).Real(), 4294967291.0);

    Call("random_set_seed", {R(42)});
    std::vector<double> table;
    table.push_back(Call("random", {R(10)}).Real());
    table.push_back(Call("random_range", {R(3), R(-3)}).Real());
    table.push_back(Call("irandom", {R(100)}).Real());
    table.push_back(Call("irandom_range", {R(5), R(2)}).Real());
    Call("random_set_seed", {R(42)});
    std::vector<double> direct;
    direct.push_back(Math_Random(10));
    direct.push_back(Math_RandomRange(3, -3));
    direct.push_back(double(Math_IRandom(100)));
    direct.push_back(double(Math_IRandomRange(5, 2)));
    EXPECT_EQ(table, direct);
}

// Each built-in's number from the generator's next words: a real is the first word over 2^32, an integer
// the first word as low and the second, top bit cleared, as high word of r, then r mod the bound.
TEST(RandomBuiltins, NumbersComeFromTheGeneratorsWords)
{
    struct Case
    {
        const char* name;
        std::vector<double> args;
        double (*expected)(double unit, int64_t r, uint32_t first);
    };
    const Case cases[] = {
        {"random", {10}, [](double u, int64_t, uint32_t) { return u * 10; }},
        {"random", {-4}, [](double u, int64_t, uint32_t) { return u * -4; }},
        {"random_range", {3, -3}, [](double u, int64_t, uint32_t) { return u * 6 - 3; }},
        {"irandom", {100}, [](double, int64_t r, uint32_t) { return double(r % 101); }},
        {"irandom", {-3}, [](double, int64_t r, uint32_t) { return -double(r % 4); }},
        {"irandom_range", {5, 2}, [](double, int64_t r, uint32_t) { return double(2 + r % 4); }},
        {"irandom_range", {-9, 1000}, [](double, int64_t r, uint32_t) { return double(-9 + r % 1010); }},
        {"choose", {10, 20, 30}, [](double, int64_t, uint32_t w) { return 10.0 * (1 + w % 3); }},
    };
    // The first call sets the built-in table up, which starts the generator afresh: it comes before the seeds.
    Call("random", {R(1)});
    for (const int32_t seed : {1, 42, -5, 2101988, 777777})
        for (const Case& c : cases)
        {
            Random_Seed(seed);
            const uint32_t first = Random_Next(), second = Random_Next();
            const int64_t r = int64_t(uint64_t(second & 0x7FFFFFFFu) << 32 | first);
            Random_Seed(seed);
            std::vector<RValue> args;
            for (double a : c.args)
                args.push_back(R(a));
            EXPECT_EQ(Call(c.name, args).Real(), c.expected(first / 4294967296.0, r, first))
                << c.name << " " << c.args[0] << ", seed " << seed;
        }
    Random_Seed(2101988);
    const uint32_t first = Random_Next(), second = Random_Next();
    const int64_t r = int64_t(uint64_t(second & 0x7FFFFFFFu) << 32 | first);
    Random_Seed(2101988);
    EXPECT_EQ(Math_IRandom(-3), -(r % 4));
    Random_Seed(2101988);
    EXPECT_EQ(Math_IRandomRange(5, 2), 2 + r % 4);
}

// A bound past the 64-bit range keeps its side of zero.
TEST(RandomBuiltins, BoundsPastTheIntegerRangeKeepTheirSide)
{
    Random_Seed(11);
    for (int32_t i = 0; i < 50; ++i)
    {
        const double up = Call("irandom", {R(1e19)}).Real();
        EXPECT_TRUE(up >= 0 && up <= 1e19) << up;
        const double down = Call("irandom", {R(-1e19)}).Real();
        EXPECT_TRUE(down <= 0 && down >= -1e19) << down;
        const double range = Call("irandom_range", {R(1e19), R(0)}).Real();
        EXPECT_TRUE(range >= 0 && range <= 1e19) << range;
        const double wide = Call("irandom_range", {R(-1e300), R(1e300)}).Real();
        EXPECT_TRUE(wide >= -1e300 && wide <= 1e300) << wide;
    }
}

// A span wider than the 63 bits of a drawn number covers its upper half too, where the draw reached only the
// lowest 2^63 integers of it: irandom_range(-9e18, 9e18) answered numbers below 1.7e17, nearly all negative.
TEST(RandomBuiltins, ASpanPast63BitsIsCoveredWhole)
{
    RValue lowest = Fixture::Kind(VALUE_INT64, INT64_MIN), highest = Fixture::Kind(VALUE_INT64, INT64_MAX);
    const std::pair<RValue, RValue> ranges[] = {{R(-9e18), R(9e18)}, {R(9e18), R(-9e18)}, {lowest, highest}};
    Random_Seed(5);
    for (const auto& [a, b] : ranges)
    {
        int32_t above = 0;
        for (int32_t i = 0; i < 200; ++i)
        {
            const double n = Call("irandom_range", {a, b}).Real();
            EXPECT_TRUE(n >= -9.3e18 && n <= 9.3e18) << n;
            if (n > 4.6e18) ++above;
        }
        EXPECT_GT(above, 20) << "the top quarter of the range comes up";
    }
}

// A seed past the 32-bit range is taken by its 32-bit word, as a 64-bit integer seed is, where every real from
// 2^32 up or below -2^31 became the lowest integer and so seeded one sequence: a clock in milliseconds seeded the
// same numbers on every run.
TEST(RandomBuiltins, SeedsPastThe32BitRangeSeedByTheirWord)
{
    const auto firstAfter = [](const RValue& seed)
    {
        Call("random_set_seed", {seed});
        return std::make_pair(Call("random_get_seed", {}).Real(), Call("random", {R(1)}).Real());
    };
    const double word5 = 4294967296.0 + 5;
    EXPECT_EQ(firstAfter(R(word5)), firstAfter(R(5)));
    EXPECT_EQ(firstAfter(R(word5)), firstAfter(Fixture::Kind(VALUE_INT64, int64_t(word5))));
    EXPECT_EQ(firstAfter(R(-4294967296.0 - 5)), firstAfter(R(-5)));
    EXPECT_EQ(firstAfter(R(1e10)).first, 1410065408.0) << "1e10 less 2 times 2^32";
    EXPECT_NE(firstAfter(R(1.7e12)).second, firstAfter(R(1.7e12 + 1)).second);
    EXPECT_NE(firstAfter(R(1e10)).second, firstAfter(R(-3e9)).second);
    EXPECT_EQ(firstAfter(R(1e300)).first, 0.0) << "a multiple of 2^32";
    EXPECT_EQ(firstAfter(R(NAN)).first, 0.0);
}

// A bound or seed given as a text or a script object is read once, as its number, and keeps its side and word as
// the same number given as a real does, where a number past the 64- or 32-bit range became the lowest integer:
// irandom("1e19") answered negative numbers and random_set_seed("4294967291") read back as 2147483648.
TEST(RandomBuiltins, BoundsAndSeedsGivenAsTextsAreTheirNumbers)
{
    Str huge("1e19"), word("4294967291"), infinite("Infinity");
    Random_Seed(3);
    for (int32_t i = 0; i < 20; ++i)
    {
        const double up = Call("irandom", {huge}).Real();
        EXPECT_TRUE(up >= 0 && up <= 1e19) << up;
        const double range = Call("irandom_range", {R(0), huge}).Real();
        EXPECT_TRUE(range >= 0 && range <= 1e19) << range;
    }
    EXPECT_EQ(Call("irandom", {infinite}).Real(), 0.0) << "an infinity is 0, as the real is";
    Call("random_set_seed", {word});
    EXPECT_EQ(Call("random_get_seed", {}).Real(), 4294967291.0);
    int32_t answers = 0;
    Fixture::ValueOfObject object([&] { ++answers; }, 4294967291.0);
    Call("random_set_seed", {object.v});
    EXPECT_EQ(Call("random_get_seed", {}).Real(), 4294967291.0);
    Call("irandom", {object.v});
    EXPECT_EQ(answers, 2) << "one reading of the object each";
}

// random_get_seed answers the seed unsigned; given back to random_set_seed it seeds the same sequence.
TEST(RandomBuiltins, ASeedReadBackSeedsTheSameSequence)
{
    for (const double seed : {-5.0, -2147483648.0, 3000000000.0, 4294967295.0, 42.0})
    {
        Call("random_set_seed", {R(seed)});
        const double first = Call("random", {R(1)}).Real();
        const double readBack = Call("random_get_seed", {}).Real();
        Call("random_set_seed", {R(readBack)});
        EXPECT_EQ(Call("random_get_seed", {}).Real(), readBack) << seed;
        EXPECT_EQ(Call("random", {R(1)}).Real(), first) << seed;
    }
    Call("random_set_seed", {R(3000000000.0)});
    EXPECT_EQ(Call("random_get_seed", {}).Real(), 3000000000.0);
}

TEST(RandomBuiltins, RangesAndChoices)
{
    Random_Seed(7);
    EXPECT_EQ(Call("irandom", {R(0)}).Real(), 0.0);
    for (int32_t i = 0; i < 200; ++i)
    {
        const double n = Call("irandom", {R(-3)}).Real();
        EXPECT_TRUE(n <= 0 && n >= -3) << n;
        const double m = Call("irandom_range", {R(5), R(2)}).Real();
        EXPECT_TRUE(m >= 2 && m <= 5) << m;
    }
    EXPECT_EQ(Call("random_range", {R(10), R(10)}).Real(), 10.0);
    const double huge = Call("irandom_range", {R(-9.2e18), R(9.2e18)}).Real();
    EXPECT_TRUE(huge >= -9.2e18 && huge <= 9.2e18) << "a span past 64 bits neither wraps nor divides by 0";
    // Bounds whose distance is past the largest double still give a number between them.
    for (int32_t i = 0; i < 50; ++i)
    {
        const double wide = Call("random_range", {R(-1.7e308), R(1.7e308)}).Real();
        EXPECT_TRUE(wide >= -1.7e308 && wide <= 1.7e308) << wide;
        const double direct = Math_RandomRange(1.7e308, -1.7e308);
        EXPECT_TRUE(direct >= -1.7e308 && direct <= 1.7e308) << direct;
    }
    EXPECT_EQ(Call("choose", {}).Real(), 0.0);
    Str a("a");
    EXPECT_EQ(Call("choose", {a}).Text(), "a");
}

TEST(TypeBuiltins, KindTestsCompareTheWholeKindWord)
{
    EXPECT_EQ(Call("is_real", {Fixture::Kind(VALUE_INT32, 1)}).Real(), 0.0);
    EXPECT_EQ(Call("is_real", {R(1)}).Real(), 1.0);
    RValue marked = R(1);
    marked.kind |= KIND_MARKER_LIST;
    EXPECT_EQ(Call("is_real", {marked}).Real(), 0.0);
    EXPECT_EQ(Call("is_undefined", {Fixture::Undefined()}).Real(), 1.0);
}

TEST(TypeBuiltins, EachTestAnswersOneKindNumber)
{
    const std::pair<const char*, uint32_t> tests[] = {
        {"is_real", 0},  {"is_string", 1}, {"is_array", 2},   {"is_ptr", 3},    {"is_vec3", 4},  {"is_undefined", 5},
        {"is_int32", 7}, {"is_vec4", 8},   {"is_matrix", 9}, {"is_int64", 10}, {"is_bool", 13},
    };
    for (const auto& [name, kind] : tests)
        for (const uint32_t k : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u})
            EXPECT_EQ(Call(name, {Fixture::Kind(k)}).Real(), k == kind ? 1.0 : 0.0) << name << " of kind " << k;
}

TEST(ArrayBuiltins, SharedRecordsAndBounds)
{
    RValue a = Fixture::Undefined();
    a.kind = VALUE_ARRAY;
    a.pRefArray = RefArray_Create(&a);
    const RValue zero = R(0);
    RefArray_SetElement(&a, &zero, 0);
    RValue b = Fixture::Undefined();
    RValueAssign(&b, &a);
    Call("array_set", {a, R(2), R(7)});
    EXPECT_EQ(Call("array_get", {b, R(2)}).Real(), 7.0) << "both holders see the write";
    EXPECT_EQ(Call("array_length_1d", {b}).Real(), 3.0);
    EXPECT_EQ(Call("array_height_2d", {a, R(0)}).Real(), 0.0);
    EXPECT_EQ(Call("array_length_2d", {a, R(-1)}).Real(), 0.0);
    g_ArrayIndexError.set = false;
    EXPECT_EQ(Call("array_get", {a, R(50)}).Real(), 0.0);
    EXPECT_TRUE(g_ArrayIndexError.set);
    Call("array_set_2D", {a, R(1), R(3), R(9)});
    EXPECT_EQ(Call("array_get_2D", {a, R(1), R(3)}).Real(), 9.0);
    EXPECT_EQ(Call("array_set_post", {a, R(2), R(8)}).Real(), 7.0);
    EXPECT_TRUE(Call("array_get", {R(3), R(0)}).Undefined());
    RValueRelease(&a);
    RValueRelease(&b);
}

// A 64-bit integer index past 32 bits lies outside the array: reads give the array error and 0, writes store
// nothing, and the element its low word names is left alone.
TEST(ArrayBuiltins, AnIndexPast32BitsNamesNoElement)
{
    RValue a = Fixture::Undefined();
    a.kind = VALUE_ARRAY;
    a.pRefArray = RefArray_Create(&a);
    for (int32_t i = 0; i < 3; ++i)
    {
        const RValue element = R(10 + i);
        RefArray_SetElement(&a, &element, i);
    }
    const RValue past = Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + 2);
    const RValue inside = Fixture::Kind(VALUE_INT64, 1);
    g_ArrayIndexError.set = false;
    EXPECT_EQ(Call("array_get", {a, past}).Real(), 0.0);
    EXPECT_TRUE(g_ArrayIndexError.set);
    EXPECT_EQ(Call("array_get_2D", {a, R(0), past}).Real(), 0.0);
    EXPECT_EQ(Call("array_get_2D", {a, past, R(2)}).Real(), 0.0);
    EXPECT_EQ(Call("array_length_2d", {a, Fixture::Kind(VALUE_INT64, int64_t(1) << 32)}).Real(), 0.0);
    Call("array_set", {a, past, R(99)});
    Call("array_set_pre", {a, past, R(98)});
    EXPECT_EQ(Call("array_set_post", {a, past, R(97)}).Real(), 0.0);
    Call("array_set_2D", {a, R(0), past, R(96)});
    Call("array_set_2D", {a, Fixture::Kind(VALUE_INT64, -(int64_t(1) << 32)), R(2), R(95)});
    EXPECT_EQ(Call("array_get", {a, R(2)}).Real(), 12.0);
    EXPECT_EQ(Call("array_get", {a, R(0)}).Real(), 10.0);
    EXPECT_EQ(Call("array_length_1d", {a}).Real(), 3.0);
    EXPECT_EQ(Call("array_height_2d", {a}).Real(), 1.0);
    EXPECT_EQ(Call("array_get", {a, inside}).Real(), 11.0) << "a 64-bit integer inside the array reads as usual";
    RValueRelease(&a);
}

// An index or row that is no whole number of 32 bits (NaN, an infinity), or a column below 0, names no element:
// reads give the array error and 0, writes store nothing, where NaN and the infinities were read as 0 and a
// column below 0 named the end of the row before.
TEST(ArrayBuiltins, AnIndexThatIsNoWholeNumberOrAColumnBelowZeroNamesNoElement)
{
    RValue a = Fixture::Undefined();
    a.kind = VALUE_ARRAY;
    a.pRefArray = RefArray_Create(&a);
    for (int32_t i = 0; i < 3; ++i)
    {
        const RValue element = R(10 + i);
        RefArray_SetElement(&a, &element, i);
    }
    for (const double bad : {double(NAN), double(INFINITY), -double(INFINITY)})
    {
        SCOPED_TRACE(bad);
        g_ArrayIndexError.set = false;
        EXPECT_EQ(Call("array_get", {a, R(bad)}).Real(), 0.0);
        EXPECT_TRUE(g_ArrayIndexError.set);
        EXPECT_EQ(Call("array_get_2D", {a, R(bad), R(0)}).Real(), 0.0);
        EXPECT_EQ(Call("array_get_2D", {a, R(0), R(bad)}).Real(), 0.0);
        EXPECT_EQ(Call("array_length_2d", {a, R(bad)}).Real(), 0.0);
        Call("array_set", {a, R(bad), R(99)});
        Call("array_set_pre", {a, R(bad), R(98)});
        EXPECT_EQ(Call("array_set_post", {a, R(bad), R(97)}).Real(), 0.0);
        Call("array_set_2D", {a, R(0), R(bad), R(96)});
        Call("array_set_2D", {a, R(bad), R(1), R(95)});
        EXPECT_EQ(Call("array_get", {a, R(0)}).Real(), 10.0);
        EXPECT_EQ(Call("array_get", {a, R(1)}).Real(), 11.0);
    }
    g_ArrayIndexError.set = false;
    EXPECT_EQ(Call("array_get_2D", {a, R(1), R(-31998)}).Real(), 0.0) << "row 1, column -31998 is not a[1]";
    EXPECT_TRUE(g_ArrayIndexError.set);
    Call("array_set_2D", {a, R(1), R(-1), R(94)});
    EXPECT_EQ(Call("array_set_2D_post", {a, R(1), R(-31999), R(93)}).Real(), 0.0);
    EXPECT_EQ(Call("array_get", {a, R(0)}).Real(), 10.0);
    EXPECT_EQ(Call("array_length_1d", {a}).Real(), 3.0) << "row 0 is not grown to its last column";
    EXPECT_EQ(Call("array_height_2d", {a}).Real(), 1.0);
    RValueRelease(&a);
}

// A row holds 32000 columns: a column of 32000 or more names no element, where it was carried into the rows
// after: array_set_2D(a, 0, 32000, v) wrote a[1, 0] and array_get_2D(a, 0, 32001) read a[1, 1].
TEST(ArrayBuiltins, AColumnPastTheRowNamesNoElement)
{
    RValue a = Fixture::Undefined();
    a.kind = VALUE_ARRAY;
    a.pRefArray = RefArray_Create(&a);
    for (int32_t i = 0; i < 2; ++i)
    {
        const RValue element = R(10 + i);
        RefArray_SetElement(&a, &element, i);
        RefArray_SetElement(&a, &element, ARRAY_ROW_STRIDE + i);
    }
    g_ArrayIndexError.set = false;
    EXPECT_EQ(Call("array_get_2D", {a, R(0), R(32001)}).Real(), 0.0);
    EXPECT_TRUE(g_ArrayIndexError.set);
    Call("array_set_2D", {a, R(0), R(32000), R(99)});
    Call("array_set_2D_pre", {a, R(0), Fixture::Kind(VALUE_INT32, 32001), R(98)});
    EXPECT_EQ(Call("array_set_2D_post", {a, R(0), R(32000), R(97)}).Real(), 0.0);
    EXPECT_EQ(Call("array_get_2D", {a, R(1), R(0)}).Real(), 10.0);
    EXPECT_EQ(Call("array_get_2D", {a, R(1), R(1)}).Real(), 11.0);
    EXPECT_EQ(Call("array_length_2d", {a, R(0)}).Real(), 2.0);
    EXPECT_EQ(Call("array_height_2d", {a}).Real(), 2.0);
    Call("array_set_2D", {a, R(1), R(31999), R(96)});
    EXPECT_EQ(Call("array_get", {a, R(2 * ARRAY_ROW_STRIDE - 1)}).Real(), 96.0) << "the last column is a column";
    RValueRelease(&a);
}

// A negative index stores nothing: an array without rows gets none.
TEST(ArrayBuiltins, ANegativeIndexAddsNoRow)
{
    RValue a = Fixture::Undefined();
    a.kind = VALUE_ARRAY;
    a.pRefArray = RefArray_Create(&a);
    for (const char* name : {"array_set", "array_set_pre", "array_set_post"})
    {
        g_ArrayIndexError.set = false;
        Call(name, {a, R(-5), R(1)});
        EXPECT_TRUE(g_ArrayIndexError.set) << name;
        EXPECT_EQ(Call("array_height_2d", {a}).Real(), 0.0) << name;
    }
    Call("array_set_2D", {a, R(0), R(-1), R(1)});
    EXPECT_EQ(Call("array_height_2d", {a}).Real(), 0.0);
    RValueRelease(&a);
}

namespace
{
// An array of 10, 11 and 12 held by one variable alone, as an array made at run time is: Free, run from a
// conversion's valueOf, frees it as a new value for the variable would.
struct HeldArray
{
    RValue v = Fixture::Undefined();
    HeldArray()
    {
        v.kind = VALUE_ARRAY;
        v.pRefArray = RefArray_Create(&v);
        for (int32_t i = 0; i < 3; ++i)
        {
            const RValue element = R(10 + i);
            RefArray_SetElement(&v, &element, i);
        }
    }
    ~HeldArray() { Free(); }
    HeldArray(const HeldArray&) = delete;
    HeldArray& operator=(const HeldArray&) = delete;
    void Free()
    {
        RValueRelease(&v);
        RValue_SetUndefined(&v);
    }
};
} // namespace

// The game's variables reach a built-in as bare copies: a script object's valueOf, run as an index is
// converted, that frees the variable holding the array or the value to store leaves the built-in working on
// the array and the value it was given.
TEST(ArrayBuiltins, AnArrayOrValueThatAConversionFreesIsTheOneGiven)
{
    struct Case
    {
        const char* name;
        // 0 the array, 1 the freeing object (which reads as 0), 2 the real 0, 3 the text
        std::vector<int32_t> args;
        double answer; // the result of a read, or -1 for a write, whose stored text is checked
    };
    const Case cases[] = {
        {"array_length_2d", {0, 1}, 3},     {"array_get", {0, 1}, 10},
        {"array_get_2D", {0, 2, 1}, 10},    {"array_get_2D", {0, 1, 2}, 10},
        {"array_set_post", {0, 1, 3}, 10},  {"array_set_2D_post", {0, 2, 1, 3}, 10},
        {"array_set", {0, 1, 3}, -1},       {"array_set_pre", {0, 1, 3}, -1},
        {"array_set_2D", {0, 1, 2, 3}, -1}, {"array_set_2D_pre", {0, 2, 1, 3}, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HeldArray array;
        // A write is looked at through a second holder, which keeps the array.
        RValue keeper = Fixture::Undefined();
        if (c.answer < 0) RValueAssign(&keeper, &array.v);
        Fixture::HeldText held;
        const RValue text = held.Hold("given text");
        const RValue bare = array.v;
        Fixture::ValueOfObject freeing(
            [&]
            {
                array.Free();
                held.Free();
            });
        std::vector<RValue> args;
        for (const int32_t a : c.args)
            args.push_back(a == 0 ? bare : a == 1 ? freeing.v : a == 2 ? R(0) : text);
        const auto result = Call(c.name, args);
        if (c.answer >= 0)
        {
            EXPECT_EQ(result.Real(), c.answer);
        }
        else
        {
            EXPECT_EQ(Call("array_get", {keeper, R(0)}).Text(), "given text");
            if (c.name[std::strlen(c.name) - 1] == 'e')
            {
                EXPECT_EQ(result.Text(), "given text") << "the stored value is the result";
            }
        }
        RValueRelease(&keeper);
    }
}

// min and max hand back the argument they chose as it was given, a text a conversion freed included.
TEST(MathBuiltins, MinAndMaxGiveTheTextAConversionFreed)
{
    for (const char* name : {"max", "min", "max3", "min3"})
    {
        SCOPED_TRACE(name);
        const bool max = name[1] == 'a';
        Fixture::HeldText held;
        const RValue text = held.Hold("7");
        Fixture::ValueOfObject freeing([&] { held.Free(); }, max ? 1 : 9);
        std::vector<RValue> args = {freeing.v, text};
        if (name[3] == '3') args.push_back(R(max ? 2 : 8));
        EXPECT_EQ(Call(name, args).Text(), "7");
    }
}

// A text among the numbers is read as its number also when a script object's valueOf, converted before it,
// freed the variable holding it.
TEST(MathBuiltins, ATextThatAConversionFreesIsReadAsGiven)
{
    struct Case
    {
        const char* name;
        // -1 marks the freeing object, -2 the text "8"
        std::vector<double> args;
        double objectAnswer, expected;
    };
    const Case cases[] = {
        {"mean", {-1, -2}, 2, 5},
        {"median", {-1, -2, 9}, 2, 8},
        {"clamp", {-1, -2, 10}, 2, 8},
        {"lerp", {-1, -2, 0.5}, 2, 5},
        {"power", {-1, -2}, 2, 256},
        {"logn", {-1, -2}, 2, 3},
        {"dot_product", {-1, -2, 1, 1}, 2, 10},
        {"dot_product_3d", {-1, -2, 0, 1, 1, 0}, 2, 10},
        {"random_range", {-1, -2}, 8, 8},
        {"irandom_range", {-1, -2}, 8, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BuiltinCall::RealWhileAConversionFreesAText(c.name, c.args, c.objectAnswer), c.expected);
    }
}

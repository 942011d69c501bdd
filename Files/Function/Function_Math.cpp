// The type, array, random and mathematical built-ins and their direct forms. Trigonometry and geometry
// work in single precision as the game's numbers were tuned against; the rest in double precision.
#include "Files/Function/Function_Math.h"

#include "Files/Base/Checked.h"
#include "Files/Base/Code_Function.h"
#include "Files/Base/HeldArguments.h"
#include "Files/Base/RValue_Convert.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Function/FunctionServices.h"
#include "Files/IO/IO_Replay.h"
#include "Host/Win32/Timer.h"
#include "Platform/Random.h"

#include <algorithm>
#include <cmath>
#include <vector>

void Function_String_Register();

namespace
{
constexpr double kPi = 3.1415927410125732;
constexpr float kSnap = 0.00001f;
constexpr double kWhole = 9.999999747378752e-05;

double Snap(float f)
{
    return std::fabs(f) < kSnap ? 0.0 : double(f);
}

// Type tests compare the whole kind word, marks included.
template <uint32_t Kind> void F_IsKind(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, args[0].kind == Kind ? 1.0 : 0.0);
}

// Arrays.

RefArray* ArrayOf(const RValue* value)
{
    return value->Kind() == VALUE_ARRAY ? value->pRefArray : nullptr;
}

// The element at index, or the array error and real 0.
void ReadElement(RValue* result, RefArray* record, int64_t index)
{
    if (index >= 0 && index <= INT32_MAX)
        if (const RValue* element = RefArray_ElementInRange(record, int32_t(index)))
        {
            RValueAssign(result, element);
            return;
        }
    const int64_t row = index / ARRAY_ROW_STRIDE;
    const int64_t column = index % ARRAY_ROW_STRIDE;
    g_ArrayIndexError.set = true;
    g_ArrayIndexError.row = int32_t(row);
    g_ArrayIndexError.column = int32_t(column);
    g_ArrayIndexError.rowCount = record->rowCount;
    g_ArrayIndexError.elementCount = row >= 0 && row < record->rowCount ? record->pRows[row].length : -1;
    ZVSetReal(result, 0.0);
}

// An index or row by its whole value: a 64-bit integer past 32 bits lies outside every array, and so does a
// number that is no whole number of 32 bits (NaN, an infinity), read as -1 where the plain integer getter would
// read 0 and name the first element.
int64_t IndexOf(RValue* args, int32_t i)
{
    return args[i].Kind() == VALUE_INT64 ? args[i].v64 : int64_t(ZVGetIndex(args, i));
}

// A first or second index past 32 bits makes an index outside every array. So does a column below 0 or past
// the 32000 of a row, which would otherwise name a column of the row before or after, and a row below 0
// whatever the column.
int64_t Index2D(RValue* args)
{
    const int64_t i = IndexOf(args, 1);
    const int64_t j = IndexOf(args, 2);
    if (i < INT32_MIN || i > INT32_MAX || j < INT32_MIN || j > INT32_MAX) return i < 0 ? INT64_MIN : INT64_MAX;
    if (i < 0) return std::min<int64_t>(i * ARRAY_ROW_STRIDE + j, -1);
    if (j < 0) return -1;
    if (j >= ARRAY_ROW_STRIDE) return INT64_MAX;
    return i * ARRAY_ROW_STRIDE + j;
}

// A negative index stores nothing and leaves the array as it was, without a row added for it.
void StoreElement(RValue* array, const RValue* value, int64_t index)
{
    if (index < INT32_MIN || index > INT32_MAX)
    {
        g_ArrayIndexError = {true, int32_t(index / ARRAY_ROW_STRIDE), int32_t(index % ARRAY_ROW_STRIDE), 0, -1};
        return;
    }
    if (index < 0)
    {
        const RefArray* record = array->pRefArray;
        const auto row = int32_t(index / ARRAY_ROW_STRIDE);
        const int32_t elementCount = row >= 0 && row < record->rowCount ? record->pRows[row].length : -1;
        g_ArrayIndexError = {true, row, int32_t(index % ARRAY_ROW_STRIDE), record->rowCount, elementCount};
        return;
    }
    RefArray_SetElement(array, value, int32_t(index));
}

void F_ArrayLength1D(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RefArray* a = ArrayOf(&args[0]);
    ZVSetReal(result, a != nullptr && a->pRows != nullptr && a->rowCount > 0 ? a->pRows[0].length : 0);
}

void F_ArrayLength2D(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    RefArray* a = ArrayOf(&args[0]);
    const int64_t row = IndexOf(args, 1);
    ZVSetReal(result, a != nullptr && a->pRows != nullptr && row >= 0 && row < a->rowCount ? a->pRows[row].length : 0);
}

void F_ArrayHeight2D(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RefArray* a = argc == 1 ? ArrayOf(&args[0]) : nullptr;
    ZVSetReal(result, a != nullptr ? a->rowCount : 0);
}

void F_ArrayGet(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    if (RefArray* a = ArrayOf(&args[0])) ReadElement(result, a, IndexOf(args, 1));
}

void F_ArraySet(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    if (argc == 3 && ArrayOf(&args[0]) != nullptr) StoreElement(&args[0], &args[2], IndexOf(args, 1));
}

void F_ArraySetPre(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    if (argc != 3 || ArrayOf(&args[0]) == nullptr) return;
    StoreElement(&args[0], &args[2], IndexOf(args, 1));
    RValueAssign(result, &args[2]);
}

void F_ArraySetPost(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    if (argc != 3 || ArrayOf(&args[0]) == nullptr) return;
    const int64_t index = IndexOf(args, 1);
    ReadElement(result, ArrayOf(&args[0]), index);
    StoreElement(&args[0], &args[2], index);
}

void F_ArrayGet2D(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    if (argc == 3 && ArrayOf(&args[0]) != nullptr) ReadElement(result, ArrayOf(&args[0]), Index2D(args));
}

void F_ArraySet2D(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    if (argc == 4 && ArrayOf(&args[0]) != nullptr) StoreElement(&args[0], &args[3], Index2D(args));
}

void F_ArraySet2DPre(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    if (argc != 4 || ArrayOf(&args[0]) == nullptr) return;
    StoreElement(&args[0], &args[3], Index2D(args));
    RValueAssign(result, &args[3]);
}

void F_ArraySet2DPost(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    if (argc != 4 || ArrayOf(&args[0]) == nullptr) return;
    const int64_t index = Index2D(args);
    ReadElement(result, ArrayOf(&args[0]), index);
    StoreElement(&args[0], &args[3], index);
}

// Random numbers.

void F_Random(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, Math_Random(ZVGetReal(args, 0)));
}

void F_RandomRange(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, Math_RandomRange(ZVGetReal(args, 0), ZVGetReal(args, 1)));
}

// Whether the argument is a number only as a real: a real itself, or a text or a script object, whose number is
// read once through the real getter.
bool ReadsAsReal(const RValue& value)
{
    const uint32_t kind = value.Kind();
    return kind == VALUE_REAL || kind == VALUE_BOOL || kind == VALUE_STRING || kind == VALUE_OBJECT;
}

// A bound as a 64-bit integer; a real past the positive end of that range is held at it, as one past the
// negative end is held at the lowest integer, so the range keeps its side of zero.
int64_t BoundOf(RValue* args, int32_t i)
{
    if (!ReadsAsReal(args[i])) return ZVGetInt64(args, i);
    const double number = ZVGetReal(args, i);
    if (std::isfinite(number) && number >= 9223372036854775808.0) return INT64_MAX;
    return Real_ToInt64(number);
}

void F_IRandom(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int64_t x = BoundOf(args, 0);
    // The bound moves one away from zero; at the ends of the range it stays, so it never wraps to 0.
    const int64_t bound = x >= 0 ? (x < INT64_MAX ? x + 1 : x) : (x > INT64_MIN ? x - 1 : x);
    ZVSetReal(result, double(Math_RandomInt64(bound)));
}

void F_IRandomRange(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int64_t a = BoundOf(args, 0);
    const int64_t b = BoundOf(args, 1);
    const int64_t lo = std::min(a, b);
    const int64_t hi = std::max(a, b);
    const unsigned __int128 span = (unsigned __int128)((__int128)hi - (__int128)lo) + 1;
    if (span <= (unsigned __int128)INT64_MAX)
    {
        ZVSetReal(result, double(lo + Math_RandomInt64(int64_t(span))));
        return;
    }
    // A span past the 63 bits of a drawn number: the number is stretched over the whole span, so the upper part
    // of the range can come up as well as the lower.
    const auto r = (unsigned __int128)Math_RandomInt64(INT64_MAX);
    ZVSetReal(result, double(int64_t((__int128)lo + (__int128)((r * span) >> 63))));
}

// A seed is a 32-bit word. random_get_seed answers it unsigned, so a real from 2^31 to 2^32 is taken as the
// word it names, and a seed given back seeds the same sequence again; a real past the 32-bit range is taken by
// its low word, as a 64-bit integer is, so that distinct large seeds (a clock in milliseconds) seed distinct
// sequences rather than all the lowest integer's.
int32_t SeedOf(RValue* args)
{
    if (!ReadsAsReal(args[0])) return ZVGetInt32(args, 0);
    const double number = ZVGetReal(args, 0);
    if (!std::isfinite(number)) return 0;
    double word = std::fmod(std::trunc(number), 4294967296.0);
    if (word < 0.0) word += 4294967296.0;
    return int32_t(uint32_t(word));
}

void F_RandomSetSeed(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Random_Seed(SeedOf(args));
    ZVSetReal(result, 0.0);
}

void F_RandomGetSeed(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetReal(result, double(uint32_t(Random_GetSeed())));
}

void F_RandomUseOldVersion(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Random_UseOldVersion(ZVGetInt32(args, 0) > 0);
    ZVSetReal(result, 0.0);
}

void F_Randomize(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    int64_t counter = 0;
    QueryPerformanceCounter(&counter);
    const auto t = uint64_t(counter);
    const auto lo = uint32_t(t);
    const auto hi = uint32_t(t >> 32);
    const uint32_t clockSeed = (hi + lo) ^ uint32_t((t >> 16) & 0xFFFF) ^ (lo << 16);
    // A played-back run takes the seed its recording took, and so builds the same world.
    const auto seed = uint32_t(Replay_Int(REPLAY_SEED, int32_t(clockSeed)));
    Random_Seed(int32_t(seed));
    ZVSetReal(result, double(int32_t(seed)));
}

void Choose(RValue* result, int32_t count, RValue* const* values)
{
    if (count <= 0)
    {
        ZVSetReal(result, 0.0);
        return;
    }
    int32_t k = int32_t(std::floor(float(Random_Int(count))));
    if (k > count - 1) k = count - 1;
    RValueAssign(result, values[k]);
}

void F_Choose(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    std::vector<RValue*> pointers(size_t(argc > 0 ? argc : 0));
    for (int32_t i = 0; i < argc; ++i)
        pointers[size_t(i)] = &args[i];
    Choose(result, argc, pointers.data());
}

// Rounding, powers and logarithms.

void F_Abs(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, Math_Abs(ZVGetReal(args, 0)));
}

void F_Round(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Through a 32-bit integer, which has no negative zero: round(-0.4) is 0.
    const double r = std::nearbyint(ZVGetReal(args, 0));
    ZVSetReal(result, r >= -2147483648.0 && r <= 2147483647.0 ? double(int32_t(r)) : -2147483648.0);
}

void F_Floor(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, std::floor(ZVGetReal(args, 0)));
}

void F_Ceil(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, std::ceil(ZVGetReal(args, 0)));
}

void F_Sign(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, Math_Sign(ZVGetReal(args, 0)));
}

void F_Frac(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    double whole = 0.0;
    ZVSetReal(result, std::modf(ZVGetReal(args, 0), &whole));
}

void F_Sqrt(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const double x = ZVGetReal(args, 0);
    if (x < 0.0)
    {
        Error_ShowAction("Cannot apply sqrt to negative number.", false);
        ZVSetReal(result, 0.0);
        return;
    }
    ZVSetReal(result, std::sqrt(x));
}

void F_Sqr(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const double x = ZVGetReal(args, 0);
    ZVSetReal(result, x * x);
}

void F_Exp(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, std::exp(ZVGetReal(args, 0)));
}

void F_Ln(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, std::log(ZVGetReal(args, 0)));
}

void F_Log2(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, std::log(ZVGetReal(args, 0)) / std::log(2.0));
}

void F_Log10(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, std::log10(ZVGetReal(args, 0)));
}

void F_Power(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, std::pow(ZVGetReal(args, 0), ZVGetReal(args, 1)));
}

void F_Logn(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, std::log(ZVGetReal(args, 1)) / std::log(ZVGetReal(args, 0)));
}

// Trigonometry.

// A finite real past the float range, which a float holds only as an infinity whose sine is no number.
bool PastTheFloatRange(const RValue& value)
{
    return value.Kind() == VALUE_REAL && std::isfinite(value.val) && std::isinf(float(value.val));
}

// A coordinate, length or side of an angle by its own value when it is past the float range, which a float
// holds only as an infinity; any other as the float it is read as.
double Wide(RValue* args, int32_t i)
{
    return PastTheFloatRange(args[i]) ? args[i].val : double(ZVGetFloat(args, i));
}

// An angle in degrees past the float range is taken as what is left of it after whole turns, reduced in double
// precision; angles in range reach the float as they are.
float Degrees(RValue* args, int32_t i)
{
    if (PastTheFloatRange(args[i])) return float(std::fmod(args[i].val, 360.0));
    return ZVGetFloat(args, i);
}

template <double (*Function)(double)> void F_Trig(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Radians past the float range go to the function in double precision.
    const double x = PastTheFloatRange(args[0]) ? args[0].val : double(ZVGetFloat(args, 0));
    ZVSetReal(result, Snap(float(Function(x))));
}

template <double (*Function)(double)> void F_TrigDegrees(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const float radians = float(double(Degrees(args, 0)) * kPi / 180.0);
    ZVSetReal(result, Snap(float(Function(double(radians)))));
}

double Sin(double x)
{
    return std::sin(x);
}
double Cos(double x)
{
    return std::cos(x);
}
double Tan(double x)
{
    return std::tan(x);
}
double Atan(double x)
{
    return std::atan(x);
}

// The inverse functions: a domain check for sine and cosine, and the degree form rounded twice.
void InverseTrig(RValue* result, RValue* args, double (*function)(double), const char* domainError, bool degrees)
{
    const float x = ZVGetFloat(args, 0);
    if (domainError != nullptr && !(x >= -1.0f && x <= 1.0f))
    {
        Error_ShowAction(domainError, false);
        ZVSetReal(result, 0.0);
        return;
    }
    float angle = float(function(double(x)));
    if (degrees) angle = float(double(angle) * 180.0 / kPi);
    ZVSetReal(result, Snap(angle));
}

void F_ArcSin(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    InverseTrig(result, args, [](double x) { return std::asin(x); }, "Error in function arcsin().", false);
}

void F_ArcCos(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    InverseTrig(result, args, [](double x) { return std::acos(x); }, "Error in function arccos().", false);
}

void F_ArcTan(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    InverseTrig(result, args, Atan, nullptr, false);
}

void F_DArcSin(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    InverseTrig(result, args, [](double x) { return std::asin(x); }, "Error in function arcsin().", true);
}

void F_DArcCos(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    InverseTrig(result, args, [](double x) { return std::acos(x); }, "Error in function arccos().", true);
}

void F_DArcTan(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    InverseTrig(result, args, Atan, nullptr, true);
}

// The sides of the angle past the float range keep their own values, so that the angle is theirs rather than
// that of the infinities they would become.
void F_ArcTan2(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const double y = Wide(args, 0);
    const double x = Wide(args, 1);
    ZVSetReal(result, Snap(float(std::atan2(y, x))));
}

void F_DArcTan2(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const double y = Wide(args, 0);
    const double x = Wide(args, 1);
    const float angle = float(std::atan2(y, x));
    ZVSetReal(result, Snap(float(double(angle) * 180.0 / kPi)));
}

void F_DegToRad(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, Math_DegToRad(ZVGetReal(args, 0)));
}

void F_RadToDeg(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, ZVGetReal(args, 0) * 180.0 / kPi);
}

// Means, medians and limits.

void F_Mean(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // A sum past the largest real is taken again with the wider exponent of a long double, so that a mean
    // within the range is not lost to an infinity.
    double sum = 0.0;
    long double wide = 0.0L;
    for (int32_t i = 0; i < argc; ++i)
    {
        const double x = ZVGetReal(args, i);
        sum += x;
        wide += x;
    }
    ZVSetReal(result, argc <= 0 ? 0.0 : std::isfinite(sum) ? sum / argc : double(wide / argc));
}

void F_Median(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc <= 0)
    {
        ZVSetReal(result, 0.0);
        return;
    }
    std::vector<double> values(static_cast<size_t>(argc));
    for (int32_t i = 0; i < argc; ++i)
        values[size_t(i)] = ZVGetReal(args, i);
    std::sort(values.begin(), values.end(), [](double a, double b) { return a - b < 0.0; });
    ZVSetReal(result, values[size_t(argc / 2)]);
}

void F_Clamp(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const double value = ZVGetReal(args, 0);
    const double low = ZVGetReal(args, 1);
    const double high = ZVGetReal(args, 2);
    const double m = low > value ? low : value;
    ZVSetReal(result, m > high ? high : m);
}

void F_Lerp(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const double a = ZVGetReal(args, 0);
    const double b = ZVGetReal(args, 1);
    const double t = ZVGetReal(args, 2);
    const double span = b - a;
    if (std::isfinite(span))
    {
        ZVSetReal(result, span * t + a);
        return;
    }
    // Bounds of opposite signs further apart than the largest real: each is weighed apart, so that the number
    // lies between them instead of becoming infinite or no number.
    ZVSetReal(result, a * (1.0 - t) + b * t);
}

// arguments: the built-in's own argument array, so that a value of the wrong kind is reported at its position;
// null for a list of pointers, whose values have none.
void Extreme(RValue* result, int32_t count, RValue* const* values, bool max, RValue* arguments = nullptr)
{
    if (count <= 0)
    {
        ZVSetReal(result, 0.0);
        return;
    }
    const auto number = [&](int32_t i)
    { return arguments != nullptr ? ZVGetReal(arguments, i) : ZVGetReal(values[i], 0); };
    // The result may be one of the values (x = max(0, x)): it is written once all are weighed.
    int32_t chosen = 0;
    double best = number(0);
    for (int32_t i = 1; i < count; ++i)
    {
        const double d = number(i);
        bool better = max ? d > best : d < best;
        // Two 64-bit integers that one real holds alike (past 2^53) are told apart by their own values.
        if (d == best && values[i]->Kind() == VALUE_INT64 && values[chosen]->Kind() == VALUE_INT64)
            better = max ? values[i]->v64 > values[chosen]->v64 : values[i]->v64 < values[chosen]->v64;
        if (better)
        {
            chosen = i;
            best = d;
        }
    }
    RValueAssign(result, values[chosen]);
}

void F_Min(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    std::vector<RValue*> pointers(size_t(argc > 0 ? argc : 0));
    for (int32_t i = 0; i < argc; ++i)
        pointers[size_t(i)] = &args[i];
    Extreme(result, argc, pointers.data(), false, args);
}

void F_Max(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const HeldArguments held(argc, args);
    std::vector<RValue*> pointers(size_t(argc > 0 ? argc : 0));
    for (int32_t i = 0; i < argc; ++i)
        pointers[size_t(i)] = &args[i];
    Extreme(result, argc, pointers.data(), true, args);
}

// Geometry, all in single precision.

// A sum of squares that a float cannot hold (past its range, or below its smallest normal number while a
// component is not 0) is taken in double, so a length that the float holds is not lost to an infinity or a 0.
float Distance(float dx, float dy, float dz)
{
    const float sum = dx * dx + dy * dy + dz * dz;
    if (std::isnormal(sum) || (dx == 0.0f && dy == 0.0f && dz == 0.0f)) return float(std::sqrt(double(sum)));
    return float(std::sqrt(double(dx) * dx + double(dy) * dy + double(dz) * dz));
}

// The difference of two coordinates in single precision. With one past the float range it is taken in double
// and rounded to the float, so that two such coordinates at one place are 0 apart rather than no number.
float Delta(RValue* args, int32_t from, int32_t to)
{
    if (PastTheFloatRange(args[from]) || PastTheFloatRange(args[to])) return float(Wide(args, to) - Wide(args, from));
    return ZVGetFloat(args, to) - ZVGetFloat(args, from);
}

void F_PointDistance(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, Distance(Delta(args, 0, 2), Delta(args, 1, 3), 0.0f));
}

void F_PointDistance3D(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, Distance(Delta(args, 0, 3), Delta(args, 1, 4), Delta(args, 2, 5)));
}

float DirectionOf(float dx, float dy)
{
    if (dx == 0.0f) return dy > 0.0f ? 270.0f : (dy < 0.0f ? 90.0f : 0.0f);
    const float angle = float(std::atan2(double(dy), double(dx)));
    const float a = float(double(angle) * 180.0 / kPi);
    if (a <= 0.0f) return -a;
    // An angle a hair above 0 leaves 360 once rounded, which is the direction 0.
    const float direction = float(360.0 - double(a));
    return direction < 360.0f ? direction : 0.0f;
}

float WholeIfNear(float v)
{
    double whole = 0.0;
    const double fraction = std::modf(double(v), &whole);
    return std::fabs(fraction) < kWhole ? float(whole) : v;
}

// The components of a length in a direction. The product of a float length and the float cosine or sine is
// exact in double, so rounding it to the float gives the float product; a length past the float range keeps
// its own value there, so a component of 0 stays 0 rather than becoming no number.
float ComponentX(double length, float direction)
{
    const float r = float(double(direction) * kPi / 180.0);
    const float c = float(std::cos(double(r)));
    return WholeIfNear(float(double(c) * length));
}

float ComponentY(double length, float direction)
{
    const float r = float(double(direction) * kPi / 180.0);
    const float s = float(std::sin(double(r)));
    return WholeIfNear(float(-(double(s) * length)));
}

void F_PointDirection(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, DirectionOf(Delta(args, 0, 2), Delta(args, 1, 3)));
}

void F_LengthDirX(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, ComponentX(Wide(args, 0), Degrees(args, 1)));
}

void F_LengthDirY(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, ComponentY(Wide(args, 0), Degrees(args, 1)));
}

// The plain dot product of two vectors of n components, given one after the other. Products of opposite signs
// past the largest real meet as two infinities and make no number: then the sum is taken again with the wider
// exponent of a long double, where they cancel, and rounded back to a real.
double Dot(RValue* args, int32_t n)
{
    double a[3], b[3];
    for (int32_t i = 0; i < n; ++i)
        a[i] = ZVGetReal(args, i);
    for (int32_t i = 0; i < n; ++i)
        b[i] = ZVGetReal(args, n + i);
    double sum = 0.0;
    for (int32_t i = 0; i < n; ++i)
        sum += a[i] * b[i];
    if (!std::isnan(sum)) return sum;
    long double wide = 0.0L;
    for (int32_t i = 0; i < n; ++i)
        wide += static_cast<long double>(a[i]) * b[i];
    return double(wide);
}

void F_DotProduct(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, Dot(args, 2));
}

void F_DotProduct3D(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, Dot(args, 3));
}

// As for a distance, a sum of squares that a float cannot hold is taken in double.
float Length(const float* v, int32_t n)
{
    double sum = 0.0;
    for (int32_t i = 0; i < n; ++i)
        sum += double(v[i]) * double(v[i]);
    const float rounded = float(sum);
    return float(std::sqrt(std::isnormal(rounded) || sum == 0.0 ? double(rounded) : sum));
}

// The normalised dot product of vectors with a component past the float range, which a float holds only as an
// infinity: in double, each vector first divided by its largest component, which leaves the quotient as it is
// and keeps the squares within the range.
double WideNormalisedDot(RValue* args, int32_t n)
{
    double a[3], b[3];
    double largestA = 0.0, largestB = 0.0;
    for (int32_t i = 0; i < n; ++i)
    {
        a[i] = Wide(args, i);
        b[i] = Wide(args, n + i);
        largestA = std::max(largestA, std::fabs(a[i]));
        largestB = std::max(largestB, std::fabs(b[i]));
    }
    double numerator = 0.0, squaresA = 0.0, squaresB = 0.0;
    for (int32_t i = 0; i < n; ++i)
    {
        a[i] /= largestA;
        b[i] /= largestB;
        numerator += a[i] * b[i];
        squaresA += a[i] * a[i];
        squaresB += b[i] * b[i];
    }
    return numerator / (std::sqrt(squaresA) * std::sqrt(squaresB));
}

void NormalisedDot(RValue* result, RValue* args, int32_t n)
{
    for (int32_t i = 0; i < 2 * n; ++i)
        if (PastTheFloatRange(args[i]))
        {
            ZVSetReal(result, WideNormalisedDot(args, n));
            return;
        }
    float a[3], b[3];
    double numerator = 0.0;
    for (int32_t i = 0; i < n; ++i)
    {
        a[i] = ZVGetFloat(args, i);
        b[i] = ZVGetFloat(args, n + i);
        numerator += double(a[i]) * double(b[i]);
    }
    ZVSetReal(result, numerator / (double(Length(a, n)) * double(Length(b, n))));
}

void F_DotProductNormalised(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    NormalisedDot(result, args, 2);
}

void F_DotProduct3DNormalised(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    NormalisedDot(result, args, 3);
}

void F_AngleDifference(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const float a = Degrees(args, 0);
    const float b = Degrees(args, 1);
    // A difference past the float range is taken in double before its whole turns go.
    const float difference = a - b;
    const double wide = std::isinf(difference) ? double(a) - double(b) : double(difference);
    const float d = float(std::fmod(wide, 360.0));
    const float e = float(std::fmod(double(d + 540.0f), 360.0));
    ZVSetReal(result, double(e - 180.0f));
}

void F_MathSetEpsilon(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    // NaN and the infinities lie outside [0, 1) and are ignored, as a text that reads as one of them is.
    const RValue& given = args[0];
    if ((given.Kind() == VALUE_REAL || given.Kind() == VALUE_BOOL) && !std::isfinite(given.val)) return;
    const double e = ZVGetReal(args, 0);
    if (e >= 0.0 && e < 1.0) g_MathEpsilon = e;
}

void F_MathGetEpsilon(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetReal(result, g_MathEpsilon);
}

struct Registration
{
    const char* name;
    TRoutine function;
    int32_t arguments;
};

const Registration kFunctions[] = {
    {"is_real", F_IsKind<VALUE_REAL>, 1},
    {"is_string", F_IsKind<VALUE_STRING>, 1},
    {"is_array", F_IsKind<VALUE_ARRAY>, 1},
    {"is_ptr", F_IsKind<VALUE_PTR>, 1},
    {"is_vec3", F_IsKind<VALUE_VEC3>, 1},
    {"is_undefined", F_IsKind<VALUE_UNDEFINED>, 1},
    {"is_int32", F_IsKind<VALUE_INT32>, 1},
    {"is_vec4", F_IsKind<VALUE_VEC4>, 1},
    {"is_matrix", F_IsKind<VALUE_MATRIX>, 1},
    {"is_int64", F_IsKind<VALUE_INT64>, 1},
    {"is_bool", F_IsKind<VALUE_BOOL>, 1},
    {"array_length_1d", F_ArrayLength1D, 1},
    {"array_length_2d", F_ArrayLength2D, 2},
    {"array_height_2d", F_ArrayHeight2D, 1},
    {"array_get", F_ArrayGet, 2},
    {"array_set", F_ArraySet, 3},
    {"array_set_pre", F_ArraySetPre, 3},
    {"array_set_post", F_ArraySetPost, 3},
    {"array_get_2D", F_ArrayGet2D, 3},
    {"array_set_2D", F_ArraySet2D, 4},
    {"array_set_2D_pre", F_ArraySet2DPre, 4},
    {"array_set_2D_post", F_ArraySet2DPost, 4},
    {"random", F_Random, 1},
    {"random_range", WithHeldArguments<F_RandomRange>, 2},
    {"irandom", F_IRandom, 1},
    {"irandom_range", WithHeldArguments<F_IRandomRange>, 2},
    {"random_set_seed", F_RandomSetSeed, 1},
    {"random_get_seed", F_RandomGetSeed, 0},
    {"random_use_old_version", F_RandomUseOldVersion, 1},
    {"randomize", F_Randomize, 0},
    {"choose", F_Choose, -1},
    {"abs", F_Abs, 1},
    {"round", F_Round, 1},
    {"floor", F_Floor, 1},
    {"ceil", F_Ceil, 1},
    {"sign", F_Sign, 1},
    {"frac", F_Frac, 1},
    {"sqrt", F_Sqrt, 1},
    {"sqr", F_Sqr, 1},
    {"exp", F_Exp, 1},
    {"ln", F_Ln, 1},
    {"log2", F_Log2, 1},
    {"log10", F_Log10, 1},
    {"power", WithHeldArguments<F_Power>, 2},
    {"logn", WithHeldArguments<F_Logn>, 2},
    {"sin", F_Trig<Sin>, 1},
    {"cos", F_Trig<Cos>, 1},
    {"tan", F_Trig<Tan>, 1},
    {"arcsin", F_ArcSin, 1},
    {"arccos", F_ArcCos, 1},
    {"arctan", F_ArcTan, 1},
    {"arctan2", F_ArcTan2, 2},
    {"dsin", F_TrigDegrees<Sin>, 1},
    {"dcos", F_TrigDegrees<Cos>, 1},
    {"dtan", F_TrigDegrees<Tan>, 1},
    {"darcsin", F_DArcSin, 1},
    {"darccos", F_DArcCos, 1},
    {"darctan", F_DArcTan, 1},
    {"darctan2", F_DArcTan2, 2},
    {"degtorad", F_DegToRad, 1},
    {"radtodeg", F_RadToDeg, 1},
    {"mean", WithHeldArguments<F_Mean>, -1},
    {"median", WithHeldArguments<F_Median>, -1},
    {"clamp", WithHeldArguments<F_Clamp>, 3},
    {"lerp", WithHeldArguments<F_Lerp>, 3},
    {"min", F_Min, -1},
    {"max", F_Max, -1},
    {"min3", F_Min, 3},
    {"max3", F_Max, 3},
    {"point_distance", F_PointDistance, 4},
    {"point_distance_3d", F_PointDistance3D, 6},
    {"point_direction", F_PointDirection, 4},
    {"lengthdir_x", F_LengthDirX, 2},
    {"lengthdir_y", F_LengthDirY, 2},
    {"dot_product", WithHeldArguments<F_DotProduct>, 4},
    {"dot_product_3d", WithHeldArguments<F_DotProduct3D>, 6},
    {"dot_product_normalised", F_DotProductNormalised, 4},
    {"dot_product_3d_normalised", F_DotProduct3DNormalised, 6},
    {"angle_difference", F_AngleDifference, 2},
    {"math_set_epsilon", F_MathSetEpsilon, 1},
    {"math_get_epsilon", F_MathGetEpsilon, 0},
};
} // namespace

double Math_Random(double x)
{
    return Random_Real(1.0) * x;
}

double Math_RandomRange(double a, double b)
{
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    const double r = Random_Real(1.0);
    const double span = hi - lo;
    if (std::isfinite(span)) return r * span + lo;
    // Bounds of opposite signs further apart than the largest double: each is weighed apart, so the number
    // stays between them instead of becoming infinite.
    return r * hi + (1.0 - r) * lo;
}

int64_t Math_RandomInt64(int64_t n)
{
    const uint32_t low = Random_Next();
    const uint32_t high = Random_Next() & 0x7FFFFFFFu;
    const int64_t r = int64_t((uint64_t(high) << 32) | low);
    if (n == 0) return 0;
    if (n == INT64_MIN) return -(r % INT64_MAX);
    const int64_t s = n < 0 ? -1 : 1;
    return (r % (s * n)) * s;
}

int64_t Math_IRandom(int32_t n)
{
    const double bound = n >= 0 ? double(n) + 1.0 : double(n) - 1.0;
    return Math_RandomInt64(int64_t(bound));
}

int32_t Math_IRandomRange(int32_t a, int32_t b)
{
    if (a < b) return int32_t(a + Math_RandomInt64(int64_t(b) - a + 1));
    return int32_t(b + Math_RandomInt64(int64_t(a) - b + 1));
}

void Math_Choose(RValue* result, int32_t count, RValue** values)
{
    Choose(result, count, values);
}

double Math_Abs(double x)
{
    return std::fabs(x);
}

double Math_Sign(double x)
{
    return x > 0.0 ? 1.0 : (x == 0.0 ? 0.0 : -1.0);
}

double Math_Cos(double x)
{
    const double c = std::cos(x);
    return std::fabs(c) < 9.999999747378752e-06 ? 0.0 : c;
}

double Math_DegToRad(double x)
{
    return x * kPi / 180.0;
}

float Math_PointDirection(float x1, float y1, float x2, float y2)
{
    return DirectionOf(x2 - x1, y2 - y1);
}

float Math_LengthDirX(float length, float direction)
{
    return ComponentX(double(length), direction);
}

float Math_LengthDirY(float length, float direction)
{
    return ComponentY(double(length), direction);
}

void Math_Min(RValue* result, int32_t count, RValue** values)
{
    Extreme(result, count, values, false);
}

void Math_Max(RValue* result, int32_t count, RValue** values)
{
    Extreme(result, count, values, true);
}

void Function_Math_Init()
{
    // A game change runs the next game's start-up in the same process: the epsilon the game before it chose
    // is not the new game's.
    g_MathEpsilon = MATH_EPSILON_DEFAULT;
    // Nor are its seed, the place it had reached in the sequence or the generator variant it chose: each game
    // draws the numbers a new process draws.
    Random_UseOldVersion(false);
    Random_Seed(0);
    for (const Registration& r : kFunctions)
        Function_Add(r.name, r.function, r.arguments, true);
    Function_String_Register();
}

// Checked conversions of numbers that come from outside (container fields, built-in arguments, stored files)
// to integers: a real that is NaN, infinite or beyond the target's range never reaches a cast, whose result
// would be undefined.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// Whether the real's whole part is an int32_t.
inline bool Real_FitsInt32(double value)
{
    return value > -2147483649.0 && value < 2147483648.0;
}

// Truncation toward zero with the processor's answer for what does not fit: 0 for NaN and the infinities,
// the lowest integer for a finite real beyond the range (what the game's arithmetic has always seen).
inline int32_t Real_ToInt32(double value)
{
    if (!std::isfinite(value)) return 0;
    double t = std::trunc(value);
    if (t < -2147483648.0 || t >= 2147483648.0) return INT32_MIN;
    return int32_t(t);
}

inline int64_t Real_ToInt64(double value)
{
    if (!std::isfinite(value)) return 0;
    double t = std::trunc(value);
    if (t < -9223372036854775808.0 || t >= 9223372036854775808.0) return INT64_MIN;
    return int64_t(t);
}

// Truncation toward zero held inside [low, high]; NaN gives low. For sizes, positions and counts, where the
// nearest usable value is the sound answer.
inline int32_t Real_ClampInt32(double value, int32_t low = INT32_MIN, int32_t high = INT32_MAX)
{
    if (std::isnan(value) || value <= double(low)) return low;
    if (value >= double(high)) return high;
    return int32_t(std::trunc(value));
}

// The same for a 64-bit integer held inside the 32-bit range (sizes read from containers and files).
inline int32_t Int64_ClampInt32(int64_t value, int32_t low = INT32_MIN, int32_t high = INT32_MAX)
{
    return value < low ? low : value > high ? high : int32_t(value);
}

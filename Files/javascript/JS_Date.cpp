// Date arithmetic in UTC (floor where the calendar rules take integers) and the Date constructor's now, UTC
// and parse.
#include "Files/javascript/JS_Date.h"

#include "Files/Base/Code_Function.h"
#include "Files/IO/IO_Replay.h"
#include "Files/javascript/JS_Runtime.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

namespace
{
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The day of a common year on which each month starts: November follows October's 31 days, on day 304.
constexpr double kMonthStart[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

bool Finite(double d)
{
    return std::isfinite(d);
}

double Leap(double year)
{
    return Date_DaysInYear(year) == 366 ? 1 : 0;
}

// Reads exactly `count` decimal digits; false (and nothing consumed) when they are not all there.
bool ReadDigits(const char*& p, int32_t count, double* value)
{
    double v = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        if (p[i] < '0' || p[i] > '9') return false;
        v = v * 10 + (p[i] - '0');
    }
    p += count;
    *value = v;
    return true;
}

bool ReadChar(const char*& p, char c)
{
    if (*p != c) return false;
    ++p;
    return true;
}

// Day of the time's year and whether that year is a leap year.
double DayWithinYear(double t, double* leap)
{
    const double year = Date_YearFromTime(t);
    *leap = Leap(year);
    return std::floor(t / DATE_MS_PER_DAY) - Date_DayFromYear(year);
}
} // namespace

double Date_DaysInYear(double y)
{
    if (std::fmod(y, 4) != 0 || (std::fmod(y, 100) == 0 && std::fmod(y, 400) != 0)) return 365;
    return 366;
}

double Date_DayFromYear(double y)
{
    return 365 * (y - 1970) + std::floor((y - 1969) / 4) - std::floor((y - 1901) / 100) +
           std::floor((y - 1601) / 400);
}

double Date_TimeFromYear(double y)
{
    return DATE_MS_PER_DAY * Date_DayFromYear(std::floor(y));
}

double Date_YearFromTime(double t)
{
    // An invalid time has no year; stepping a year at a time from 1970 would never end for it.
    if (!Finite(t)) return kNaN;
    // Start near the answer (the mean Gregorian year) and step to the exact year from there; beyond the
    // reach of exact year steps the estimate is the answer.
    double y = std::floor(t / (DATE_MS_PER_DAY * 365.2425)) + 1970;
    if (std::fabs(t) > 1e20) return y;
    while (Date_TimeFromYear(y + 1) <= t)
        y += 1;
    while (Date_TimeFromYear(y) > t)
        y -= 1;
    return y;
}

double Date_MonthFromTime(double t)
{
    if (!Finite(t)) return kNaN;
    double leap;
    const double d = DayWithinYear(t, &leap);
    if (d < 0) return -1;
    if (d < 31) return 0;
    if (d < 59 + leap) return 1;
    const double limits[10] = {90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
    for (int32_t m = 0; m < 10; ++m)
    {
        if (d < limits[m] + leap) return m + 2;
    }
    return -1;
}

double Date_DateFromTime(double t)
{
    if (!Finite(t)) return kNaN;
    double leap;
    const double d = DayWithinYear(t, &leap);
    const double m = Date_MonthFromTime(t);
    if (m == 0) return d + 1;
    if (m == 1) return d - 30;
    const double offsets[9] = {58, 89, 119, 150, 180, 211, 242, 272, 303};
    if (m >= 2 && m <= 10) return d - offsets[static_cast<int32_t>(m) - 2] - leap;
    return d - 333 - leap;
}

double Date_MakeTime(double h, double m, double s, double ms)
{
    if (!Finite(h) || !Finite(m) || !Finite(s) || !Finite(ms)) return kNaN;
    return std::floor(h) * 3600000.0 + std::floor(m) * 60000.0 + std::floor(s) * 1000.0 + std::floor(ms);
}

double Date_MakeDay(double year, double month, double date)
{
    if (!Finite(year) || !Finite(month) || !Finite(date)) return kNaN;
    const double y = std::floor(year);
    const double m = std::floor(month);
    const double ym = y + std::floor(m / 12);
    double mn = std::fmod(m, 12);
    if (mn < 0) mn += 12;
    const double leapDay = mn >= 2 ? Leap(ym) : 0;
    const double t = Date_TimeFromYear(ym) + DATE_MS_PER_DAY * (kMonthStart[static_cast<int32_t>(mn)] + leapDay);
    return std::floor(t / DATE_MS_PER_DAY) + std::floor(date) - 1;
}

double Date_MakeDate(double day, double time)
{
    if (!Finite(day) || !Finite(time)) return kNaN;
    return day * DATE_MS_PER_DAY + time;
}

double Date_TimeClip(double time)
{
    if (!Finite(time) || std::fabs(time) > 8.64e15) return kNaN;
    return std::floor(time);
}

void Date_Now(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments)
{
    const int64_t seconds = Replay_Int(REPLAY_DATE, static_cast<int64_t>(std::time(nullptr)));
    ZVSetReal(result, static_cast<double>(seconds) * 1000.0);
}

void Date_UTC(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments)
{
    const double defaults[7] = {0, 0, 1, 0, 0, 0, 0};
    double field[7];
    for (int32_t i = 0; i < 7; ++i)
        field[i] = i < argumentCount ? ZVGetReal(arguments, i) : defaults[i];
    if (!std::isnan(field[0]) && field[0] >= 0 && field[0] <= 99) field[0] += 1900;
    const double day = Date_MakeDay(field[0], field[1], field[2]);
    const double time = Date_MakeTime(field[3], field[4], field[5], field[6]);
    const double t = Finite(day) && Finite(time) ? day * DATE_MS_PER_DAY + time : kNaN;
    ZVSetReal(result, Date_TimeClip(t));
}

void Date_Parse(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments)
{
    const char* text = argumentCount > 0 ? ZVGetString(arguments, 0) : nullptr;
    const char* p = text != nullptr ? text : "";
    double year = 1970, month = 1, day = 1, hours = 0, minutes = 0, seconds = 0, ms = 0;
    double sign = 1, offsetHours = 0, offsetMinutes = 0;
    // Each field is read only when everything before it fitted; the first misfit leaves the rest at their
    // defaults.
    [&] {
        if (!ReadDigits(p, 4, &year) || !ReadChar(p, '-')) return;
        if (!ReadDigits(p, 2, &month) || !ReadChar(p, '-')) return;
        if (!ReadDigits(p, 2, &day) || !ReadChar(p, 'T')) return;
        if (!ReadDigits(p, 2, &hours) || !ReadChar(p, ':')) return;
        if (!ReadDigits(p, 2, &minutes) || !ReadChar(p, ':')) return;
        if (!ReadDigits(p, 2, &seconds) || !ReadChar(p, ':')) return;
        if (!ReadDigits(p, 3, &ms)) return;
        if (ReadChar(p, '-'))
            sign = -1;
        else if (!ReadChar(p, '+'))
            return;
        if (!ReadDigits(p, 2, &offsetHours) || !ReadChar(p, ':')) return;
        ReadDigits(p, 2, &offsetMinutes);
    }();
    const double dayNumber = Date_MakeDay(year, month - 1, day);
    const double time = Date_MakeTime(hours, minutes, seconds, ms);
    const double t = Finite(dayNumber) && Finite(time) ? dayNumber * DATE_MS_PER_DAY + time : kNaN;
    ZVSetReal(result, t + sign * Date_MakeTime(offsetHours, offsetMinutes, 0, 0));
}

void Date_ISOText(double t, char* out, int32_t capacity)
{
    // Every field is a floor, so the whole millisecond below t has the same fields; taken from t itself, a
    // fraction just below 0 rounded its milliseconds up to 1000 and its year, day and month apart.
    t = std::floor(t);
    // Time values beyond the clipped range still give a text, with the year held to 32 bits.
    const auto toInt = [](double d) {
        return d != d ? 0 : d >= 2147483647.0 ? INT32_MAX : d <= -2147483648.0 ? INT32_MIN : static_cast<int32_t>(d);
    };
    const auto positiveMod = [](double a, double b) {
        const double r = std::fmod(a, b);
        return r < 0 ? r + b : r;
    };
    const auto milliseconds = static_cast<int32_t>(positiveMod(t, 1000));
    const auto seconds = static_cast<int32_t>(positiveMod(std::floor(t / 1000), 60));
    const auto minutes = static_cast<int32_t>(positiveMod(std::floor(t / 60000), 60));
    const auto hours = static_cast<int32_t>(positiveMod(std::floor(t / 3600000), 24));
    const int32_t day = toInt(Date_DateFromTime(t));
    const int32_t month = toInt(Date_MonthFromTime(t)) + 1;
    const int32_t year = toInt(Date_YearFromTime(t));
    std::snprintf(out, static_cast<size_t>(capacity), "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", year, month, day, hours,
                  minutes, seconds, milliseconds);
}

void JS_Date_toISOString(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    const RValue* value = self != nullptr ? JS_OwnMapEntry(JS_SelfObject(self), "[[PrimitiveValue]]") : nullptr;
    const bool number = value != nullptr && (value->Kind() == VALUE_REAL || value->Kind() == VALUE_INT32 ||
                                             value->Kind() == VALUE_INT64);
    const double t = !number ? 0 : value->Kind() == VALUE_REAL ? value->val
                                : value->Kind() == VALUE_INT32 ? value->v32
                                                               : static_cast<double>(value->v64);
    if (!number || !std::isfinite(t))
    {
        JS_ThrowRangeError("NoMessage");
        return;
    }
    char text[1024];
    Date_ISOText(t, text, sizeof(text));
    JS_Release(result);
    ZVCreateString(result, text);
}

// The date built-ins. Calendar work goes through the C library's 64-bit conversions; the locale changes
// only for the calling thread while a date is printed, since audio and HTTP threads run meanwhile.
#include "Files/Base/Code_Function.h"
#include "Files/Base/HeldArguments.h"
#include "Files/Base/RValue.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Base/ZVError.h"
#include "Files/IO/DateClock.h"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <locale.h>

void Function_Date_Register();

namespace
{
constexpr double kEpochDays = 25569.0;
// 1 January 3001 00:00 UTC: nothing at or after it is broken down or built.
constexpr int64_t kEndSeconds = 32535216000LL;
constexpr const char* kInvalidDate = "invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect";

double ValueOfSeconds(int64_t t)
{
    return (double(t) + 0.5) / 86400.0 + kEpochDays;
}

int64_t SecondsOfValue(double x)
{
    const double t = (x - kEpochDays) * 86400.0;
    if (!(t > -9.2e18 && t < 9.2e18)) return -1;
    return int64_t(t);
}

bool BreakDown(int64_t t, bool utc, std::tm* parts)
{
    if (t < 0 || t >= kEndSeconds) return false;
    const std::time_t seconds = std::time_t(t);
    return (utc ? gmtime_r(&seconds, parts) : localtime_r(&seconds, parts)) != nullptr;
}

bool BreakDownValue(double x, std::tm* parts)
{
    return BreakDown(SecondsOfValue(x), DateClock_IsUtc(), parts);
}

// -1 when the normalised date lies outside 1970 to 3000.
int64_t Build(std::tm* parts, bool utc)
{
    const std::time_t t = utc ? timegm(parts) : std::mktime(parts);
    if (t < 0 || int64_t(t) >= kEndSeconds) return -1;
    return int64_t(t);
}

bool IsLeapYear(int32_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int32_t DaysInMonth(int32_t month, int32_t year)
{
    static const int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 0 || month > 11) return 0;
    return month == 1 && IsLeapYear(year) ? 29 : kDays[month];
}

int64_t SecondsOfYear(const std::tm& parts)
{
    int64_t days = parts.tm_mday - 1;
    for (int32_t m = 0; m < parts.tm_mon; ++m)
        days += DaysInMonth(m, parts.tm_year + 1900);
    return parts.tm_sec + 60 * parts.tm_min + 3600 * int64_t(parts.tm_hour) + 86400 * days;
}

void F_DateCurrent(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetReal(result, ValueOfSeconds(DateClock_Now()));
}

// A field by its whole value: past 2^40 every unit carries beyond the year 3000, and it is held there so that
// no carry can overflow.
int64_t Field(RValue* args, int32_t i)
{
    constexpr int64_t kLimit = int64_t(1) << 40;
    return ZVGetWholeHeld(args, i, -kLimit, kLimit);
}

// The quotient rounded down, with the remainder it leaves in [0, divisor).
int64_t Carry(int64_t* value, int64_t divisor)
{
    int64_t quotient = *value / divisor;
    if (*value % divisor < 0) quotient -= 1;
    *value -= quotient * divisor;
    return quotient;
}

// Fills a time record from whole fields (year and month counted from 1900 and from 0). A field beyond the 32
// bits of the record is carried into the larger fields first, as the calendar's normalisation carries it: seconds
// into minutes, minutes into hours, hours into days, months into years. False when a year or day is left that no
// record holds, which lies far beyond the year 3000.
bool Fill(std::tm* parts, int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second)
{
    minute += Carry(&second, 60);
    hour += Carry(&minute, 60);
    day += Carry(&hour, 24);
    year += Carry(&month, 12);
    if (year < INT32_MIN || year > INT32_MAX || day < INT32_MIN || day > INT32_MAX) return false;
    parts->tm_year = int(year);
    parts->tm_mon = int(month);
    parts->tm_mday = int(day);
    parts->tm_hour = int(hour);
    parts->tm_min = int(minute);
    parts->tm_sec = int(second);
    return true;
}

// Years before 1970 and after 3000 cannot be held: a fatal error; where that returns, the value of -1 seconds.
void Create(RValue* result, std::tm* parts, bool filled)
{
    parts->tm_isdst = -1;
    const int64_t t = filled ? Build(parts, DateClock_IsUtc()) : -1;
    if (t < 0) ZVError("%s", kInvalidDate);
    ZVSetReal(result, ValueOfSeconds(t));
}

void F_DateCreateDatetime(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Read in order: a script object's valueOf runs as its field is read.
    int64_t fields[6];
    for (int32_t i = 0; i < 6; ++i)
        fields[i] = Field(args, i);
    std::tm parts{};
    const int64_t year = fields[0] - 1900;
    const bool filled =
        Fill(&parts, year < 0 ? 0 : year, fields[1] - 1, fields[2], fields[3], fields[4], fields[5]);
    Create(result, &parts, filled);
}

void F_DateCreateDate(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    int64_t fields[3];
    for (int32_t i = 0; i < 3; ++i)
        fields[i] = Field(args, i);
    std::tm parts{};
    Create(result, &parts, Fill(&parts, fields[0] - 1900, fields[1] - 1, fields[2], 0, 0, 0));
}

// A time alone has no date to stand on: it is the fraction of a day, as date_time_of gives it back.
void F_DateCreateTime(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int64_t hour = Field(args, 0);
    const int64_t minute = Field(args, 1);
    const int64_t seconds = hour * 3600 + minute * 60 + Field(args, 2);
    ZVSetReal(result, (double(seconds) + 0.5) / 86400.0);
}

// The parts of a validity test are read as whole numbers of 32 bits: one that is none (NaN, an infinity, beyond
// the range) reads as -1, which no part may be, where the 32-bit getter read NaN and the infinities as 0 and
// passed them as midnight.
bool ValidDate(RValue* args, int32_t first)
{
    const int32_t year = ZVGetIndex(args, first);
    const int32_t month = ZVGetIndex(args, first + 1);
    const int32_t day = ZVGetIndex(args, first + 2);
    return year >= 1970 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(month - 1, year);
}

bool ValidTime(RValue* args, int32_t first)
{
    return uint32_t(ZVGetIndex(args, first)) <= 23 && uint32_t(ZVGetIndex(args, first + 1)) <= 59 &&
           uint32_t(ZVGetIndex(args, first + 2)) <= 59;
}

void F_DateValidDatetime(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, ValidDate(args, 0) && ValidTime(args, 3) ? 1.0 : 0.0);
}

void F_DateValidDate(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, ValidDate(args, 0) ? 1.0 : 0.0);
}

void F_DateValidTime(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, ValidTime(args, 0) ? 1.0 : 0.0);
}

// A stepping amount by its whole value (a step forward of 3e9 seconds goes forward); anything past 2^40 steps
// beyond the year 3000 whichever the unit, and is held there so that no product can overflow.
int64_t Amount(RValue* args, int32_t i)
{
    constexpr int64_t kLimit = int64_t(1) << 40;
    return ZVGetWholeHeld(args, i, -kLimit, kLimit);
}

// Stepping always works in UTC. field: 0 year, 1 month, 2 day, 3 hour, 4 minute, 5 second. A day, hour, minute
// or second is a fixed count of seconds in UTC, so those steps add seconds, which a count past the 32 bits of a
// time record's field can still reach within the years that can be held.
void Step(RValue* result, RValue* args, int32_t field, int32_t factor)
{
    std::tm parts{};
    const int64_t from = SecondsOfValue(ZVGetReal(args, 0));
    if (!BreakDown(from, true, &parts))
    {
        ZVSetReal(result, -1.0);
        return;
    }
    const int64_t amount = Amount(args, 1) * factor;
    if (field >= 2)
    {
        static const int64_t kSeconds[4] = {86400, 3600, 60, 1};
        const int64_t t = from + amount * kSeconds[field - 2];
        ZVSetReal(result, ValueOfSeconds(t >= 0 && t < kEndSeconds ? t : -1));
        return;
    }
    int* fields[2] = {&parts.tm_year, &parts.tm_mon};
    const int64_t stepped = int64_t(*fields[field]) + amount;
    *fields[field] = stepped > INT32_MAX ? INT32_MAX : (stepped < INT32_MIN ? INT32_MIN : int(stepped));
    ZVSetReal(result, ValueOfSeconds(Build(&parts, true)));
}

template <int32_t Field, int32_t Factor> void F_DateInc(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Step(result, args, Field, Factor);
}

// field: 0 year, 1 month, 2 week, 3 day, 4 hour, 5 minute, 6 second, 7 weekday.
template <int32_t Field> void F_DateGet(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    std::tm parts{};
    if (!BreakDownValue(ZVGetReal(args, 0), &parts))
    {
        ZVSetReal(result, -1.0);
        return;
    }
    const int32_t values[8] = {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_yday / 7, parts.tm_mday,
                               parts.tm_hour,        parts.tm_min,     parts.tm_sec,      parts.tm_wday};
    ZVSetReal(result, values[Field]);
}

// divisor: seconds per unit; day of the year counts from 1.
template <int64_t Divisor, int64_t Offset>
void F_DateOfYear(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    std::tm parts{};
    if (!BreakDownValue(ZVGetReal(args, 0), &parts))
    {
        ZVSetReal(result, 0.0);
        return;
    }
    ZVSetReal(result, double(SecondsOfYear(parts) / Divisor + Offset));
}

void Span(RValue* result, RValue* args, double factor)
{
    ZVSetReal(result, std::fabs(ZVGetReal(args, 0) - ZVGetReal(args, 1)) * factor);
}

void F_DateYearSpan(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Span(result, args, 0.0027378507871321013);
}
void F_DateMonthSpan(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Span(result, args, 0.03285420944558522);
}
void F_DateWeekSpan(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Span(result, args, 1.0 / 7.0);
}
void F_DateDaySpan(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Span(result, args, 1.0);
}
void F_DateHourSpan(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Span(result, args, 24.0);
}
void F_DateMinuteSpan(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Span(result, args, 1440.0);
}
void F_DateSecondSpan(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Span(result, args, 86400.0);
}

double Compare(double a, double b)
{
    return a > b ? 1.0 : (a < b ? -1.0 : 0.0);
}

// Whole days, truncated toward zero: a value beyond the 32-bit range keeps its side rather than reading as day 0,
// and a fraction of a day before the epoch's day is day 0, not -0.
double WholeDays(double x)
{
    const double whole = std::trunc(x);
    return whole != 0.0 ? whole : 0.0;
}

double Fraction(double x)
{
    double whole = 0.0;
    return std::modf(x, &whole);
}

void F_DateCompareDatetime(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, Compare(ZVGetReal(args, 0), ZVGetReal(args, 1)));
}

void F_DateCompareDate(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, Compare(WholeDays(ZVGetReal(args, 0)), WholeDays(ZVGetReal(args, 1))));
}

void F_DateCompareTime(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, Compare(Fraction(ZVGetReal(args, 0)), Fraction(ZVGetReal(args, 1))));
}

void F_DateDateOf(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, WholeDays(ZVGetReal(args, 0)));
}

void F_DateTimeOf(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, Fraction(ZVGetReal(args, 0)));
}

void Text(RValue* result, RValue* args, const char* format)
{
    std::tm parts{};
    if (!BreakDownValue(ZVGetReal(args, 0), &parts))
    {
        ZVSetString(result, "invalid time");
        return;
    }
    char text[1024] = {};
    locale_t user = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
    locale_t previous = user != static_cast<locale_t>(0) ? uselocale(user) : static_cast<locale_t>(0);
    std::strftime(text, sizeof text, format, &parts);
    if (user != static_cast<locale_t>(0))
    {
        uselocale(previous);
        freelocale(user);
    }
    ZVSetString(result, text);
}

void F_DateDatetimeString(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Text(result, args, "%c");
}
void F_DateDateString(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Text(result, args, "%x");
}
void F_DateTimeString(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Text(result, args, "%X");
}

void F_DateDaysInMonth(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    std::tm parts{};
    ZVSetReal(result, BreakDownValue(ZVGetReal(args, 0), &parts) ? DaysInMonth(parts.tm_mon, parts.tm_year + 1900) : 0);
}

void F_DateDaysInYear(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    std::tm parts{};
    const bool leap = BreakDownValue(ZVGetReal(args, 0), &parts) && IsLeapYear(parts.tm_year + 1900);
    ZVSetReal(result, leap ? 366.0 : 365.0);
}

void F_DateLeapYear(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    std::tm parts{};
    const bool leap = BreakDownValue(ZVGetReal(args, 0), &parts) && IsLeapYear(parts.tm_year + 1900);
    ZVSetReal(result, leap ? 1.0 : 0.0);
}

void F_DateIsToday(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    std::tm parts{}, now{};
    const bool same = BreakDownValue(ZVGetReal(args, 0), &parts) &&
                      BreakDown(DateClock_Now(), DateClock_IsUtc(), &now) && parts.tm_year == now.tm_year &&
                      parts.tm_mon == now.tm_mon && parts.tm_yday == now.tm_yday;
    ZVSetReal(result, same ? 1.0 : 0.0);
}

// The zone by its whole value: a 64-bit integer's low word would make 2^32 local time.
void F_DateSetTimezone(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    DateClock_SetUtc(ZVGetInt32Held(args, 0) != 0);
    ZVSetReal(result, 0.0);
}

void F_DateGetTimezone(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetReal(result, DateClock_IsUtc() ? 1.0 : 0.0);
}

struct Registration
{
    const char* name;
    TRoutine function;
    int32_t arguments;
};

// The built-ins of more than one argument hold their texts while they convert the others: a script object's
// valueOf may free the text that a later argument's variable held.
const Registration kFunctions[] = {
    {"date_current_datetime", F_DateCurrent, 0},
    {"date_current_date", F_DateCurrent, 0},
    {"date_current_time", F_DateCurrent, 0},
    {"date_create_datetime", WithHeldArguments<F_DateCreateDatetime>, 6},
    {"date_create_date", WithHeldArguments<F_DateCreateDate>, 3},
    {"date_create_time", WithHeldArguments<F_DateCreateTime>, 3},
    {"date_valid_datetime", WithHeldArguments<F_DateValidDatetime>, 6},
    {"date_valid_date", WithHeldArguments<F_DateValidDate>, 3},
    {"date_valid_time", WithHeldArguments<F_DateValidTime>, 3},
    {"date_inc_year", WithHeldArguments<F_DateInc<0, 1>>, 2},
    {"date_inc_month", WithHeldArguments<F_DateInc<1, 1>>, 2},
    {"date_inc_week", WithHeldArguments<F_DateInc<2, 7>>, 2},
    {"date_inc_day", WithHeldArguments<F_DateInc<2, 1>>, 2},
    {"date_inc_hour", WithHeldArguments<F_DateInc<3, 1>>, 2},
    {"date_inc_minute", WithHeldArguments<F_DateInc<4, 1>>, 2},
    {"date_inc_second", WithHeldArguments<F_DateInc<5, 1>>, 2},
    {"date_get_year", F_DateGet<0>, 1},
    {"date_get_month", F_DateGet<1>, 1},
    {"date_get_week", F_DateGet<2>, 1},
    {"date_get_day", F_DateGet<3>, 1},
    {"date_get_hour", F_DateGet<4>, 1},
    {"date_get_minute", F_DateGet<5>, 1},
    {"date_get_second", F_DateGet<6>, 1},
    {"date_get_weekday", F_DateGet<7>, 1},
    {"date_get_day_of_year", F_DateOfYear<86400, 1>, 1},
    {"date_get_hour_of_year", F_DateOfYear<3600, 0>, 1},
    {"date_get_minute_of_year", F_DateOfYear<60, 0>, 1},
    {"date_get_second_of_year", F_DateOfYear<1, 0>, 1},
    {"date_year_span", WithHeldArguments<F_DateYearSpan>, 2},
    {"date_month_span", WithHeldArguments<F_DateMonthSpan>, 2},
    {"date_week_span", WithHeldArguments<F_DateWeekSpan>, 2},
    {"date_day_span", WithHeldArguments<F_DateDaySpan>, 2},
    {"date_hour_span", WithHeldArguments<F_DateHourSpan>, 2},
    {"date_minute_span", WithHeldArguments<F_DateMinuteSpan>, 2},
    {"date_second_span", WithHeldArguments<F_DateSecondSpan>, 2},
    {"date_compare_datetime", WithHeldArguments<F_DateCompareDatetime>, 2},
    {"date_compare_date", WithHeldArguments<F_DateCompareDate>, 2},
    {"date_compare_time", WithHeldArguments<F_DateCompareTime>, 2},
    {"date_date_of", F_DateDateOf, 1},
    {"date_time_of", F_DateTimeOf, 1},
    {"date_datetime_string", F_DateDatetimeString, 1},
    {"date_date_string", F_DateDateString, 1},
    {"date_time_string", F_DateTimeString, 1},
    {"date_days_in_month", F_DateDaysInMonth, 1},
    {"date_days_in_year", F_DateDaysInYear, 1},
    {"date_leap_year", F_DateLeapYear, 1},
    {"date_is_today", F_DateIsToday, 1},
    {"date_set_timezone", F_DateSetTimezone, 1},
    {"date_get_timezone", F_DateGetTimezone, 0},
};
static_assert(sizeof(kFunctions) / sizeof(kFunctions[0]) == 49, "the date group has 49 built-ins");
} // namespace

void Function_Date_Register()
{
    // Each game starts in local time: a game change runs the next game's start-up in the same process, and
    // the zone the game before it chose is not the new game's.
    DateClock_SetUtc(false);
    for (const Registration& r : kFunctions)
        Function_Add(r.name, r.function, r.arguments, true);
}

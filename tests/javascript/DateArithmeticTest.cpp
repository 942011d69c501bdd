/*
 * Checks the calendar arithmetic behind the script Date functions against known times. A time is a
 * double of milliseconds since 1 January 1970 UTC, and months count from 0. The tests call the
 * pure helpers directly, while built-ins that take script arguments go through Call, which passes
 * the list, checks that the answer is a real and releases the arguments. Parse and ISO wrap the
 * text side, so that tests compare plain numbers and strings.
 */
#include "Files/javascript/JS_Date.h"

#include "tests/fixtures/Values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Releases each argument after the routine returns, so callers pass strings made on the spot and
// never release them. The kind check does not stop the function: a wrong kind fails the test, and
// val is still returned.
double Call(void (*routine)(RValue*, CInstance*, CInstance*, int32_t, RValue*), std::vector<RValue> arguments)
{
    // Starting from undefined makes a routine that writes no answer fail the kind check below.
    RValue result = Fixture::Undefined();
    routine(&result, nullptr, nullptr, static_cast<int32_t>(arguments.size()), arguments.data());
    EXPECT_EQ(result.kind, VALUE_REAL);
    for (RValue& a : arguments)
        RValueRelease(&a);
    return result.val;
}

double Parse(const char* text)
{
    return Call(Date_Parse, {Fixture::String(text)});
}

std::string ISO(double t)
{
    // The longest text expected here, 275760-09-13T00:00:00.000Z, has 26 characters, so 64 bytes
    // leave ample room.
    char text[64];
    Date_ISOText(t, text, sizeof(text));
    return text;
}

constexpr double kDay = DATE_MS_PER_DAY;
} // namespace

TEST(DateArithmetic, YearsMonthsAndDaysOfKnownTimes)
{
    // Day 11017 is 1 March 2000: 30 years of 365 days and 7 leap days reach day 10957, 1 January
    // 2000, and January and February add 31 + 29. The time -1 must fall in the day before the
    // epoch, which takes a floor and not a cut toward zero.
    const struct
    {
        double time;
        double year, month, date;
    } cases[] = {
        {0, 1970, 0, 1},
        {-1, 1969, 11, 31},
        {365 * kDay, 1971, 0, 1},
        {11017 * kDay, 2000, 2, 1},         // 1 March of a leap year
        {11016 * kDay, 2000, 1, 29},        // 29 February 2000
        {(11017 + 365) * kDay, 2001, 2, 1}, // no 29 February in 2001
        {951782400000.0 - kDay, 2000, 1, 28},
        {-62135596800000.0, 1, 0, 1},      // the first day of year 1
        {253402300799999.0, 9999, 11, 31}, // the last millisecond of year 9999
        {8.64e15, 275760, 8, 13},
        {-8.64e15, -271821, 3, 20},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Date_YearFromTime(c.time), c.year) << c.time;
        EXPECT_EQ(Date_MonthFromTime(c.time), c.month) << c.time;
        EXPECT_EQ(Date_DateFromTime(c.time), c.date) << c.time;
    }
    EXPECT_TRUE(std::isnan(Date_YearFromTime(NAN)));
    EXPECT_TRUE(std::isnan(Date_YearFromTime(INFINITY)));
}

TEST(DateArithmetic, CalendarRules)
{
    EXPECT_EQ(Date_DaysInYear(2000), 366);
    EXPECT_EQ(Date_DaysInYear(1900), 365);
    EXPECT_EQ(Date_DaysInYear(2024), 366);
    EXPECT_EQ(Date_DaysInYear(2023), 365);
    EXPECT_EQ(Date_DayFromYear(1970), 0);
    EXPECT_EQ(Date_DayFromYear(1971), 365);
    EXPECT_EQ(Date_DayFromYear(1969), -365);
    // The fraction of the year is dropped, and two common years lie before 1972; its own leap day
    // comes later.
    EXPECT_EQ(Date_TimeFromYear(1972.7), 2 * 365 * kDay);

    EXPECT_EQ(Date_MakeDay(2000, 2, 1), 11017);
    // Months outside 0 to 11 carry into the year: -1 is December 1969, and 13 is February 1971,
    // 365 + 31 days on.
    EXPECT_EQ(Date_MakeDay(1970, -1, 1), -31); // 1 December 1969
    EXPECT_EQ(Date_MakeDay(1970, 13, 1), 365 + 31);
    // Day 0 is the day before the first, here 31 December 1969.
    EXPECT_EQ(Date_MakeDay(1970, 0, 0), -1);
    EXPECT_EQ(Date_MakeDay(1970.9, 0.5, 1.9), 0); // fractions are floored
    EXPECT_TRUE(std::isnan(Date_MakeDay(NAN, 0, 1)));
    EXPECT_TRUE(std::isnan(Date_MakeDay(1970, INFINITY, 1)));

    EXPECT_EQ(Date_MakeTime(1, 2, 3, 4), 3723004);
    EXPECT_EQ(Date_MakeTime(-0.5, 0, 0, 0), -3600000); // floor, not toward zero
    EXPECT_TRUE(std::isnan(Date_MakeTime(0, NAN, 0, 0)));
    EXPECT_EQ(Date_MakeDate(1, 5), kDay + 5);
    EXPECT_TRUE(std::isnan(Date_MakeDate(INFINITY, 0)));

    EXPECT_EQ(Date_TimeClip(8.64e15), 8.64e15);
    // Doubles hold whole numbers exactly up to 2^53, about 9.007e15, so this really is one
    // millisecond past the limit.
    EXPECT_TRUE(std::isnan(Date_TimeClip(8.64e15 + 1)));
    EXPECT_EQ(Date_TimeClip(-1.5), -2);
    EXPECT_TRUE(std::isnan(Date_TimeClip(NAN)));
}

// The day MakeDay gives for the first and the last of each month is the day the calendar reads back as that date,
// in a common year, a leap year and years before 1970 and before year 0.
TEST(DateArithmetic, MakeDayOfEachMonthReadsBackAsThatDate)
{
    for (double year : {1970.0, 2000.0, 2001.0, 1969.0, -1.0, -400.0})
    {
        for (double month = 0; month < 12; ++month)
        {
            const double first = Date_MakeDay(year, month, 1);
            // Day 0 of the next month is the last day of this one. For December the month passed
            // is 12, so this also leans on the carry into the next year.
            const double last = Date_MakeDay(year, month + 1, 0);
            EXPECT_EQ(Date_YearFromTime(first * kDay), year) << year << "-" << month;
            EXPECT_EQ(Date_MonthFromTime(first * kDay), month) << year << "-" << month;
            EXPECT_EQ(Date_DateFromTime(first * kDay), 1) << year << "-" << month;
            EXPECT_EQ(Date_MonthFromTime(last * kDay), month) << year << "-" << month << " last";
            EXPECT_GE(Date_DateFromTime(last * kDay), 28) << year << "-" << month << " last";
        }
    }
    EXPECT_EQ(ISO(Call(Date_UTC, {Fixture::Real(2000), Fixture::Real(10), Fixture::Real(1)})),
              "2000-11-01T00:00:00.000Z");
}

TEST(DateArithmetic, UTCOfItsArguments)
{
    using Fixture::Real;
    EXPECT_EQ(Call(Date_UTC, {Real(2000), Real(2), Real(1)}), 11017 * kDay);
    EXPECT_EQ(Call(Date_UTC, {Real(2013), Real(5), Real(1), Real(12), Real(30), Real(15), Real(250)}),
              1370089815250.0);
    // Years 0 to 99 are years of the 1900s, fractional ones too.
    EXPECT_EQ(Date_YearFromTime(Call(Date_UTC, {Real(99)})), 1999);
    EXPECT_EQ(Date_YearFromTime(Call(Date_UTC, {Real(50.5)})), 1950);
    EXPECT_EQ(Date_YearFromTime(Call(Date_UTC, {Real(100)})), 100);
    // No arguments: 1 January 1900.
    EXPECT_EQ(Call(Date_UTC, {}), -2208988800000.0);
    // The last year a time value reaches is 275760, so the clip turns this one into NaN.
    EXPECT_TRUE(std::isnan(Call(Date_UTC, {Real(300000)})));
}

TEST(DateArithmetic, ParseOfTheAcceptedForm)
{
    EXPECT_EQ(Parse("2013-06-01T12:30:00:000+01:00"), 1370093400000.0);
    EXPECT_EQ(Parse("2013-06-01T12:30:00:000-01:30"), 1370089800000.0 - 5400000.0);
    EXPECT_EQ(Parse("2013-06-01T12:30:00:000"), 1370089800000.0);
    EXPECT_EQ(Parse("2013"), 1356998400000.0);           // 1 January 2013
    EXPECT_EQ(Parse("2013-06"), 1370044800000.0);        // 1 June 2013
    EXPECT_EQ(Parse("2013-06-01T12:30:00.000"), 1370089800000.0); // a point ends the reading
    EXPECT_EQ(Parse("x2013"), 0);
    EXPECT_EQ(Parse(""), 0);
    EXPECT_EQ(Call(Date_Parse, {}), 0);
}

TEST(DateArithmetic, NowIsWholeSeconds)
{
    const double now = Call(Date_Now, {});
    EXPECT_EQ(std::fmod(now, 1000), 0);
    // 1.7e12 falls in November 2023; a machine whose clock is set earlier fails here.
    EXPECT_GT(now, 1.7e12);
}

TEST(DateArithmetic, ISOText)
{
    EXPECT_EQ(ISO(0), "1970-01-01T00:00:00.000Z");
    EXPECT_EQ(ISO(-1), "1969-12-31T23:59:59.999Z");
    EXPECT_EQ(ISO(1370089815250.0), "2013-06-01T12:30:15.250Z");
    EXPECT_EQ(ISO(951782400000.0), "2000-02-29T00:00:00.000Z");
    EXPECT_EQ(ISO(8.64e15), "275760-09-13T00:00:00.000Z");
    // This is 731 days before year 1: 366 for the leap year 0 and 365 for year -1. The sign takes
    // one of the four places of the year.
    EXPECT_EQ(ISO(-62198755200000.0), "-001-01-01T00:00:00.000Z");
}

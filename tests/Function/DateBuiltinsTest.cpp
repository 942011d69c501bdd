// The date built-ins in UTC: values from fields and back, stepping, positions in the year, spans,
// comparisons, validity, and dates that cannot be held.
#include "tests/Code/VariableErrorCapture.h"
#include "tests/Function/BuiltinCall.h"
#include "tests/Function/FreedTextCall.h"

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

using BuiltinCall::Call;
using BuiltinCall::R;

void Function_Date_Register();

namespace
{
class DateBuiltins : public testing::Test
{
protected:
    void SetUp() override { Call("date_set_timezone", {R(1)}); }
    void TearDown() override { Call("date_set_timezone", {R(0)}); }

    static double Date(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
    {
        return Call("date_create_datetime", {R(y), R(m), R(d), R(h), R(mi), R(s)}).Real();
    }
    static double Get(const char* name, double value) { return Call(name, {R(value)}).Real(); }
};
} // namespace

TEST_F(DateBuiltins, CreatingAndTakingApart)
{
    const double epoch = Date(1970, 1, 1);
    EXPECT_DOUBLE_EQ(epoch, 25569.00000578704);
    EXPECT_EQ(Get("date_get_second", epoch), 0.0);
    const double d = Date(2016, 2, 29, 13, 45, 30);
    EXPECT_EQ(Get("date_get_year", d), 2016.0);
    EXPECT_EQ(Get("date_get_month", d), 2.0);
    EXPECT_EQ(Get("date_get_day", d), 29.0);
    EXPECT_EQ(Get("date_get_hour", d), 13.0);
    EXPECT_EQ(Get("date_get_minute", d), 45.0);
    EXPECT_EQ(Get("date_get_second", d), 30.0);
    EXPECT_EQ(Get("date_get_weekday", d), 1.0) << "a Monday";
    EXPECT_EQ(Get("date_get_week", Date(2015, 1, 7)), 0.0);
    EXPECT_EQ(Get("date_get_week", Date(2015, 1, 8)), 1.0);
    EXPECT_EQ(Get("date_get_day_of_year", Date(2015, 1, 1)), 1.0);
    EXPECT_EQ(Get("date_get_hour_of_year", Date(2015, 1, 1, 5, 30)), 5.0);
    EXPECT_EQ(Get("date_days_in_month", d), 29.0);
    EXPECT_EQ(Get("date_days_in_year", d), 366.0);
    EXPECT_EQ(Get("date_leap_year", Date(2100, 1, 1)), 0.0);
    EXPECT_EQ(Call("date_get_timezone", {}).Real(), 1.0);
    Call("date_set_timezone", {R(5)});
    EXPECT_EQ(Call("date_get_timezone", {}).Real(), 1.0) << "any zone but 0 is UTC";
}

TEST_F(DateBuiltins, SteppingNormalises)
{
    struct Case
    {
        const char* name;
        double from;
        int amount;
        double to;
    };
    const Case cases[] = {
        {"date_inc_month", Date(2015, 1, 31), 1, Date(2015, 3, 3)},
        {"date_inc_day", Date(2016, 3, 1), -1, Date(2016, 2, 29)},
        {"date_inc_year", Date(2016, 2, 29), 1, Date(2017, 3, 1)},
        {"date_inc_week", Date(2016, 1, 1), 2, Date(2016, 1, 15)},
        {"date_inc_hour", Date(2016, 1, 1, 23), 2, Date(2016, 1, 2, 1)},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Call(c.name, {R(c.from), R(c.amount)}).Real(), c.to) << c.name;
    EXPECT_EQ(Call("date_inc_day", {R(100), R(1)}).Real(), -1.0) << "a value before 1970 cannot be stepped";
}

TEST_F(DateBuiltins, SpansComparisonsAndValidity)
{
    const double a = Date(2015, 1, 1), b = Date(2016, 1, 1, 6);
    EXPECT_EQ(Call("date_day_span", {R(a), R(b)}).Real(), Call("date_day_span", {R(b), R(a)}).Real());
    EXPECT_DOUBLE_EQ(Call("date_year_span", {R(a), R(a + 365.25)}).Real(), 1.0);
    EXPECT_EQ(Call("date_compare_date", {R(10.9), R(10.1)}).Real(), 0.0);
    EXPECT_EQ(Call("date_compare_time", {R(10.9), R(11.1)}).Real(), 1.0);
    EXPECT_EQ(Call("date_compare_datetime", {R(a), R(b)}).Real(), -1.0);
    struct Valid
    {
        int y, m, d;
        double expected;
    };
    for (const Valid& v : {Valid{2016, 2, 29, 1}, Valid{2015, 2, 29, 0}, Valid{1969, 12, 31, 0}, Valid{2015, 13, 1, 0}})
        EXPECT_EQ(Call("date_valid_date", {R(v.y), R(v.m), R(v.d)}).Real(), v.expected) << v.y << "-" << v.m;
    EXPECT_EQ(Call("date_valid_time", {R(-1), R(0), R(0)}).Real(), 0.0);
    EXPECT_EQ(Call("date_valid_datetime", {R(2016), R(1), R(1), R(23), R(59), R(59)}).Real(), 1.0);
    EXPECT_EQ(Get("date_get_year", 25568), -1.0);
    EXPECT_EQ(Get("date_days_in_year", 25568), 365.0);
    EXPECT_EQ(Call("date_datetime_string", {R(100)}).Text(), "invalid time");
}

TEST_F(DateBuiltins, DatesThatCannotBeHeldAreFatal)
{
    // The capture lets the fatal error return (as in a run that a game change started), asking for the end
    // of the game instead of ending the process.
    ErrorCapture errors;
    const double before = Call("date_create_date", {R(1960), R(1), R(1)}).Real();
    EXPECT_TRUE(errors.Reported("invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect"));
    EXPECT_EQ(RoomRequest, ROOM_REQUEST_END_GAME) << "the error is fatal";
    EXPECT_DOUBLE_EQ(before, (-1 + 0.5) / 86400.0 + 25569.0);
    errors.Reset();
    Call("date_create_datetime", {R(3001), R(1), R(1), R(0), R(0), R(0)});
    EXPECT_TRUE(errors.Raised());
    EXPECT_EQ(RoomRequest, ROOM_REQUEST_END_GAME);
    errors.Reset();
    // A time alone is the fraction of a day.
    const double t = Call("date_create_time", {R(12), R(0), R(0)}).Real();
    EXPECT_FALSE(errors.Raised());
    EXPECT_DOUBLE_EQ(t, (43200 + 0.5) / 86400.0);
    EXPECT_NEAR(Call("date_time_of", {R(Date(2016, 5, 5, 12))}).Real(), t, 1e-9);
}

TEST_F(DateBuiltins, NowIsTodayInEitherZone)
{
    const double now = Call("date_current_datetime", {}).Real();
    EXPECT_EQ(Call("date_is_today", {R(now)}).Real(), 1.0);
    EXPECT_EQ(Call("date_is_today", {R(now - 2)}).Real(), 0.0);
    const std::string text = Call("date_date_string", {R(now)}).Text();
    EXPECT_FALSE(text.empty());
}

// The zone a game chooses holds for its later calls; the game that a game change starts next in the same
// process registers the built-ins again and begins in local time.
TEST_F(DateBuiltins, TheZoneLastsUntilTheNextGameStarts)
{
    Call("date_set_timezone", {R(1)});
    EXPECT_EQ(Call("date_get_timezone", {}).Real(), 1.0);
    const int32_t count = g_FunctionCount;
    Function_Date_Register();
    g_FunctionCount = count; // the table keeps the entries it had
    EXPECT_EQ(Call("date_get_timezone", {}).Real(), 0.0) << "the next game's start-up begins in local time";
}

// Any zone but 0 selects UTC, a 64-bit integer by its whole value, where it was read by its low word and 2^32
// selected local time; NaN and the infinities read as 0, as the getter reads them, and select local time.
TEST_F(DateBuiltins, AZoneOtherThanZeroIsUtcByItsWholeValue)
{
    struct Case
    {
        RValue zone;
        double utc;
    };
    const Case cases[] = {
        {Fixture::Kind(VALUE_INT64, int64_t(1) << 32), 1},
        {Fixture::Kind(VALUE_INT64, -(int64_t(1) << 32)), 1},
        {Fixture::Kind(VALUE_INT64, 0), 0},
        {Fixture::Kind(VALUE_INT32, 1), 1},
        {R(4294967296.0), 1},
        {R(-1), 1},
        {R(NAN), 0},
        {R(INFINITY), 0},
        {R(0), 0},
    };
    for (const Case& c : cases)
    {
        Call("date_set_timezone", {R(1 - c.utc)});
        Call("date_set_timezone", {c.zone});
        EXPECT_EQ(Call("date_get_timezone", {}).Real(), c.utc) << &c - cases;
    }
}

namespace
{
// Local time in a zone with daylight saving (one hour east of UTC, two in summer), whatever the machine's.
class LocalDates : public DateBuiltins
{
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        m_HadZone = tz != nullptr;
        if (m_HadZone) m_Zone = tz;
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
        Call("date_set_timezone", {R(0)});
    }
    void TearDown() override
    {
        if (m_HadZone)
            setenv("TZ", m_Zone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        Call("date_set_timezone", {R(0)});
    }
    static void Zone(int zone) { Call("date_set_timezone", {R(zone)}); }
    bool m_HadZone = false;
    std::string m_Zone;
};
} // namespace

TEST_F(LocalDates, FieldsAreReadInTheZoneTheyWereMadeIn)
{
    struct Case
    {
        int y, m, d, h;
        int utcHour, utcDay; // the same instant read in UTC
    };
    for (const Case& c : {Case{2016, 1, 15, 12, 11, 15}, Case{2016, 7, 15, 12, 10, 15}, Case{2016, 7, 15, 1, 23, 14},
                          Case{2016, 12, 31, 23, 22, 31}, Case{1970, 1, 1, 1, 0, 1}})
    {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d << " " << c.h);
        Zone(0);
        const double value = Date(c.y, c.m, c.d, c.h);
        EXPECT_EQ(Get("date_get_hour", value), c.h);
        EXPECT_EQ(Get("date_get_day", value), c.d);
        EXPECT_EQ(Get("date_get_hour_of_year", value), (Get("date_get_day_of_year", value) - 1) * 24 + c.h);
        EXPECT_EQ(Get("date_get_second", value), 0.0);
        Zone(1);
        EXPECT_EQ(Get("date_get_hour", value), c.utcHour);
        EXPECT_EQ(Get("date_get_day", value), c.utcDay);
    }
}

TEST_F(LocalDates, TheZonesEdgesAndTheStepsThatIgnoreIt)
{
    ErrorCapture errors;
    // Local midnight of 1 January 1970 is an hour before the epoch: it cannot be held.
    Call("date_create_datetime", {R(1970), R(1), R(1), R(0), R(0), R(0)});
    EXPECT_TRUE(errors.Reported("invalid date conversion"));
    errors.Reset();
    // The value of the epoch's first second reads as 01:00 here, and is still 1970.
    EXPECT_EQ(Get("date_get_hour", 25569.0), 1.0);
    EXPECT_EQ(Get("date_get_year", 25569.0), 1970.0);
    // The hour that the spring change skips is taken as the hour after it.
    const double skipped = Date(2016, 3, 27, 2, 30);
    EXPECT_FALSE(errors.Raised());
    EXPECT_EQ(Get("date_get_hour", skipped), 3.0);
    EXPECT_EQ(Get("date_get_minute", skipped), 30.0);
    // Across the spring change a day step keeps the UTC hour, so the local hour moves on by one.
    const double before = Date(2016, 3, 26, 12);
    const double after = Call("date_inc_day", {R(before), R(1)}).Real();
    EXPECT_EQ(Get("date_get_hour", after), 13.0);
    EXPECT_DOUBLE_EQ(Call("date_day_span", {R(before), R(after)}).Real(), 1.0);
    // The last day of a month, read locally, late in the evening UTC of the day before.
    const double leap = Date(2016, 3, 1, 0, 30);
    EXPECT_EQ(Get("date_days_in_month", leap), 31.0);
    Zone(1);
    EXPECT_EQ(Get("date_days_in_month", leap), 29.0) << "still 29 February in UTC";
    EXPECT_EQ(Get("date_get_day", leap), 29.0);
    Zone(0);
    EXPECT_FALSE(errors.Raised());
    const double now = Call("date_current_datetime", {}).Real();
    EXPECT_EQ(Call("date_is_today", {R(now)}).Real(), 1.0);
    EXPECT_EQ(Call("date_is_today", {R(now + 1)}).Real(), 0.0);
}

// A step beyond the 32-bit range is taken by its whole value, where the getter read it as the lowest integer and
// stepped the other way (3e9 seconds forward went 68 years back), and a 64-bit integer by its low word; a step
// past what can be held still fails as before.
TEST_F(DateBuiltins, AStepBeyondThe32BitRangeKeepsItsSide)
{
    const double from = Date(2000, 1, 1);
    const RValue wide = Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + 1);
    const double failed = (-1 + 0.5) / 86400.0 + 25569.0;
    struct Case
    {
        const char* name;
        RValue amount;
        double to;
    };
    const Case cases[] = {
        {"date_inc_second", R(3e9), Date(2095, 1, 24, 5, 20)},
        {"date_inc_second", R(-3e9), failed},
        {"date_inc_minute", R(3e9), failed},
        {"date_inc_second", wide, Date(2136, 2, 7, 6, 28, 17)},
        {"date_inc_day", wide, failed},
        {"date_inc_month", R(3e9), failed},
        {"date_inc_year", wide, failed},
        {"date_inc_second", R(1e300), failed},
        {"date_inc_second", R(NAN), from},
        {"date_inc_week", R(52), Date(2000, 12, 30)},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Call(c.name, {R(from), c.amount}).Real(), c.to) << c.name << " " << &c - cases;
}

// A part that is no whole number of 32 bits (NaN, an infinity, one beyond the range, a 64-bit integer past 32
// bits) makes no valid date or time, where the getter read NaN and the infinities as 0, so that
// date_valid_time(NaN, NaN, NaN) passed as midnight, and a 64-bit integer by its low word.
TEST_F(DateBuiltins, APartThatIsNoWholeNumberIsInvalid)
{
    const RValue wide = Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + 1);
    for (const RValue& bad : {R(NAN), R(INFINITY), R(-INFINITY), R(3e9), wide})
    {
        EXPECT_EQ(Call("date_valid_time", {bad, R(0), R(0)}).Real(), 0.0) << bad.val;
        EXPECT_EQ(Call("date_valid_time", {R(0), R(0), bad}).Real(), 0.0) << bad.val;
        EXPECT_EQ(Call("date_valid_date", {R(2016), R(1), bad}).Real(), 0.0) << bad.val;
        EXPECT_EQ(Call("date_valid_date", {R(2016), bad, R(1)}).Real(), 0.0) << bad.val;
        EXPECT_EQ(Call("date_valid_datetime", {R(2016), R(1), R(1), R(0), bad, R(0)}).Real(), 0.0) << bad.val;
    }
    EXPECT_EQ(Call("date_valid_time", {R(0), R(0), R(0)}).Real(), 1.0);
    EXPECT_EQ(Call("date_valid_time", {R(23.9), R(59), R(59)}).Real(), 1.0) << "a fraction is cut off";
}

// A field beyond the 32-bit range is taken by its whole value and carried into the larger fields as the
// calendar's normalisation carries any other, where the getter read a real past the range as the lowest
// integer (3e9 seconds after 2000 went 68 years back, into the error for dates before 1970) and a 64-bit integer
// by its low word (day 2^32 + 1 of a month was its first day); a field that carries past the year 3000 fails as
// before.
TEST_F(DateBuiltins, AFieldBeyondThe32BitRangeCarriesByItsWholeValue)
{
    const RValue wide = Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + 1);
    const double failed = (-1 + 0.5) / 86400.0 + 25569.0;
    struct Case
    {
        std::vector<RValue> fields;
        double to;
    };
    const Case cases[] = {
        {{R(2000), R(1), R(1), R(0), R(0), R(3e9)}, Date(2095, 1, 24, 5, 20)},
        {{R(2000), R(1), R(1), R(0), R(0), Fixture::Kind(VALUE_INT64, int64_t(3000000000))}, Date(2095, 1, 24, 5, 20)},
        {{R(2095), R(1), R(24), R(0), R(0), R(-3e9)}, Date(1999, 12, 31, 18, 40)},
        {{R(2000), R(1), R(1), R(0), R(1e8), R(0)}, Date(2190, 2, 17, 10, 40)},
        {{R(2000), R(1), R(1), R(0), R(0), R(-61)}, Date(1999, 12, 31, 23, 58, 59)},
        {{R(2016), R(1), wide, R(0), R(0), R(0)}, failed},
        {{R(2016), R(1), R(1), R(0), R(0), R(1e300)}, failed},
        {{R(2016), wide, R(1), R(0), R(0), R(0)}, failed},
    };
    for (const Case& c : cases)
    {
        double made = 0;
        bool raised = false;
        {
            ErrorCapture errors;
            made = Call("date_create_datetime", c.fields).Real();
            raised = errors.Raised();
        }
        EXPECT_DOUBLE_EQ(made, c.to) << &c - cases;
        EXPECT_EQ(raised, c.to == failed) << &c - cases;
    }
    double date = 0;
    bool raised = false;
    {
        ErrorCapture errors;
        date = Call("date_create_date", {R(2016), R(1), wide}).Real();
        raised = errors.Raised();
    }
    EXPECT_DOUBLE_EQ(date, failed);
    EXPECT_TRUE(raised) << "day 2^32 + 1 is no first day";
    EXPECT_DOUBLE_EQ(Call("date_create_time", {R(3e9), R(0), R(0)}).Real(), (3e9 * 3600 + 0.5) / 86400.0);
}

// The whole days of a value beyond the 32-bit range keep their side, where they were read as day 0: 3e9 compared
// as earlier than day 1 and its date part was 0.
TEST_F(DateBuiltins, WholeDaysBeyondThe32BitRangeKeepTheirSide)
{
    struct Case
    {
        double a, b, compared;
    };
    for (const Case& c : {Case{3e9, 1, 1}, Case{-3e9, 1, -1}, Case{3e9 + 0.2, 3e9 + 0.9, 0}, Case{4e9, 3e9, 1},
                          Case{10.9, 10.1, 0}, Case{-0.5, 0.5, 0}})
        EXPECT_EQ(Call("date_compare_date", {R(c.a), R(c.b)}).Real(), c.compared) << c.a << " " << c.b;
    EXPECT_EQ(Get("date_date_of", 3e9 + 0.75), 3e9);
    EXPECT_EQ(Get("date_date_of", -3e9 - 0.75), -3e9);
    EXPECT_EQ(Get("date_date_of", -1.5), -1.0);
}

// A script object's valueOf, run while an earlier argument is read, may free the text that a later argument's
// variable held: the text is read as it was given, where the getter read the freed block (the 8 became no number).
TEST_F(DateBuiltins, ATextThatAConversionFreesIsReadAsGiven)
{
    const double noon = 25569.5;
    struct Case
    {
        const char* name;
        // -1 marks the freeing object, -2 the text "8"
        std::vector<double> args;
        double objectAnswer;
    };
    const Case cases[] = {
        {"date_create_datetime", {-1, -2, 1, 0, 0, 0}, 2016},
        {"date_create_date", {-1, -2, 1}, 2016},
        {"date_create_time", {-1, -2, 0}, 5},
        {"date_valid_datetime", {-1, -2, 1, 0, 0, 0}, 2016},
        {"date_valid_date", {-1, -2, 1}, 2016},
        {"date_valid_time", {-1, -2, 0}, 5},
        {"date_inc_day", {-1, -2}, noon},
        {"date_inc_month", {-1, -2}, noon},
        {"date_day_span", {-1, -2}, 2},
        {"date_compare_datetime", {-1, -2}, 9},
        {"date_compare_date", {-1, -2}, 9},
        {"date_compare_time", {-1, -2}, 0.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<RValue> plain;
        for (const double a : c.args)
            plain.push_back(R(a == -1 ? c.objectAnswer : a == -2 ? 8 : a));
        const double expected = Call(c.name, plain).Real();
        EXPECT_EQ(BuiltinCall::RealWhileAConversionFreesAText(c.name, c.args, c.objectAnswer), expected);
    }
}

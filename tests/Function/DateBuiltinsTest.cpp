// The date built-ins in UTC: values from fields and back, stepping, positions in the year, spans,
// comparisons, validity, and dates that cannot be held.
#include "tests/Code/VariableErrorCapture.h"
#include "tests/Function/BuiltinCall.h"

#include <cstdlib>

using BuiltinCall::Call;
using BuiltinCall::R;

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

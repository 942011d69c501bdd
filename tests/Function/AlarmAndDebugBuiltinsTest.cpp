// The alarm built-ins on self and the debug output: which indexes name an alarm, and the lines written.
#include "Files/Instance/Instance.h"
#include "Platform/Console.h"
#include "tests/Code/VariableErrorCapture.h"
#include "tests/Function/BuiltinCall.h"
#include "tests/fixtures/HeldText.h"
#include "tests/fixtures/ValueOfObject.h"

#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

using BuiltinCall::Call;
using BuiltinCall::R;

// Only a whole number from 0 to 11 names an alarm: one past the ends, or one that is no whole number of 32
// bits (read as 0 by the plain integer getter), leaves every alarm alone and reads as -1.
TEST(AlarmBuiltins, OnlyTheTwelveWholeIndexesNameAnAlarm)
{
    CInstance self(0, 0, 100001, -1, false);
    for (int32_t i = 0; i < 12; ++i)
        self.SetAlarm(i, -1);
    Call("alarm_set", {R(11), R(30)}, &self);
    EXPECT_EQ(Call("alarm_get", {R(11)}, &self).Real(), 30.0);
    Call("alarm_set", {R(2.7), R(8)}, &self);
    EXPECT_EQ(self.GetAlarm(2), 8) << "a fraction is cut toward zero";
    int32_t held[12];
    for (int32_t i = 0; i < 12; ++i)
        held[i] = self.GetAlarm(i);

    RValue wide{};
    wide.kind = VALUE_INT64;
    wide.v64 = int64_t(1) << 32;
    const RValue indexes[] = {R(12), R(-1), R(std::nan("")), R(INFINITY), R(-INFINITY), R(4294967296.0), wide};
    for (size_t k = 0; k < std::size(indexes); ++k)
    {
        SCOPED_TRACE(testing::Message() << "index case " << k);
        Call("alarm_set", {indexes[k], R(5)}, &self);
        for (int32_t i = 0; i < 12; ++i)
        {
            EXPECT_EQ(self.GetAlarm(i), held[i]) << "alarm " << i;
            self.SetAlarm(i, held[i]);
        }
        EXPECT_EQ(Call("alarm_get", {indexes[k]}, &self).Real(), -1.0);
    }
    EXPECT_EQ(Call("alarm_get", {R(0)}, nullptr).Real(), -1.0) << "no instance, no alarm";
}

// A count past the 32-bit range, as a real or a 64-bit integer, is held at the end of the range on its own side:
// an alarm set far ahead stays far ahead, where the real was read as the lowest integer (the alarm switched off)
// and the 64-bit integer by its low word.
TEST(AlarmBuiltins, ACountPastTheIntegerRangeIsHeldAtItsEnd)
{
    CInstance self(0, 0, 100001, -1, false);
    RValue wide{};
    wide.kind = VALUE_INT64;
    wide.v64 = (int64_t(1) << 32) + 5;
    RValue low = wide;
    low.v64 = -wide.v64;
    const std::pair<RValue, int32_t> cases[] = {
        {R(3e9), INT32_MAX}, {R(1e300), INT32_MAX}, {R(-3e9), INT32_MIN},
        {wide, INT32_MAX},   {low, INT32_MIN},      {R(30.9), 30},
    };
    for (size_t k = 0; k < std::size(cases); ++k)
    {
        Call("alarm_set", {R(3), cases[k].first}, &self);
        EXPECT_EQ(self.GetAlarm(3), cases[k].second) << "case " << k;
    }
}

// A text given as a number is read as its number also when a script object's valueOf, converted before it,
// freed the variable holding it.
TEST(AlarmBuiltins, ATextThatAConversionFreesIsReadAsGiven)
{
    CInstance self(0, 0, 100001, -1, false);
    for (const char* name : {"alarm_set", "event_perform", "event_perform_object"})
    {
        SCOPED_TRACE(name);
        Fixture::HeldText held;
        const RValue text = held.Hold("8");
        Fixture::ValueOfObject freeing([&] { held.Free(); }, 0);
        std::vector<RValue> args = {freeing.v, text};
        if (std::string(name) == "event_perform_object") args.push_back(text);
        Call(name, args, &self);
    }
    EXPECT_EQ(self.GetAlarm(0), 8);
}

namespace
{
std::string g_DebugLines;
void KeepDebugLine(const char* text)
{
    g_DebugLines += text;
}
} // namespace

TEST(DebugBuiltins, EachMessageIsOneLineOfItsValuesText)
{
    g_DebugLines.clear();
    void (*saved)(const char*) = g_DebugConsoleCapture;
    g_DebugConsoleCapture = KeepDebugLine;
    testing::internal::CaptureStdout();
    BuiltinCall::Str hi("hi"), format("%s %d %n");
    RValue whole{};
    whole.kind = VALUE_INT64;
    whole.v64 = int64_t(1) << 40;
    RValue flag{};
    flag.kind = VALUE_BOOL;
    flag.val = 1;
    for (const RValue& value : {R(1.5), hi.v, Fixture::Undefined(), format.v, whole, flag})
        Call("show_debug_message", {value});
    testing::internal::GetCapturedStdout();
    g_DebugConsoleCapture = saved;
    EXPECT_EQ(g_DebugLines, "1.50\nhi\nundefined\n%s %d %n\n1099511627776\n1\n");
}

// A script object given as the user event's number is converted once, as every number that names something
// is, whatever it answers.
TEST(EventBuiltins, AUserNumberIsConvertedOnce)
{
    CInstance self(0, 0, 100001, -1, false);
    for (const double answer : {double(NAN), -1.0, 3.0, 1e10})
    {
        SCOPED_TRACE(answer);
        Fixture::ValueOfObject number([] {}, answer);
        Call("event_user", {number.v}, &self);
        EXPECT_EQ(Fixture::ValueOfObject::Conversions(), 1);
    }
}

// Moments of a time line: order, lookup by position, and the edits that game code makes; the time-line table
// with run-time additions and deletions, and the time-line built-ins.
#include "Files/Base/Code_Function.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Base/ZVError.h"
#include "Files/timeline/TimeLine_Class.h"
#include "Files/timeline/TimeLine_Main.h"
#include "tests/fixtures/ValueOfObject.h"
#include "tests/fixtures/Values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Reads by index and sorts nothing, so the vector shows the order the line itself keeps and a
// wrong order can't be hidden here.
std::vector<int32_t> Times(const CTimeLine& line)
{
    std::vector<int32_t> out;
    for (int32_t i = 0; i < line.GetCount(); ++i)
        out.push_back(line.GetTime(i));
    return out;
}

// Scripts are numbered in call order, not in time order: for {20, 10, 15} the moment at 20 holds
// script 0, the one at 10 script 1 and the one at 15 script 2. A script number thus tells which
// call made a moment, wherever sorting put it.
void AddScripts(CTimeLine& line, std::initializer_list<int32_t> times)
{
    int32_t script = 0;
    for (int32_t t : times)
        line.AddScriptMoment(t, script++);
}

// The table is global, so each test sets it up and frees it again. That is why the first
// TimeLine_Add of a test can be expected to give index 0.
class TimeLineTable : public testing::Test
{
protected:
    void SetUp() override { TimeLine_Init(); }
    void TearDown() override { TimeLine_Free(); }
};

struct Result
{
    double real;
    std::string text;
};
// Finds a built-in by name and calls it through the function table. The arguments can only be
// reals, so tests that need other kinds, such as a 64-bit integer or an object, call m_pFunction
// themselves.
Result Call(const char* name, std::vector<double> args = {})
{
    // A static local is initialized once per process, so the built-ins are registered at the first
    // Call and not again. A test that uses Code_Function_Find directly makes a Call before it and
    // so doesn't depend on which tests ran earlier.
    static const bool registered = (TimeLine_InitFunctions(), true);
    (void)registered;
    int32_t id = -1;
    EXPECT_TRUE(Code_Function_Find(name, &id)) << name;
    // EXPECT_TRUE does not leave the function, so this return keeps a name that was not found from
    // indexing g_pFunctions with -1. The caller then gets 0.0 and an empty text.
    if (id < 0) return {};
    std::vector<RValue> values = Fixture::Reals(args);
    RValue result;
    // Starts as undefined, so a built-in that writes no result doesn't end up as a real by
    // accident.
    RValue_SetUndefined(&result);
    g_pCurrentFunction = &g_pFunctions[id];
    g_pFunctions[id].m_pFunction(&result, nullptr, nullptr, int32_t(values.size()), values.data());
    // -12345 marks a result that is not a real; a test may compare with it to show that nothing
    // numeric came back.
    Result out{result.Kind() == VALUE_REAL ? result.val : -12345.0, ""};
    // The text is copied before the release below, since the pointer into the RValue must not be
    // used after it.
    if (result.Kind() == VALUE_STRING) out.text = RValueStringPtr(&result);
    RValueRelease(&result);
    return out;
}
} // namespace

TEST(TimeLineClass, ScriptMomentsKeepTheTimesAscending)
{
    CTimeLine line;
    AddScripts(line, {20, 10, 15, 0, 30});
    EXPECT_EQ(Times(line), (std::vector<int32_t>{0, 10, 15, 20, 30}));
    // Sorted, the times are 0, 10, 15, 20, 30, so index 2 is the moment at 15. Its script is 2
    // because 15 was third in the list; had only the times been sorted and not the codes with
    // them, another script could stand here.
    const TimeLineCode code = line.GetCode(2);
    EXPECT_TRUE(TimeLineCode_IsScript(code));
    EXPECT_EQ(TimeLineCode_Script(code), 2) << "the moment at 15 was the third one added";
}

TEST(TimeLineClass, ScriptMomentAtAnExistingTimeReplacesWhatItHeld)
{
    CTimeLine line;
    line.AddScriptMoment(10, 4);
    line.AddScriptMoment(10, 7);
    // A second entry at 10 would break the rule that a time occurs once in a line, so the count is
    // checked before the script that won.
    ASSERT_EQ(line.GetCount(), 1);
    EXPECT_EQ(TimeLineCode_Script(line.GetCode(0)), 7);
}

TEST(TimeLineClass, LookupByPosition)
{
    CTimeLine line;
    AddScripts(line, {0, 10, 20});
    struct Case
    {
        double x;
        // Both are indices, not times. With nothing at or after x, first is the count (3); with
        // nothing at or before x, last is -1.
        int32_t first, last;
    };
    // On a moment both indices are its own (10 gives 1 and 1); between two moments first is last +
    // 1 (19.99 gives 2 and 1). The fractions show that x is not rounded: 19.99 taken as 20 would
    // give 2 and 2. NaN compares false with any time, so it gets both not-found answers, 3 and -1.
    for (const Case& c : {Case{-5, 0, -1}, Case{0, 0, 0}, Case{0.5, 1, 0}, Case{10, 1, 1}, Case{19.99, 2, 1},
                          Case{20, 2, 2}, Case{25, 3, 2}, Case{std::nan(""), 3, -1}})
    {
        EXPECT_EQ(line.FirstAtOrAfter(c.x), c.first) << "x = " << c.x;
        EXPECT_EQ(line.LastAtOrBefore(c.x), c.last) << "x = " << c.x;
    }
    EXPECT_EQ(line.FindMoment(10), 1);
    EXPECT_EQ(line.FindMoment(11), -1);
    // An index outside the line reads as 0. GetTime(0) is 0 here as well, so the value can't tell
    // a valid index from an invalid one; compare the index with GetCount for that.
    EXPECT_EQ(line.GetTime(3), 0);
    EXPECT_EQ(line.GetCode(-1), 0);

    const CTimeLine empty;
    // The not-found answer is the count, which is 0 for an empty line and looks like a first
    // index. A caller has to compare it with GetCount before using it.
    EXPECT_EQ(empty.FirstAtOrAfter(0), 0);
    EXPECT_EQ(empty.LastAtOrBefore(0), -1);
    EXPECT_EQ(empty.FindMoment(0), -1);
}

TEST(TimeLineClass, ClearingMomentsMovesTheLaterOnesDown)
{
    CTimeLine line;
    AddScripts(line, {0, 10, 20});
    // There is no moment at exactly 5, so nothing goes; the nearest one is not taken instead.
    line.ClearMoment(5);
    EXPECT_EQ(line.GetCount(), 3);
    line.ClearMoment(10);
    EXPECT_EQ(Times(line), (std::vector<int32_t>{0, 20}));
    // The moment at 20 had script 2 and moved from index 2 to 1, so codes must shift together with
    // times.
    EXPECT_EQ(TimeLineCode_Script(line.GetCode(1)), 2);
    line.Clear();
    EXPECT_EQ(line.GetCount(), 0);
    // Clear empties the line but leaves it usable for new moments.
    line.AddScriptMoment(3, 1);
    EXPECT_EQ(line.GetCount(), 1);
}

TEST_F(TimeLineTable, AddedTimeLinesAreNamedByIndex)
{
    EXPECT_EQ(TimeLine_Add(), 0);
    EXPECT_EQ(TimeLine_Add(), 1);
    EXPECT_STREQ(TimeLine_GetName(1), "__newtimeline1");
    EXPECT_EQ(TimeLine_Find("__newtimeline1"), 1);
    // Find compares the whole name, so the common prefix without its number matches nothing.
    EXPECT_EQ(TimeLine_Find("__newtimeline"), -1);
    EXPECT_EQ(TimeLine_Data(1)->GetCount(), 0);
    // For an index without a time line GetName still gives text that can be printed, while
    // TimeLine_Data gives null and has to be checked before use.
    EXPECT_STREQ(TimeLine_GetName(2), "<undefined>");
    EXPECT_EQ(TimeLine_Data(-1), nullptr);
}

TEST_F(TimeLineTable, DeletingATimeLineKeepsEveryOtherAtItsIndexAndName)
{
    for (int i = 0; i < 4; ++i)
        TimeLine_Add();
    CTimeLine* third = TimeLine_Data(2);
    third->AddScriptMoment(7, 1);

    TimeLine_Delete(1);
    // The count is that of slots, freed ones included. Code that walks the table up to it must
    // therefore check that each index still has a time line.
    EXPECT_EQ(TimeLine_Count(), 4);
    EXPECT_FALSE(TimeLine_Exists(1));
    EXPECT_STREQ(TimeLine_GetName(1), "<undefined>");
    EXPECT_EQ(TimeLine_Data(2), third);
    EXPECT_STREQ(TimeLine_GetName(2), "__newtimeline2");
    EXPECT_EQ(TimeLine_Find("__newtimeline2"), 2);
    EXPECT_EQ(TimeLine_Find("__newtimeline3"), 3);
    EXPECT_EQ(TimeLine_Find("__newtimeline1"), -1);

    // Freeing the last slot does not shrink the table, and deleting a freed slot or one beyond the
    // table changes nothing.
    TimeLine_Delete(3);
    TimeLine_Delete(3);
    TimeLine_Delete(9);
    EXPECT_EQ(TimeLine_Count(), 4);
    EXPECT_EQ(TimeLine_Data(2)->GetTime(0), 7);
    EXPECT_EQ(TimeLine_Add(), 4) << "a new time line never reuses a freed index";
}

TEST_F(TimeLineTable, BuiltinsAnswerForPresentAndMissingTimeLines)
{
    const double t = Call("timeline_add").real;
    EXPECT_EQ(t, 0.0);
    EXPECT_EQ(Call("timeline_exists", {t}).real, 1.0);
    EXPECT_EQ(Call("timeline_name", {t}).text, "__newtimeline0");
    EXPECT_EQ(Call("timeline_get_name", {4}).text, "<undefined>");
    EXPECT_EQ(Call("timeline_size", {t}).real, 0.0);
    // An existing line without moments answers 0 and a line that does not exist answers -1, as
    // checked further down; the two cases must stay apart.
    EXPECT_EQ(Call("timeline_max_moment", {t}).real, 0.0) << "no moments";

    // The arguments are time line, step and script. Since 15 is added last, a maximum of 20 shows
    // that the answer follows the times and not the order of the calls.
    Call("timeline_moment_add_script", {t, 20, 1});
    Call("timeline_moment_add_script", {t, 10, 2});
    Call("timeline_moment_add_script", {t, 15, 3});
    EXPECT_EQ(Times(*TimeLine_Data(0)), (std::vector<int32_t>{10, 15, 20}));
    EXPECT_EQ(Call("timeline_size", {t}).real, 3.0);
    EXPECT_EQ(Call("timeline_max_moment", {t}).real, 20.0);
    Call("timeline_moment_clear", {t, 20});
    EXPECT_EQ(Call("timeline_max_moment", {t}).real, 15.0);
    Call("timeline_clear", {t});
    EXPECT_EQ(Call("timeline_max_moment", {t}).real, 0.0) << "all moments cleared";

    for (const char* name : {"timeline_size", "timeline_max_moment"})
        EXPECT_EQ(Call(name, {7}).real, -1.0) << name;
    // Edits on an index beyond the table must pass without effect; above all they must not create
    // the line, hence the count of 1.
    Call("timeline_moment_add_script", {7, 1, 1});
    Call("timeline_moment_clear", {7, 1});
    Call("timeline_clear", {7});
    EXPECT_EQ(TimeLine_Count(), 1);

    EXPECT_EQ(Call("timeline_delete", {t}).real, 1.0);
    EXPECT_EQ(Call("timeline_max_moment", {t}).real, -1.0) << "deleted";
    EXPECT_EQ(Call("timeline_exists", {t}).real, 0.0);
}

TEST_F(TimeLineTable, DeletingAMissingTimeLineIsReported)
{
    // Whatever the report prints is captured and dropped, because the message is checked through
    // g_pLastErrorText instead.
    testing::internal::CaptureStdout();
    EXPECT_EQ(Call("timeline_delete", {3}).real, 0.0);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(g_pLastErrorText, nullptr);
    EXPECT_NE(std::string(g_pLastErrorText->m_pText).find("Trying to delete non-existing timeline."),
              std::string::npos);
}

TEST_F(TimeLineTable, TheOldMomentBuiltinOnlySaysItIsDeprecated)
{
    TimeLine_Add();
    testing::internal::CaptureStdout();
    const Result r = Call("timeline_moment_add", {0, 5, 0});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("timeline_moment_add :: deprecated function\n"), std::string::npos) << out;
    EXPECT_EQ(r.real, -12345.0) << "no result";
    EXPECT_EQ(TimeLine_Data(0)->GetCount(), 0);
}

// A time line that a script object's valueOf deletes while the step or script of a moment built-in is
// converted stays deleted: the built-in does nothing once the conversion has run.
TEST_F(TimeLineTable, ATimeLineDeletedByAMomentArgumentIsLeftAlone)
{
    // Registers the built-ins for the lookup below and takes index 0, so the lines to be deleted
    // are 1, 2 and 3.
    Call("timeline_add");
    struct Case
    {
        const char* builtin;
        // Position in the argument list of the object whose conversion deletes the line: 1 is the
        // step, 2 the script.
        int32_t doomedArgument;
    } cases[] = {
        {"timeline_moment_clear", 1},
        {"timeline_moment_add_script", 1},
        {"timeline_moment_add_script", 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.builtin) + " argument " + std::to_string(c.doomedArgument));
        const int32_t line = TimeLine_Add();
        TimeLine_Data(line)->AddScriptMoment(5, 0);
        Fixture::ValueOfObject doom([line] { TimeLine_Delete(line); }, 5);
        std::vector<RValue> args = Fixture::Reals({double(line), 5, 1});
        args.resize(std::string(c.builtin) == "timeline_moment_clear" ? 2 : 3);
        args[c.doomedArgument] = doom;
        int32_t id = -1;
        ASSERT_TRUE(Code_Function_Find(c.builtin, &id));
        RValue result;
        RValue_SetUndefined(&result);
        g_pFunctions[id].m_pFunction(&result, nullptr, nullptr, int32_t(args.size()), args.data());
        // Exactly one conversion: the argument was read, so the deletion did run, and it was not
        // read twice, which would run the script's side effects again.
        EXPECT_EQ(Fixture::ValueOfObject::Conversions(), 1);
        EXPECT_FALSE(TimeLine_Exists(line));
        EXPECT_EQ(TimeLine_Count(), line + 1) << "no time line was made in its place";
    }
}

// A time line given as NaN or an infinity is none, where the getter read it as 0 and deleted or cleared time
// line 0.
TEST_F(TimeLineTable, ATimeLineGivenAsNaNOrAnInfinityIsNone)
{
    const double t = Call("timeline_add").real;
    ASSERT_EQ(t, 0);
    Call("timeline_moment_add_script", {t, 10, 1});
    for (double bad : {std::nan(""), double(INFINITY), -double(INFINITY)})
    {
        // timeline_delete reports a time line that does not exist, so the output of these calls is
        // kept out of the test log.
        testing::internal::CaptureStdout();
        EXPECT_EQ(Call("timeline_exists", {bad}).real, 0.0);
        EXPECT_EQ(Call("timeline_delete", {bad}).real, 0.0);
        Call("timeline_clear", {bad});
        Call("timeline_moment_clear", {bad, 10});
        Call("timeline_moment_add_script", {bad, 20, 1});
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(Call("timeline_size", {bad}).real, -1.0);
        EXPECT_EQ(Call("timeline_size", {t}).real, 1.0) << "time line 0 kept its one moment";
    }
    EXPECT_EQ(Call("timeline_delete", {t}).real, 1.0);
}

// A moment's script given as NaN, an infinity or a 64-bit integer past 32 bits is none, as script_execute takes
// such an index, where it was read as script 0 or by its low bits and the moment ran that script.
TEST_F(TimeLineTable, AMomentsScriptThatIsNoWholeNumberOf32BitsIsNone)
{
    const double t = Call("timeline_add").real;
    int32_t id = -1;
    ASSERT_TRUE(Code_Function_Find("timeline_moment_add_script", &id));
    // The low 32 bits are 1, so cutting the value down would give the plausible script 1 instead
    // of -1.
    RValue wide = Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + 1);
    const RValue given[] = {Fixture::Real(std::nan("")), Fixture::Real(INFINITY), Fixture::Real(-INFINITY), wide};
    for (int32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        // The steps 10, 20, 30, 40 rise with i, so the moment just added is the last one, at index
        // i of i + 1.
        RValue args[3] = {Fixture::Real(t), Fixture::Real(10 * (i + 1)), given[i]};
        RValue result;
        RValue_SetUndefined(&result);
        g_pFunctions[id].m_pFunction(&result, nullptr, nullptr, 3, args);
        const CTimeLine* line = TimeLine_Data(int32_t(t));
        ASSERT_EQ(line->GetCount(), i + 1);
        const TimeLineCode code = line->GetCode(i);
        ASSERT_TRUE(TimeLineCode_IsScript(code));
        EXPECT_EQ(TimeLineCode_Script(code), -1);
    }
    // Step 10 already holds the moment from i = 0, so this replaces its script -1. Rounding 2.9
    // would give 3.
    Call("timeline_moment_add_script", {t, 10, 2.9});
    EXPECT_EQ(TimeLineCode_Script(TimeLine_Data(int32_t(t))->GetCode(0)), 2) << "a real is truncated";
}

// A step beyond the 32-bit range, as a real or a 64-bit integer, is held at the end of the range on its own side,
// where a real was read as the lowest integer and a 64-bit integer by its low word: a moment added at 2^32 + 5
// landed at step 5 and clearing 2^32 + 5 cleared it.
TEST_F(TimeLineTable, AStepBeyond32BitsIsHeldAtTheEndOfTheRange)
{
    const double t = Call("timeline_add").real;
    int32_t add = -1, clear = -1;
    ASSERT_TRUE(Code_Function_Find("timeline_moment_add_script", &add));
    ASSERT_TRUE(Code_Function_Find("timeline_moment_clear", &clear));
    const RValue wide = Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + 5);
    auto run = [](int32_t id, std::vector<RValue> args)
    {
        RValue result;
        RValue_SetUndefined(&result);
        g_pFunctions[id].m_pFunction(&result, nullptr, nullptr, int32_t(args.size()), args.data());
    };
    Call("timeline_moment_add_script", {t, 5, 1});
    // The step is held at INT32_MAX, where no moment stands yet, so there is nothing to clear.
    run(clear, {Fixture::Real(t), wide});
    EXPECT_EQ(Times(*TimeLine_Data(int32_t(t))), std::vector<int32_t>({5})) << "step 5 stays";
    run(add, {Fixture::Real(t), wide, Fixture::Real(2)});
    run(add, {Fixture::Real(t), Fixture::Real(-1e10), Fixture::Real(2)});
    EXPECT_EQ(Times(*TimeLine_Data(int32_t(t))), std::vector<int32_t>({INT32_MIN, 5, INT32_MAX}));
    EXPECT_EQ(TimeLineCode_Script(TimeLine_Data(int32_t(t))->GetCode(1)), 1) << "step 5 keeps its script";
    // 1e10 and 2^32 + 5 are held at the same step, INT32_MAX, so script 3 replaces script 2 and
    // the count stays at three.
    run(add, {Fixture::Real(t), Fixture::Real(1e10), Fixture::Real(3)});
    EXPECT_EQ(Times(*TimeLine_Data(int32_t(t))), std::vector<int32_t>({INT32_MIN, 5, INT32_MAX}));
    EXPECT_EQ(TimeLineCode_Script(TimeLine_Data(int32_t(t))->GetCode(2)), 3) << "1e10 is the same last step";
    EXPECT_EQ(Call("timeline_max_moment", {t}).real, double(INT32_MAX));
    run(clear, {Fixture::Real(t), Fixture::Real(-1e10)});
    EXPECT_EQ(Times(*TimeLine_Data(int32_t(t))), std::vector<int32_t>({5, INT32_MAX}));
}

// A step given as NaN names no step: clearing it clears nothing and adding at it adds nothing. An infinity lies
// beyond the 32-bit range and is held at the end on its own side, as a finite step beyond it is. The getter
// reads every such number as step 0, where clearing NaN or an infinity took away the moment at 0.
TEST_F(TimeLineTable, AStepThatIsNoNumberNamesNoneAndAnInfinityIsHeldAtItsEnd)
{
    const double t = Call("timeline_add").real;
    Call("timeline_moment_add_script", {t, 0, 1});
    for (const double bad : {double(std::nan("")), double(INFINITY), double(-INFINITY)})
    {
        SCOPED_TRACE(bad);
        // An infinity clears at INT32_MAX or INT32_MIN, where this line has no moment, and NaN
        // clears nowhere; all three leave step 0 alone.
        Call("timeline_moment_clear", {t, bad});
        ASSERT_EQ(Times(*TimeLine_Data(int32_t(t))), std::vector<int32_t>({0})) << "step 0 stays";
    }
    Call("timeline_moment_add_script", {t, std::nan(""), 2});
    EXPECT_EQ(Times(*TimeLine_Data(int32_t(t))), std::vector<int32_t>({0})) << "no step, no moment";
    EXPECT_EQ(TimeLineCode_Script(TimeLine_Data(int32_t(t))->GetCode(0)), 1) << "step 0 keeps its script";
    Call("timeline_moment_add_script", {t, INFINITY, 3});
    Call("timeline_moment_add_script", {t, -INFINITY, 4});
    EXPECT_EQ(Times(*TimeLine_Data(int32_t(t))), std::vector<int32_t>({INT32_MIN, 0, INT32_MAX}));
    EXPECT_EQ(TimeLineCode_Script(TimeLine_Data(int32_t(t))->GetCode(0)), 4);
    EXPECT_EQ(TimeLineCode_Script(TimeLine_Data(int32_t(t))->GetCode(2)), 3);
    // Clearing holds an infinity at the same step as adding does, so what was added there can be
    // removed again.
    Call("timeline_moment_clear", {t, INFINITY});
    EXPECT_EQ(Times(*TimeLine_Data(int32_t(t))), std::vector<int32_t>({INT32_MIN, 0}));
}

// A step that is no number at all (undefined) is a type error; where that error does not end the game (a
// debugger's watch) the call goes on without a step, where it went on with step 0 and cleared that moment.
TEST_F(TimeLineTable, AStepOfAKindThatIsNoNumberNamesNoneAfterItsError)
{
    const double t = Call("timeline_add").real;
    Call("timeline_moment_add_script", {t, 0, 1});
    int32_t add = -1, clear = -1;
    ASSERT_TRUE(Code_Function_Find("timeline_moment_add_script", &add));
    ASSERT_TRUE(Code_Function_Find("timeline_moment_clear", &clear));
    RValue none;
    RValue_SetUndefined(&none);
    // With this set, the type error is noted in g_WatchError and the call returns, so the code
    // after the error can be checked.
    g_WatchEvaluation = true;
    g_WatchError = false;
    RValue clearArgs[2] = {Fixture::Real(t), none};
    RValue addArgs[3] = {Fixture::Real(t), none, Fixture::Real(2)};
    RValue result;
    RValue_SetUndefined(&result);
    g_pFunctions[clear].m_pFunction(&result, nullptr, nullptr, 2, clearArgs);
    g_pFunctions[add].m_pFunction(&result, nullptr, nullptr, 3, addArgs);
    // Read before the flags are reset; the reset itself keeps the watch state from reaching later
    // tests.
    const bool reported = g_WatchError;
    g_WatchEvaluation = false;
    g_WatchError = false;
    g_WatchErrorText[0] = '\0';
    EXPECT_TRUE(reported) << "the type error is reported";
    EXPECT_EQ(Times(*TimeLine_Data(int32_t(t))), std::vector<int32_t>({0})) << "step 0 stays";
    EXPECT_EQ(TimeLineCode_Script(TimeLine_Data(int32_t(t))->GetCode(0)), 1) << "and keeps its script";
}

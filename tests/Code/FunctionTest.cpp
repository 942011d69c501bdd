/*
 * Tests the table of built-in functions, calls made through it by index, and the getters a
 * built-in uses to read its arguments. Tests register entries with Function_Add, whose order fixes
 * the indexes, then look them up, call them through ZVCallBuiltin, or pass a value straight to a
 * getter through Get. The callbacks defined here leave what they saw in file-level variables that
 * the test reads after the call. The table, the current function and the conversion hook are
 * global, so the fixture empties the table around each test, and a test that swaps the conversion
 * hook puts the saved one back.
 */
#include "Files/Base/Code_Function.h"
#include "Files/Base/Code_Targets.h"
#include "Files/Base/RValue_Convert.h"
#include "Files/Code/Code_Main.h"
#include "VariableErrorCapture.h"
#include "VariableTestSupport.h"
#include "tests/fixtures/HeldText.h"
#include "tests/fixtures/TestLink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <malloc.h>

namespace
{
RValue* s_pSeenArguments = nullptr;
int32_t s_SeenCount = 0;
RValue s_SeenResult;

// Saves the result slot before overwriting it, so a test can check what the slot held on entry.
// Arguments 40 and 2 give 42; when argument 0 is text the sum has no meaning and the test does not
// look at it.
void RecordArguments(RValue* result, CInstance*, CInstance*, int32_t argumentCount, RValue* arguments)
{
    s_pSeenArguments = arguments;
    s_SeenCount = argumentCount;
    s_SeenResult = *result;
    result->val = arguments[0].val + arguments[1].val;
    result->kind = VALUE_REAL;
}

// Nothing and Other do no work; tests tell them apart by address, to see which one an entry holds.
void Nothing(RValue*, CInstance*, CInstance*, int32_t, RValue*) {}
void Other(RValue*, CInstance*, CInstance*, int32_t, RValue*) {}

// Runs the test link's hook event (game code, as instance_create runs a Create event), then converts its own
// argument 0.
void RunsCodeThenConverts(RValue* result, CInstance* self, CInstance* other, int32_t, RValue* arguments)
{
    CCode code(TEST_CODE_HOOK, 0);
    RValue ignored;
    RValue_SetUndefined(&ignored);
    Code_Execute(self, other, &code, &ignored, 0);
    result->kind = VALUE_REAL;
    // Converts only after the nested code has returned, so an error here shows whether the
    // built-in's name is back in force by then.
    result->val = RValue_ToReal(&arguments[0]);
}

// Calls built-in 0 (as a callback of the game would, through the table), then reads its own argument 0.
void CallsFirstThenReads(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    RValue inner;
    // ZVCallBuiltin releases the old content of the result slot, so the slot needs a defined kind
    // before the call.
    RValue_SetUndefined(&inner);
    ZVCallBuiltin(nullptr, nullptr, &inner, 0, 0, nullptr);
    // The number is dropped: the read is made for the error it reports, which must name this
    // built-in and not the one just called.
    ZVGetReal(arguments, 0);
    *result = inner;
}

class FunctionTest : public VariableWorld
{
protected:
    void SetUp() override
    {
        VariableWorld::SetUp();
        // Emptying the table after the base set-up makes the first Function_Add of each test land
        // at index 0, which the tests rely on when they write indexes out.
        Function_Free();
    }
    void TearDown() override
    {
        Function_Free();
        VariableWorld::TearDown();
    }

    // Runs a getter on one argument inside the named built-in.
    template <typename Getter> auto Get(Getter getter, RValue argument, int32_t position = 0)
    {
        // Position must be 0 to 2. The getters count from 0 but their messages count from 1, so
        // position 1 is reported as "argument 2".
        RValue arguments[3] = {Real(0), Real(0), Real(0)};
        arguments[position] = argument;
        return getter(arguments, position);
    }
};

TEST_F(FunctionTest, AnAliasNamedByAnEntryKeepsItsNameWhenTheTableGrows)
{
    Function_Add("draw_set_colour", Nothing, 1, false);
    // Starts at 1 because one entry is already there: 1 + 499 = 500 entries, which fills the first
    // block exactly.
    for (int32_t i = 1; i < 500; ++i)
        Function_Add("filler", Nothing, 0, false);
    // The 501st entry moves the table; its name is read from the table's old block.
    mallopt(M_PERTURB, 0x5A);
    // With M_PERTURB set, glibc overwrites memory as it is freed. A name copied only after the old
    // block was released would come out as filler bytes instead of passing by luck on stale text.
    Function_Add(g_pFunctions[0].m_Name, Other, 1, false);
    // The setting applies to the whole process, so it is switched off before other tests run.
    mallopt(M_PERTURB, 0);
    EXPECT_STREQ(g_pFunctions[500].m_Name, "draw_set_colour");
}

TEST_F(FunctionTest, TableGrowsBy500AndKeepsIndexes)
{
    // Function_Add returns the new number of entries, not the index: the entry added when i is 0
    // returns 1 and sits at index 0. Likewise the return of 501 below belongs to index 500.
    for (int32_t i = 0; i < 500; ++i)
        EXPECT_EQ(Function_Add("filler", Nothing, 0, false), i + 1);
    EXPECT_EQ(g_FunctionCapacity, 500);
    EXPECT_EQ(Function_Add("five_hundred_and_one", Other, 2, true), 501);
    EXPECT_EQ(g_FunctionCapacity, 1000);
    const char* name = nullptr;
    TRoutine function = nullptr;
    int32_t count = 0;
    int32_t flag = 0;
    Function_GetEntry(500, &name, &function, &count, &flag);
    EXPECT_STREQ(name, "five_hundred_and_one");
    EXPECT_EQ(function, &Other);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(g_pFunctions[500].m_Unused, -1);
    EXPECT_EQ(g_pFunctions[700].m_pFunction, nullptr) << "growth is zero-filled";

    // Index 501 is inside the capacity of 1000 but past the 501 entries, so the limit checked is
    // the entry count. For an index out of range, the name keeps the value it had before the call.
    name = "untouched";
    Function_GetEntry(501, &name, &function, &count, &flag);
    EXPECT_STREQ(name, "untouched");
    Function_GetEntry(-1, &name, &function, &count, &flag);
    EXPECT_STREQ(name, "untouched");
}

TEST_F(FunctionTest, LookupFindsTheFirstOfTwoEntriesAndReplaceChangesOnlyIt)
{
    Function_Add("draw_set_colour", Nothing, 1, false);
    Function_Add("alias", Nothing, 1, false);
    Function_Add("alias", Other, 1, false);
    // Starts at a value that no lookup here gives, so the checks on id prove that it was written.
    int32_t id = -7;
    EXPECT_TRUE(Code_Function_Find("alias", &id));
    EXPECT_EQ(id, 1);
    // Entry 1 goes from Nothing to Other. Replacing a name that is not in the table, as below,
    // leaves entry 0 alone.
    Function_Replace("alias", Other);
    EXPECT_EQ(g_pFunctions[1].m_pFunction, &Other);
    EXPECT_EQ(g_pFunctions[2].m_pFunction, &Other);
    Function_Replace("absent", Other);
    EXPECT_EQ(g_pFunctions[0].m_pFunction, &Nothing);

    EXPECT_FALSE(Code_Function_Find("no_such_function", &id));
    // A failed lookup overwrites the 1 left by the earlier success with -1, so a caller cannot go
    // on using an old index.
    EXPECT_EQ(id, -1);
    EXPECT_FALSE(Code_Function_Find("", &id));
    EXPECT_FALSE(Code_Function_Find(nullptr, &id));
}

TEST_F(FunctionTest, LongNameIsCutToFitTheEntry)
{
    std::string name(100, 'n');
    Function_Add(name.c_str(), Nothing, 0, false);
    // Building a string from m_Name stops at 63 characters, which also shows that the cut name
    // still ends in a zero.
    EXPECT_EQ(std::string(g_pFunctions[0].m_Name), std::string(63, 'n'));
}

TEST_F(FunctionTest, ScriptsShadowBuiltinsAndScriptExecuteIsABuiltinInCompiledGames)
{
    TestLink_Install();
    Function_Add("script_execute", Nothing, -1, false);
    Function_Add("scr_add", Nothing, 2, false);
    // scr_add is the second script, number 1, and is also entry 1 of the table. Only the added
    // FUNCTION_ID_SCRIPT_BASE shows that the script was found and not the built-in.
    ASSERT_TRUE(TestLink_LoadScripts({{"scr_first", TEST_CODE_ADD}, {"scr_add", TEST_CODE_ADD}}));
    int32_t id = -1;
    EXPECT_TRUE(Code_Function_Find("scr_add", &id));
    EXPECT_EQ(id, FUNCTION_ID_SCRIPT_BASE + 1);
    EXPECT_TRUE(Code_Function_Find("script_execute", &id));
    EXPECT_EQ(id, 0) << "a game compiled to native code calls script_execute through the table";
    // The installed link is what makes the lookup answer with the table index. Once it is gone,
    // the same name gives the fixed FUNCTION_ID_SCRIPT_EXECUTE.
    TestLink_Uninstall();
    EXPECT_TRUE(Code_Function_Find("script_execute", &id));
    EXPECT_EQ(id, FUNCTION_ID_SCRIPT_EXECUTE);
}

TEST_F(FunctionTest, CallCopiesArgumentsBitwiseAndStartsFromUndefined)
{
    Function_Add("add", RecordArguments, 2, false);
    RValue b = Real(2.0);
    RValue first = Real(40.0);
    RValue* arguments[2] = {&first, &b};
    RValue result = String("old result");
    RefString* old = result.pRefString;
    // The test takes a reference of its own, so the count goes from 1 to 2 and back to 1 when the
    // call releases the old result. Without it the record could be gone before its count is read.
    old->m_refCount += 1;
    ZVCallBuiltin(nullptr, nullptr, &result, 2, 0, arguments);
    EXPECT_EQ(old->m_refCount, 1) << "the old result was released";
    RefStringRelease(old);
    EXPECT_EQ(s_SeenResult.Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(s_SeenCount, 2);
    EXPECT_NE(s_pSeenArguments, &first) << "the built-in sees copies in one contiguous array";
    EXPECT_EQ(result.val, 42.0);
    // g_pCurrentFunction is left on the entry after an outermost call returns, so this pointer
    // alone does not tell whether a built-in is running.
    EXPECT_EQ(g_pCurrentFunction, &g_pFunctions[0]);

    RValue text = String("argument");
    RValue* textArguments[2] = {&text, &b};
    ZVCallBuiltin(nullptr, nullptr, &result, 2, 0, textArguments);
    // The count is 1 both before and after: the call neither adds a reference for its copy nor
    // releases one, so the caller still owns the text and drops it below.
    EXPECT_EQ(text.pRefString->m_refCount, 1) << "argument copies count no references";
    Drop(&text);
}

TEST_F(FunctionTest, CallWithAnUnresolvedIndexReportsInsteadOfJumping)
{
    ErrorCapture errors;
    RValue result = Real(1.0);
    // The fourth argument is the argument count and the fifth the index. The result was 1.0 and
    // must become undefined, so the old value cannot pass for an answer.
    ZVCallBuiltin(nullptr, nullptr, &result, 0, -1, nullptr);
    EXPECT_TRUE(errors.Raised());
    EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
}

TEST_F(FunctionTest, NumericGettersFollowTheirConversionRules)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    RValue twelve = String("  12 ");
    RValue notNumber = String("twelve");
    RValue infinity = String("Infinity");
    RValue hex = String("0x1F");
    RValue empty = String("");

    // Fractions are cut towards zero, so -2.9 gives -2. NaN and infinity give 0, while 3e9, finite
    // but above 2147483647, gives INT32_MIN. A 64-bit integer keeps its low 32 bits: 2^32 + 5
    // gives 5.
    struct Int32Case
    {
        RValue value;
        int32_t expected;
    } int32Cases[] = {
        {Real(2.9), 2}, {Real(-2.9), -2}, {Real(nan), 0}, {Real(inf), 0},  {Real(3e9), INT32_MIN},      {twelve, 12},
        {notNumber, 0}, {hex, 31},        {empty, 0},     {Int32(-5), -5}, {Int64((1ll << 32) + 5), 5}, {Bool(1.0), 1}};
    for (const Int32Case& c : int32Cases)
        EXPECT_EQ(Get(ZVGetInt32, c.value), c.expected) << "kind " << c.value.Kind() << " value " << c.value.val;

    EXPECT_EQ(Get(ZVGetReal, Real(inf)), 0.0);
    // Infinity held as a number reads as 0, but the text "Infinity" reads as infinity. Text that
    // is no number gives NaN here, where ZVGetInt32 gives 0.
    EXPECT_EQ(Get(ZVGetReal, infinity), inf);
    EXPECT_TRUE(std::isnan(Get(ZVGetReal, notNumber)));
    EXPECT_EQ(Get(ZVGetReal, Int64(-3)), -3.0);
    // A negative number wraps: -1 becomes 2^32 - 1 = 4294967295.
    EXPECT_EQ(Get(ZVGetUint32, Real(-1.0)), 4294967295u);
    EXPECT_EQ(Get(ZVGetUint32, Real(nan)), 0u);
    EXPECT_EQ(Get(ZVGetInt64, Real(1e30)), INT64_MIN);
    EXPECT_EQ(Get(ZVGetInt64, Int32(-7)), -7);
    EXPECT_EQ(Get(ZVGetFloat, Real(0.1)), 0.1f);
    EXPECT_EQ(Get(ZVGetFloat, Real(-inf)), 0.0f);

    // A number is true only above one half: 0.5 is false, 0.51 is true and -3 is false. A NaN of
    // the boolean kind is true.
    struct BoolCase
    {
        RValue value;
        bool expected;
    } boolCases[] = {{Real(0.5), false}, {Real(0.51), true}, {Bool(nan), true}, {Bool(0.0), false},
                     {Int32(0), false},  {Int64(1), true},   {Real(-3), false}};
    for (const BoolCase& c : boolCases)
        EXPECT_EQ(Get(ZVGetBool, c.value), c.expected) << "kind " << c.value.Kind() << " value " << c.value.val;

    int marker = 0;
    RValue pointer{};
    pointer.ptr = &marker;
    pointer.kind = VALUE_PTR;
    EXPECT_EQ(Get(ZVGetPtrOrInt, pointer), reinterpret_cast<intptr_t>(&marker)) << "pointers keep all 8 bytes";
    EXPECT_EQ(Get(ZVGetPtrOrInt, Real(-9.7)), -9);

    for (RValue* v : {&twelve, &notNumber, &infinity, &hex, &empty})
        Drop(v);
}

// An index is the whole number the argument holds; a number that is none of 32 bits names nothing (-1), where
// ZVGetInt32 reads it as 0, the lowest integer or its low bits, each of which can name a live object.
TEST_F(FunctionTest, TheIndexAndTargetGettersNameNothingForANumberThatIsNoWholeNumberOf32Bits)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    RValue seven = String(" 7 ");
    RValue notNumber = String("seven");
    RValue huge = String("3e9");
    // The fraction is cut before the range counts: 2147483647.5 becomes INT32_MAX and is accepted,
    // while 2147483648.0 is one too high and gives -1. Text is parsed first and then held to the
    // same range, so "3e9" gives -1 as well.
    struct Case
    {
        RValue value;
        int32_t expected;
    } cases[] = {{Real(2.9), 2},
                 {Real(-2.9), -2},
                 {Real(-1), -1},
                 {Real(0), 0},
                 {Real(2147483647.5), INT32_MAX},
                 {Real(-2147483648.0), INT32_MIN},
                 {Real(2147483648.0), -1},
                 {Real(-2147483649.0), -1},
                 {Real(3e9), -1},
                 {Real(nan), -1},
                 {Real(inf), -1},
                 {Real(-inf), -1},
                 {Bool(nan), -1},
                 {Bool(1.0), 1},
                 {Int32(-5), -5},
                 {Int64(INT32_MAX), INT32_MAX},
                 {Int64(INT32_MIN), INT32_MIN},
                 {Int64((1ll << 32) + 5), -1},
                 {Int64(-(1ll << 32)), -1},
                 {seven, 7},
                 {notNumber, -1},
                 {huge, -1}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(Get(ZVGetIndex, c.value), c.expected) << "kind " << c.value.Kind() << " value " << c.value.val;
        // The target getter names noone for what names nothing; a -1 given as itself is still self.
        const bool self = c.value.Kind() == VALUE_REAL && c.value.val == -1;
        // Both getters share one table. For 2.9 each must give 2; for 3e9 the index getter gives
        // -1 and the target getter TARGET_NOONE; for a real -1 both give -1.
        EXPECT_EQ(Get(ZVGetTarget, c.value), c.expected == -1 && !self ? TARGET_NOONE : c.expected)
            << "kind " << c.value.Kind() << " value " << c.value.val;
    }
    for (RValue* v : {&seven, &notNumber, &huge})
        Drop(v);
}

namespace
{
int32_t s_Conversions = 0;
// Takes the place of the F_JS_ToNumber hook and counts its calls. Its answer, 3, differs from the
// -1 that the index getter gives on failure.
int32_t CountedNumber(RValue* result, const RValue*)
{
    ++s_Conversions;
    result->kind = VALUE_REAL;
    result->val = 3;
    return 0;
}
} // namespace

// The script runtime's conversion may run game code (a valueOf): the index getter runs it once.
namespace
{
// A script object's conversion that frees the text the game's variable held, as a valueOf that sets the
// variable to another value does.
Fixture::HeldText* s_pFreedByConversion = nullptr;
int32_t FreesTheHeldText(RValue* result, const RValue*)
{
    // The null check lets the hook run harmlessly when no text is set to be freed.
    if (s_pFreedByConversion != nullptr) s_pFreedByConversion->Free();
    result->kind = VALUE_REAL;
    result->val = 2;
    return 0;
}

// Reads its text, converts its number, and answers the text as it reads then.
std::string s_TextSeen;
void ReadsTextAfterTheNumber(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    // The pointer has to be taken before the number is read, because reading argument 1 runs the
    // conversion that frees the text. The characters are then copied into s_TextSeen while the
    // call, which keeps the text alive, is still running.
    const char* text = ZVGetString(arguments, 0);
    ZVGetReal(arguments, 1);
    s_TextSeen = text != nullptr ? text : "(none)";
    result->kind = VALUE_REAL;
    result->val = 0;
}
} // namespace

// The game's variables reach a built-in as bare copies: while a script object is among the arguments, whose
// conversion may free what another argument's variable held, the call holds its texts and arrays to its end,
// so that every built-in reads the text it was given.
TEST_F(FunctionTest, ATextThatAScriptObjectsConversionFreesStaysTheTextGivenToTheEndOfTheCall)
{
    const auto saved = g_FunctionTableHooks.F_JS_ToNumber;
    g_FunctionTableHooks.F_JS_ToNumber = FreesTheHeldText;
    Fixture::HeldText held;
    s_pFreedByConversion = &held;
    Function_Add("reads_text_after_the_number", ReadsTextAfterTheNumber, 2, false);
    RValue text = held.Hold("hello");
    RValue object{};
    // The object kind is what matters here: it sends the read of argument 1 through the hook, and
    // it makes the call hold the text in argument 0.
    object.kind = VALUE_OBJECT;
    RValue* arguments[2] = {&text, &object};
    RValue result;
    RValue_SetUndefined(&result);
    ZVCallBuiltin(nullptr, nullptr, &result, 2, 0, arguments);
    EXPECT_EQ(s_TextSeen, "hello");
    // held is local to this test, so the global pointer to it is cleared before it goes out of
    // scope.
    s_pFreedByConversion = nullptr;
    g_FunctionTableHooks.F_JS_ToNumber = saved;
}

TEST_F(FunctionTest, TheIndexGetterConvertsAScriptObjectOnceAndReportsAKindThatIsNoNumber)
{
    const auto saved = g_FunctionTableHooks.F_JS_ToNumber;
    g_FunctionTableHooks.F_JS_ToNumber = CountedNumber;
    // The counter is static and keeps its value between runs, so it starts again from 0 here.
    s_Conversions = 0;
    RValue object{};
    object.kind = VALUE_OBJECT;
    EXPECT_EQ(Get(ZVGetIndex, object), 3);
    EXPECT_EQ(s_Conversions, 1);
    g_FunctionTableHooks.F_JS_ToNumber = saved;

    Function_Add("ds_list_add", Nothing, 2, false);
    // Get calls the getter directly, without ZVCallBuiltin, so the test itself sets the entry that
    // the message is to name.
    g_pCurrentFunction = &g_pFunctions[0];
    ErrorCapture errors;
    EXPECT_EQ(Get(ZVGetIndex, OfKind(VALUE_UNDEFINED), 1), -1);
    EXPECT_TRUE(errors.Reported("ds_list_add argument 2 incorrect type (5) expecting a Number (ZVGI32)"))
        << errors.Report();
}

TEST_F(FunctionTest, StringGetterGivesTheRecordTextOrNull)
{
    RValue text = String("abc");
    EXPECT_STREQ(Get(ZVGetString, text), "abc");
    Drop(&text);
    // A value of the string kind with no record behind it gives null, the same answer as for an
    // object. An undefined value also gives null but reports an error, as a later test checks.
    RValue nullRecord{};
    nullRecord.kind = VALUE_STRING;
    EXPECT_EQ(Get(ZVGetString, nullRecord), nullptr);

    ErrorCapture errors;
    RValue object{};
    object.kind = VALUE_OBJECT;
    EXPECT_EQ(Get(ZVGetString, object), nullptr);
    EXPECT_FALSE(errors.Raised()) << "an object argument is null without a message";
}

// The message names the built-in that reads the argument, also after a built-in it called has returned.
TEST_F(FunctionTest, AGetterErrorAfterANestedCallNamesTheOuterBuiltin)
{
    // CallsFirstThenReads calls index 0, so draw_text must be added first; array_sort gets index
    // 1, the one called below.
    Function_Add("draw_text", Nothing, 0, false);
    Function_Add("array_sort", CallsFirstThenReads, 1, false);
    ErrorCapture errors;
    RValue undefined = OfKind(VALUE_UNDEFINED);
    RValue* arguments[1] = {&undefined};
    RValue result;
    RValue_SetUndefined(&result);
    ZVCallBuiltin(nullptr, nullptr, &result, 1, 1, arguments);
    EXPECT_TRUE(errors.Reported("array_sort argument 1 incorrect type (5) expecting a Number (ZVGR)"))
        << errors.Report();
}

TEST_F(FunctionTest, GetterTypeErrorsNameTheBuiltinPositionAndKind)
{
    Function_Add("draw_text", Nothing, 3, false);
    g_pCurrentFunction = &g_pFunctions[0];
    ErrorCapture errors;
    RValue text = String("x");
    RValue pointer = OfKind(VALUE_PTR);

    // Each case wraps its getter call in a function, so that it runs inside the loop after the
    // errors are cleared. Answers become double to fit one table, with a null string counted as 0.
    // ZVGetFloat and ZVGetBool reject text, which ZVGetReal and ZVGetInt32 parse, and
    // ZVGetPtrOrInt answers -1 where the other number getters answer 0.
    struct Case
    {
        std::function<double()> call;
        const char* message;
        double answer;
    } cases[] = {
        {[&] { return Get(ZVGetReal, OfKind(VALUE_UNDEFINED), 1); },
         "draw_text argument 2 incorrect type (5) expecting a Number (ZVGR)", 0},
        {[&] { return Get(ZVGetReal, pointer); }, "draw_text argument 1 incorrect type (3) expecting a Number (ZVGR)",
         0},
        {[&] { return double(Get(ZVGetFloat, text, 2)); },
         "draw_text argument 3 incorrect type (1) expecting a Number (ZVGF)", 0},
        {[&] { return double(Get(ZVGetInt32, OfKind(VALUE_VEC3))); },
         "draw_text argument 1 incorrect type (4) expecting a Number (ZVGI32)", 0},
        {[&] { return double(Get(ZVGetUint32, OfKind(VALUE_UNSET))); },
         "draw_text argument 1 incorrect type (16777215) expecting a Number (ZVGU32)", 0},
        {[&] { return double(Get(ZVGetInt64, OfKind(VALUE_NULL))); },
         "draw_text argument 1 incorrect type expecting a Number", 0},
        {[&] { return double(Get(ZVGetBool, text)); },
         "draw_text argument 1 incorrect type (1) expecting a Number (ZVGB)", 0},
        {[&] { return double(Get(ZVGetPtrOrInt, Bool(1.0))); },
         "draw_text argument 1 incorrect type (13) expecting a Number or Pointer", -1},
        {[&] { return Get(ZVGetString, OfKind(VALUE_UNDEFINED)) == nullptr ? 0.0 : 1.0; },
         "draw_text argument 1 incorrect type (5) expecting a String (ZVGS)", 0},
    };
    for (const Case& c : cases)
    {
        // Clears the message of the case before, so that it cannot satisfy this one.
        errors.Reset();
        EXPECT_EQ(c.call(), c.answer) << c.message;
        EXPECT_TRUE(errors.Reported(c.message)) << "expected \"" << c.message << "\" in: " << errors.Report();
    }
    Drop(&text);
}
// A value of the wrong kind converted by the game's own code names no built-in: not the one that ran last, nor
// the one whose game code it is; inside a built-in the conversion names it, also after its game code ran.
TEST_F(FunctionTest, AConversionErrorNamesOnlyTheBuiltinThatRuns)
{
    // The order fixes the indexes used below: ds_priority_size is 0 and instance_create is 1.
    Function_Add("ds_priority_size", Nothing, 0, false);
    Function_Add("instance_create", RunsCodeThenConverts, 1, false);
    TestLink_Install();
    g_CodeMayRun = true;
    ErrorCapture errors;
    const RValue array = OfKind(VALUE_ARRAY);
    RValue result;
    RValue_SetUndefined(&result);

    ZVCallBuiltin(nullptr, nullptr, &result, 0, 0, nullptr);
    EXPECT_EQ(RValue_ToReal(&array), 0.0);
    // The built-in's name would stand between the line breaks and "argument", as in
    // "instance_create argument incorrect type". Finding them side by side shows that no name was
    // given.
    EXPECT_TRUE(errors.Reported("\n\nargument incorrect type")) << "after a built-in returned: " << errors.Report();
    EXPECT_FALSE(errors.Reported("ds_priority_size")) << errors.Report();

    int32_t runs = 0;
    std::string insideCode;
    // Runs as game code inside instance_create. The report is copied out before the second reset,
    // which leaves only what the built-in's own conversion reports after this hook returns.
    g_TestLinkHook = [&](CInstance*, CInstance*) {
        ++runs;
        errors.Reset();
        RValue_ToInt64(&array);
        insideCode = errors.Report();
        errors.Reset();
    };
    // An undefined argument makes the conversion at the end of RunsCodeThenConverts fail, which
    // produces the message checked below.
    RValue argument = OfKind(VALUE_UNDEFINED);
    RValue* arguments[1] = {&argument};
    CInstance* self = AddInstance(100001, AddObject("obj_spawner"));
    ZVCallBuiltin(self, self, &result, 1, 1, arguments);
    // The hook refers to local variables of this test, so it must not stay in place after they are
    // gone.
    g_TestLinkHook = nullptr;
    EXPECT_EQ(runs, 1);
    EXPECT_NE(insideCode.find("\n\nargument incorrect type"), std::string::npos)
        << "in game code a built-in runs: " << insideCode;
    EXPECT_TRUE(errors.Reported("instance_create argument incorrect type"))
        << "the built-in's own conversion after its game code: " << errors.Report();

    errors.Reset();
    // The outermost call has returned, so a conversion made now must no longer name
    // instance_create, although that was the last built-in to run.
    RValue_ToPointer(&array);
    EXPECT_FALSE(errors.Reported("instance_create")) << errors.Report();
    TestLink_Uninstall();
}
} // namespace

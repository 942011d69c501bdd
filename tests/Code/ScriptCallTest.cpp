// Scripts called by index from compiled code.
#include "Files/Base/RValue.h"
#include "Files/Code/Code_Compiled.h"
#include "Files/Script/Script_Main.h"
#include "tests/fixtures/TestLink.h"

#include "tests/fixtures/Values.h"

#include <gtest/gtest.h>

namespace
{

// The scripts need the link installed before they can be loaded and prepared, and teardown undoes
// the two steps in reverse order.
class ScriptCall : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestLink_Install();
        ASSERT_TRUE(TestLink_LoadAndPrepareScripts());
    }
    void TearDown() override
    {
        TestLink_ClearScripts();
        TestLink_Uninstall();
    }
};

using Fixture::Real;

TEST_F(ScriptCall, PassesSelfOtherAndArgumentPointersAndGivesTheResult)
{
    RValue a = Real(2.5), b = Real(4.0);
    RValue* arguments[] = {&a, &b};
    RValue result = {};
    result.kind = VALUE_UNDEFINED;
    // The call returns the result pointer it was given; the script adds the arguments, 2.5 + 4 =
    // 6.5.
    EXPECT_EQ(ZVCallScript(nullptr, nullptr, &result, 2, TEST_CODE_ADD, arguments), &result);
    EXPECT_EQ(result.kind, VALUE_REAL);
    EXPECT_EQ(result.val, 6.5);
    // The callee reads through the pointers and leaves the arguments alone.
    EXPECT_EQ(a.val, 2.5);

    ZVCallScript(nullptr, nullptr, &result, 2, TEST_CODE_ARGUMENTS, arguments);
    EXPECT_EQ(g_TestLinkRecord.argumentCount, 2);
    // The callee gets the caller's own pointers, not copies of the values.
    EXPECT_EQ(g_TestLinkRecord.arguments[0], &a);
    EXPECT_EQ(g_TestLinkRecord.arguments[1], &b);
}

TEST_F(ScriptCall, ScriptWithoutResultAnswersRealZeroAndKeepsTheFlags)
{
    RValue result = {};
    result.kind = VALUE_UNDEFINED;
    result.flags = FLAG_WRITABLE;
    ZVCallScript(nullptr, nullptr, &result, 0, TEST_CODE_NO_RESULT, nullptr);
    EXPECT_EQ(result.kind, VALUE_REAL);
    EXPECT_EQ(result.val, 0.0);
    // Kind and payload are replaced, but the flags the caller set stay.
    EXPECT_EQ(result.flags, FLAG_WRITABLE);
}

TEST_F(ScriptCall, OverwritesTheResultWithoutReleasingIt)
{
    RValue holder = {};
    ZVSetString(&holder, "kept");
    RValue result = {};
    // The assignment shares the string, so its count goes from 1 to 2.
    RValueAssign(&result, &holder);
    ASSERT_EQ(holder.pRefString->m_refCount, 2);
    ZVCallScript(nullptr, nullptr, &result, 0, TEST_CODE_NO_RESULT, nullptr);
    // The reference the result held is lost, not dropped: callers pass a result that owns nothing.
    EXPECT_EQ(holder.pRefString->m_refCount, 2);
    EXPECT_EQ(result.kind, VALUE_REAL);
    // The call wrote over the second reference, so nothing can release it any more. The count is
    // set back by hand so that the release below frees the string.
    holder.pRefString->m_refCount = 1;
    RValueRelease(&holder);
}

TEST_F(ScriptCall, UnboundScriptIndexAnswersRealZeroInsteadOfCrashing)
{
    RValue result = {};
    result.kind = VALUE_UNDEFINED;
    // The indexes lie below the range, just past its last entry and far beyond it.
    for (int32_t index : {-1, Script_Count(), 1000})
    {
        ZVCallScript(nullptr, nullptr, &result, 0, index, nullptr);
        EXPECT_EQ(result.kind, VALUE_REAL) << index;
        EXPECT_EQ(result.val, 0.0) << index;
    }
}

} // namespace

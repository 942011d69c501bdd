/*
 * Checks the global table of built-in variables through small getters and setters made for the
 * purpose, so the results depend on the table alone. GetIndex and SetIndex turn the array index
 * they are given into a number a test can see, Refuse plays a getter that cannot serve, and
 * s_LastIndex carries what the setter received back to the test. The table outlives a single test,
 * so the fixture empties it before and after each one, which lets the tests count on ids that
 * start at 0.
 */
#include "Files/Variable/BuiltinVariable.h"
#include "Files/Code/Code_Variable.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
int32_t s_LastIndex = 0;

bool GetIndex(CInstance*, int32_t arrayIndex, RValue* result)
{
    result->val = double(arrayIndex);
    result->kind = VALUE_REAL;
    return true;
}

bool Refuse(CInstance*, int32_t, RValue*)
{
    return false;
}

bool SetIndex(CInstance*, int32_t arrayIndex, const RValue* value)
{
    // Adding the index to the value lets one number prove that both arrived: index 2 with value 10
    // leaves 12.
    s_LastIndex = arrayIndex + int32_t(value->val);
    return true;
}

class BuiltinVariableTest : public ::testing::Test
{
protected:
    void SetUp() override { BuiltinVariables_Clear(); }
    void TearDown() override { BuiltinVariables_Clear(); }
};

TEST_F(BuiltinVariableTest, IdsFollowRegistrationAndNamesAreCaseSensitive)
{
    BuiltinVariable_Add("x", GetIndex, SetIndex);
    BuiltinVariable_Add("y", GetIndex, nullptr);
    BuiltinVariable_Add("x", Refuse, nullptr);
    EXPECT_EQ(g_BuiltinVariableCount, 3);
    EXPECT_EQ(BuiltinVariable_Find("x"), 0) << "a name registered twice is found at its first entry";
    EXPECT_EQ(BuiltinVariable_Find("y"), 1);
    EXPECT_EQ(BuiltinVariable_Find("X"), -1);
    EXPECT_EQ(BuiltinVariable_Find("never"), -1);
    EXPECT_EQ(g_BuiltinVariables[0].m_Settable, 1);
    EXPECT_EQ(g_BuiltinVariables[1].m_Settable, 0);
    // With three entries the valid ids are 0 to 2, so -1 and 3 are the nearest ids outside on
    // either side.
    for (int32_t index : {-1, 3, 207, 499, 10000})
        EXPECT_STREQ(BuiltinVariable_GetName(index), "<unknown built-in variable>") << index;
    EXPECT_STREQ(BuiltinVariable_GetName(1), "y");
}

TEST_F(BuiltinVariableTest, CallsPassTheArrayIndexAndRefuseReadOnlyWrites)
{
    BuiltinVariable_Add("alarm", GetIndex, SetIndex);
    BuiltinVariable_Add("id", GetIndex, nullptr);
    BuiltinVariable_Add("phy_speed", Refuse, nullptr);
    RValue result{};
    EXPECT_TRUE(Variable_GetValue(nullptr, 0, 3, &result));
    EXPECT_EQ(result.val, 3.0);
    EXPECT_TRUE(Variable_GetValue(nullptr, 0, ARRAY_INDEX_NONE, &result));
    EXPECT_EQ(result.val, double(INT32_MIN));
    EXPECT_FALSE(Variable_GetValue(nullptr, 2, ARRAY_INDEX_NONE, &result)) << "a getter that cannot serve";

    RValue ten{};
    ten.val = 10.0;
    s_LastIndex = 0;
    EXPECT_TRUE(Variable_SetValue(nullptr, 0, 2, &ten));
    EXPECT_EQ(s_LastIndex, 12);
    // Set back to 0 because the accepted write left 12 here; a refused write that still reached a
    // setter would show.
    s_LastIndex = 0;
    EXPECT_FALSE(Variable_SetValue(nullptr, 1, 2, &ten));
    EXPECT_EQ(s_LastIndex, 0);
}

TEST_F(BuiltinVariableTest, TheFiveHundredAndFirstIsRefusedWithOneMessage)
{
    for (int32_t i = 0; i < BUILTIN_VARIABLE_MAX; ++i)
        BuiltinVariable_Add(("v" + std::to_string(i)).c_str(), GetIndex, nullptr);
    // Capturing starts only once the table is full, so the expected line can come from the one
    // extra registration alone.
    testing::internal::CaptureStdout();
    BuiltinVariable_Add("one_too_many", GetIndex, nullptr);
    std::string shown = testing::internal::GetCapturedStdout();
    EXPECT_EQ(shown, "INTERNAL ERROR: Adding too many variables\n");
    EXPECT_EQ(g_BuiltinVariableCount, BUILTIN_VARIABLE_MAX);
    EXPECT_EQ(BuiltinVariable_Find("one_too_many"), -1);
    EXPECT_EQ(BuiltinVariable_Find("v499"), 499);
}

TEST_F(BuiltinVariableTest, ClearThenInitGivesTheSameIds)
{
    BuiltinVariables_Init();
    int32_t count = g_BuiltinVariableCount;
    std::vector<std::string> names;
    for (int32_t i = 0; i < count; ++i)
        names.push_back(BuiltinVariable_GetName(i));
    // Without this the size check below could pass on a flag table that had never been filled.
    VariableFlags_Init();
    BuiltinVariables_Clear();
    EXPECT_EQ(g_BuiltinVariableCount, 0);
    EXPECT_EQ(VariableFlags_Size(), 0) << "clearing the table frees the variable-flag table";
    BuiltinVariables_Init();
    ASSERT_EQ(g_BuiltinVariableCount, count);
    // Find gives the first entry of a name, so this also fails if Init registers one name twice.
    for (int32_t i = 0; i < count; ++i)
        EXPECT_EQ(BuiltinVariable_Find(names[size_t(i)].c_str()), i);
}
} // namespace

// The invariant assertion: silent when the invariant holds, the hooked handler sees where and why when it
// does not, and the default handler ends the process with the reason.
#include "Platform/Assert.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct Seen
{
    int calls = 0;
    std::string expression, file, message;
    int line = 0;
};
// It is global because the handler is a plain function pointer and gets no context argument.
Seen s_Seen;

void Record(const char* expression, const char* file, int line, const char* message)
{
    ++s_Seen.calls;
    s_Seen.expression = expression;
    s_Seen.file = file;
    s_Seen.line = line;
    s_Seen.message = message;
}

class Assertion : public testing::Test
{
protected:
    void SetUp() override
    {
        // Cleared before the hook goes in, so a count or text from an earlier test can't satisfy
        // this one.
        s_Seen = {};
        m_Previous = Assert_SetHandler(Record);
    }
    void TearDown() override { Assert_SetHandler(m_Previous); }
    AssertHandler m_Previous = nullptr;
};
} // namespace

TEST_F(Assertion, HookedHandlerSeesTheFailedInvariantOnlyAndEvaluatesItOnce)
{
    int evaluated = 0;
    // The increment sits inside the condition, so a macro that evaluated it twice would leave 2 in
    // the counter.
    ZV_ASSERT(++evaluated == 1, "counted once");
    EXPECT_EQ(s_Seen.calls, 0);
    EXPECT_EQ(evaluated, 1);

    // The number must name the line directly below, so nothing may come between this line and the
    // assertion.
    const int line = __LINE__ + 1;
    ZV_ASSERT(evaluated == 2, "the list is sorted");
    ASSERT_EQ(s_Seen.calls, 1);
    EXPECT_EQ(s_Seen.expression, "evaluated == 2");
    EXPECT_EQ(s_Seen.message, "the list is sorted");
    EXPECT_EQ(s_Seen.line, line);
    EXPECT_NE(s_Seen.file.find("AssertTest.cpp"), std::string::npos) << s_Seen.file;
}

TEST_F(Assertion, SettingAHandlerReturnsTheOneItReplaces)
{
    auto other = [](const char*, const char*, int, const char*) {};
    EXPECT_EQ(Assert_SetHandler(other), Record);
    // The unary plus turns the captureless lambda into a function pointer, the type the setter
    // returns.
    EXPECT_EQ(Assert_SetHandler(nullptr), +other);
    EXPECT_EQ(Assert_SetHandler(Record), nullptr) << "the default handler reads as null";
}

TEST(AssertionDeathTest, DefaultHandlerAbortsWithWhereAndWhy)
{
    Assert_SetHandler(nullptr);
    const int zero = 0;
    // The statement runs in a child process, so the abort doesn't end the test run. The pattern
    // escapes the parentheses because the message prints them around the condition.
    EXPECT_DEATH(ZV_ASSERT(zero == 1, "a block header lost its check words"),
                 "Invariant failed at .*AssertTest.cpp:[0-9]+: a block header lost its check words \\(zero == 1\\)");
}

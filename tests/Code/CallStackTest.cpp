// The call-stack records of compiled functions and the three ways ZVError ends: silent in a watch
// evaluation, ending the game and returning in an exit-chain run, and ending the process otherwise.
#include "Files/Base/RValue.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Base/ZVError.h"
#include "Files/Code/Code_Compiled.h"
#include "Files/Code/Code_Main.h"
#include "Files/Script/Script_Main.h"
#include "Platform/Console.h"
#include "tests/fixtures/TestLink.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace
{

// The fixture runs this before and after a test, so no flag, error text or room request carries
// over to the next one. The stored text is a counted reference: it is released before the pointer
// is cleared, and a null pointer is skipped.
void ResetErrorState()
{
    g_WatchEvaluation = false;
    g_WatchError = false;
    g_ExitChain = false;
    g_ErrorAborting = false;
    g_ErrorOccurred = false;
    if (g_pLastErrorText != nullptr) RefStringRelease(g_pLastErrorText);
    g_pLastErrorText = nullptr;
    RoomRequest = ROOM_REQUEST_NONE;
}

// Gives an empty string when no report is stored, so a test can search the result without a null
// check of its own.
std::string LastError()
{
    return g_pLastErrorText != nullptr ? g_pLastErrorText->m_pText : "";
}

class CallStack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // TearDown takes these steps back in reverse order, so the console is loud again only
        // after the scripts, the link record and the error state have been cleared.
        Console_SetQuiet(true);
        ResetErrorState();
        TestLink_Install();
        ASSERT_TRUE(TestLink_LoadAndPrepareScripts());
    }
    void TearDown() override
    {
        TestLink_ClearScripts();
        TestLink_Uninstall();
        ResetErrorState();
        Console_SetQuiet(false);
    }
};

TEST_F(CallStack, ScopesLinkInnermostFirstAndUnlinkOnEveryWayOut)
{
    ASSERT_EQ(g_pStackTrace, nullptr);
    {
        StackTraceScope outer("outer");
        outer.Line(3);
        try
        {
            // This scope lives inside the try block, so the throw destroys it during unwinding,
            // before the handler is entered. The check after the handler therefore finds the outer
            // record at the head again.
            StackTraceScope inner("inner");
            inner.Line(12);
            ASSERT_EQ(g_pStackTrace, &inner.m_Record);
            EXPECT_EQ(g_pStackTrace->pPrev, &outer.m_Record);
            EXPECT_STREQ(g_pStackTrace->pName, "inner");
            EXPECT_EQ(g_pStackTrace->line, 12);
            EXPECT_EQ(g_pStackTrace->pPrev->line, 3);
            throw std::runtime_error("leave by an exception");
        }
        catch (const std::runtime_error&)
        {
        }
        EXPECT_EQ(g_pStackTrace, &outer.m_Record);
    }
    EXPECT_EQ(g_pStackTrace, nullptr);
}

TEST_F(CallStack, ErrorThreeCallsDeepReportsInnermostFirstWithLastLines)
{
    // Makes ZVError return to the failing script, so that the result, the room request and the
    // unwound stack can be checked in this same process.
    g_ExitChain = true;
    RValue result = {};
    ZVCallScript(nullptr, nullptr, &result, 0, TEST_CODE_OUTER, nullptr);

    // The failing script went on after ZVError returned.
    EXPECT_EQ(result.kind, VALUE_REAL);
    EXPECT_EQ(result.val, 7.0);
    EXPECT_EQ(RoomRequest, ROOM_REQUEST_END_GAME);
    EXPECT_EQ(g_pStackTrace, nullptr);
    EXPECT_TRUE(g_ErrorOccurred);

    std::string report = LastError();
    EXPECT_EQ(report.find(std::string(92, '#') + "\nFATAL ERROR in\n"), 0u) << report;
    EXPECT_NE(report.find(":\n\n\ntest failure 3\n"), std::string::npos) << report;
    // The three lines are searched for as one string, which checks their order and that nothing
    // stands between them, as well as the last line number of each function.
    const std::string stack = std::string(92, '-') + "\n" + "called from - vtl_Script_test_fail (line 2)\n" +
                              "called from - vtl_Script_test_middle (line 9)\n" +
                              "called from - vtl_Script_test_outer (line 4)\n";
    EXPECT_NE(report.find(stack), std::string::npos) << report;
    EXPECT_EQ(report.rfind(std::string(92, '#'), 0), 0u) << report;
}

TEST_F(CallStack, RecordWithNegativeLineIsPrintedWithoutLine)
{
    g_ExitChain = true;
    StackTraceScope builtin("some_builtin");
    // The expected text has its line break directly after the name, so a printed "(line -1)" would
    // fail the search.
    builtin.Line(-1);
    ZVError("bad argument");
    EXPECT_NE(LastError().find("called from - some_builtin\n"), std::string::npos) << LastError();
}

TEST_F(CallStack, WatchEvaluationOnlySetsTheWatchErrorFlag)
{
    // The reset left g_ExitChain false, so it is this flag alone that keeps ZVError from ending
    // the test process.
    g_WatchEvaluation = true;
    ZVError("not shown %d", 1);
    EXPECT_TRUE(g_WatchError);
    EXPECT_FALSE(g_ErrorOccurred);
    EXPECT_FALSE(g_ErrorAborting);
    EXPECT_EQ(g_pLastErrorText, nullptr);
    EXPECT_EQ(RoomRequest, ROOM_REQUEST_NONE);
}

TEST_F(CallStack, ErrorsAfterAFatalOneAreDroppedButStillEndTheGame)
{
    g_ExitChain = true;
    ZVError("first");
    // Clears the request that the first error made, so the one checked below can only come from
    // the second call.
    RoomRequest = ROOM_REQUEST_NONE;
    ZVError("second");
    EXPECT_EQ(RoomRequest, ROOM_REQUEST_END_GAME);
    EXPECT_NE(LastError().find("first"), std::string::npos);
    EXPECT_EQ(LastError().find("second"), std::string::npos);
}

TEST_F(CallStack, LongMessageIsCutToTheMessageBuffer)
{
    g_ExitChain = true;
    std::string longText(3000, 'a');
    ZVError("%s", longText.c_str());
    std::string report = LastError();
    // The two searches fix the length from both sides: one character fewer than the buffer size,
    // followed at once by the line break, and no run as long as the buffer itself.
    EXPECT_NE(report.find(std::string(ZVERROR_MESSAGE_SIZE - 1, 'a') + "\n"), std::string::npos);
    EXPECT_EQ(report.find(std::string(ZVERROR_MESSAGE_SIZE, 'a')), std::string::npos);
}

// The dialog and the debugger take the report as UTF-8: a cut falls between characters.
TEST_F(CallStack, LongMessageIsCutBetweenCharacters)
{
    g_ExitChain = true;
    std::string accents;
    for (int i = 0; i < 2000; ++i)
        accents += "\xC3\xA9";
    ZVError("%s", accents.c_str());
    const std::string report = LastError();
    // A character takes two bytes here, so the division rounds down to whole characters. With a
    // size of 10, for example, 9 bytes of text would hold four characters, 8 bytes, and the odd
    // byte would stay unused.
    const std::string whole = accents.substr(0, 2 * ((ZVERROR_MESSAGE_SIZE - 1) / 2));
    EXPECT_NE(report.find(whole + "\n"), std::string::npos);
    EXPECT_EQ(report.find(whole + "\xC3"), std::string::npos) << "no lone lead byte after the last character";
}

// Array reads report through ZVError; when it returns, the compiled code still gets an element to read.
TEST_F(CallStack, ArrayReadAfterAReturningErrorGivesARealZero)
{
    RValue notArray = {};
    notArray.kind = VALUE_REAL;
    notArray.val = 5.0;

    g_WatchEvaluation = true;
    RValue* element = RValueArrayRead(&notArray, 0);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->Kind(), VALUE_REAL);
    EXPECT_EQ(element->val, 0.0);
    EXPECT_TRUE(g_WatchError);

    g_WatchEvaluation = false;
    g_ExitChain = true;
    RValue array = {};
    // Writing element 2 makes row 0 three elements long, 0 to 2. Reading index 5 is then out of
    // bounds, which is where the "0,5" and the "3" of the expected message come from.
    RValueArrayElementForWrite(&array, 2);
    element = RValueArrayRead(&array, 5);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->Kind(), VALUE_REAL);
    EXPECT_EQ(element->val, 0.0);
    EXPECT_EQ(RoomRequest, ROOM_REQUEST_END_GAME);
    EXPECT_NE(LastError().find("second index out of bounds request 0,5 maximum size is 3"), std::string::npos);
    RValueRelease(&array);
}

using CallStackDeathTest = CallStack;

TEST_F(CallStackDeathTest, NormalRunReportsOnTheDebugConsoleAndExitsWithCodeOne)
{
    // In this style the child process runs the test again from its start up to the death
    // statement, so the path has to come out the same in both processes.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string file = ::testing::TempDir() + "skarnhold_zverror_output.txt";
    const char* path = file.c_str();
    std::remove(path);
    // The block runs in the child, whose memory the parent cannot see, so the report is passed
    // back through the file. The empty pattern accepts whatever the child prints to its error
    // stream.
    EXPECT_EXIT(
        {
            Console_SetOutputFile(path);
            StackTraceScope trace("vtl_Object_obj_a_Create_0");
            trace.Line(6);
            ZVError("broken %s", "thing");
        },
        ::testing::ExitedWithCode(1), "");
    std::ifstream log(path);
    std::stringstream text;
    text << log.rdbuf();
    std::remove(path);
    EXPECT_NE(text.str().find("ERROR!!! :: "), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("FATAL ERROR in\n"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find(":\n\n\nbroken thing\n"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("called from - vtl_Object_obj_a_Create_0 (line 6)\n"), std::string::npos) << text.str();
}

} // namespace

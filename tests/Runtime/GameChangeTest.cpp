#include "Files/Base/Gen8.h"
#include "Files/Base/RValue.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Runtime/GameChange.h"
#include "Files/Runtime/CommandLine.h"
#include "Files/Runtime/Paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> Arguments()
{
    std::vector<std::string> result;
    for (int32_t i = 0; i < Run_GetArgumentCount(); ++i)
        result.emplace_back(Run_GetArgument(i));
    return result;
}

class GameChange : public ::testing::Test
{
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear()
    {
        Run_RequestGameChange(nullptr, nullptr, nullptr);
        Run_SetText(&g_pExitFile, nullptr);
        Run_SetText(&g_pGameFile, nullptr);
        Run_SetSaveDirectory(nullptr);
        Run_SetCurrentCommandLine("");
        g_Restart = false;
        g_ExitChain = false;
        g_ErrorAborting = false;
    }
};

TEST_F(GameChange, NothingPendingAndNoExitFileEndsTheProcess)
{
    Run_GameChange();
    EXPECT_FALSE(g_Restart);
}

TEST_F(GameChange, APendingChangeWithAnExitFileRunsTheTargetThenTheExitFile)
{
    const char* target = "/games/other \"quoted\" -debug.win";
    Run_RequestGameChange(target, "/saves/other/", "/games/first.win");
    ASSERT_TRUE(Run_GameChangePending());
    ::testing::internal::CaptureStdout();
    Run_GameChange();
    std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(g_Restart);
    EXPECT_TRUE(g_ExitChain);
    EXPECT_FALSE(Run_GameChangePending());
    EXPECT_NE(printed.find("-exit"), std::string::npos) << printed;
    EXPECT_EQ(printed, "-game \"/games/other \"quoted\" -debug.win\" -exit \"/games/first.win\"\n");
    EXPECT_STREQ(Run_GetSaveDirectory(), "/saves/other/");

    // The next pass reads the target and the exit file as whole arguments, whatever they hold.
    Run_ParseCurrentCommand();
    EXPECT_EQ(Arguments(), (std::vector<std::string>{"-game", target, "-exit", "/games/first.win"}));
    EXPECT_STREQ(g_pGameFile, target);
    EXPECT_FALSE(g_DebugMode);

    // When that game ends, the exit file runs next, and then nothing more.
    g_Restart = false;
    g_ErrorAborting = true;
    Run_GameChange();
    EXPECT_TRUE(g_Restart);
    EXPECT_FALSE(g_ExitChain);
    EXPECT_FALSE(g_ErrorAborting);
    EXPECT_EQ(g_pExitFile, nullptr);
    EXPECT_STREQ(Run_GetSaveDirectory(), "");
    Run_ParseCurrentCommand();
    EXPECT_EQ(Arguments(), (std::vector<std::string>{"-game", "/games/first.win"}));

    g_Restart = false;
    Run_GameChange();
    EXPECT_FALSE(g_Restart);
}

TEST_F(GameChange, APendingChangeWithoutAnExitFileIsNotAnExitChain)
{
    Run_RequestGameChange("/games/b.win", "/saves/b/", nullptr);
    ::testing::internal::CaptureStdout();
    Run_GameChange();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(g_Restart);
    EXPECT_FALSE(g_ExitChain);
    Run_ParseCurrentCommand();
    EXPECT_EQ(Arguments(), (std::vector<std::string>{"-game", "/games/b.win"}));
}
} // namespace

namespace
{
// "-exit" with nothing after it, or with an empty text, names no exit file: the game ends the process as a run
// without one does, instead of starting a pass that has no game to run.
TEST_F(GameChange, AnEmptyExitFileIsNone)
{
    for (const char* line : {"skarnhold -exit", "skarnhold -exit \"\""})
    {
        SCOPED_TRACE(line);
        Run_SetCurrentCommandLine(line);
        Run_ParseCurrentCommand();
        g_Restart = false;
        Run_GameChange();
        EXPECT_FALSE(g_Restart);
        EXPECT_EQ(g_pExitFile, nullptr);
    }
}
} // namespace

namespace
{
// A fatal error that ended the game before a game change (in its Room End or Game End, say) belongs to that
// game: the next one starts with its errors shown and ending it, as the game after an exit file does.
TEST_F(GameChange, TheGameAfterAGameChangeIsNotAborting)
{
    for (const char* exitFile : {static_cast<const char*>(nullptr), "/games/first.win"})
    {
        SCOPED_TRACE(exitFile != nullptr ? exitFile : "no exit file");
        g_ErrorAborting = true;
        g_ErrorOccurred = true;
        g_pLastErrorText = new RefString("the first game's error");
        Run_RequestGameChange("/games/b.win", "/saves/b/", exitFile);
        ::testing::internal::CaptureStdout();
        Run_GameChange();
        ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(g_Restart);
        EXPECT_FALSE(g_ErrorAborting);
        EXPECT_FALSE(g_ErrorOccurred) << "error_occurred";
        EXPECT_EQ(g_pLastErrorText, nullptr) << "error_last";
        // The game it started ends in turn: its exit file, the first game, runs after it as fresh.
        if (exitFile != nullptr)
        {
            g_ErrorAborting = true;
            g_ErrorOccurred = true;
            g_pLastErrorText = new RefString("the second game's error");
            Run_SetText(&g_pExitFile, exitFile);
            Run_GameChange();
            EXPECT_FALSE(g_ErrorAborting);
            EXPECT_FALSE(g_ErrorOccurred);
            EXPECT_EQ(g_pLastErrorText, nullptr);
        }
    }
}
} // namespace

/*
 * Feeds command lines and argument lists to the runner's parser and checks two results: the list
 * of arguments it stores and the global settings its options change. A line goes through the
 * tokenizer, which splits at blanks and drops quotes, while a list arrives already split, so its
 * quotes stay text. The settings are process-wide and outlive a parse, which here stands for one
 * pass of the restart loop; some are cleared by the next parse, others are carried over. The
 * fixture restores just a few of them, so a test that changes others has to put them back itself.
 */
#include "Files/Base/RunConfig.h"
#include "Files/Code/Code_Main.h"
#include "Files/Runtime/CommandLine.h"
#include "Host/Win32/Process.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Copies the stored arguments out, so that one comparison covers their number, order and text.
std::vector<std::string> Arguments()
{
    std::vector<std::string> result;
    for (int32_t i = 0; i < Run_GetArgumentCount(); ++i)
        result.emplace_back(Run_GetArgument(i));
    return result;
}

// The game file has to be null before each test because "-debug" takes effect only while none is
// known. The sleep margin goes back to 10 by hand since the parser leaves it alone when the option
// is absent.
class CommandLine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Run_SetText(&g_pGameFile, nullptr);
        Run_SetText(&g_pLaunchArgs, nullptr);
        g_SleepMargin = 10;
        g_SleepMarginGiven = false;
    }
    // The same reset runs afterwards, so the last test's game file and margin do not reach tests
    // of other suites in the process.
    void TearDown() override { SetUp(); }
};

struct TokenCase
{
    const char* line;
    std::vector<std::string> tokens;
};

TEST_F(CommandLine, SplitsOnBlanksOutsideQuotesAndDropsTheQuotes)
{
    // The literal with \x01 is broken in two because a hex escape would otherwise swallow the b
    // after it. That control byte separates tokens like a blank does, while the bytes of UTF-8
    // characters, all above 0x7F, must not. Quotes may open and close in mid-token: x"y z"w is the
    // one token "xy zw". An empty pair of quotes still makes a token, and an unclosed quote runs
    // to the end of the line.
    const TokenCase cases[] = {
        {"", {}},
        {"   \t  ", {}},
        {"runner.exe", {"runner.exe"}},
        {"  a   b\tc\nd  ", {"a", "b", "c", "d"}},
        {"a\x01"
         "b",
         {"a", "b"}},
        {"-game \"my game.win\" -debug", {"-game", "my game.win", "-debug"}},
        {"x\"y z\"w", {"xy zw"}},
        {"\"\" next", {"", "next"}},
        {"\"unterminated quote with blanks", {"unterminated quote with blanks"}},
        {"caf\xc3\xa9 \xe2\x82\xac", {"caf\xc3\xa9", "\xe2\x82\xac"}},
    };
    for (const TokenCase& c : cases)
    {
        // Each parse replaces the stored arguments, so a case sees none of the case before, and a
        // blank line leaves a count of zero.
        Run_ParseCommandLine(c.line);
        EXPECT_EQ(Arguments(), c.tokens) << "command line: " << c.line;
    }
}

TEST_F(CommandLine, NextTokenReturnsThePositionAfterTheToken)
{
    const char* line = "  ab \"c d\" e";
    int32_t position = Run_NextCommandLineToken(0, line);
    // The token is handed over in a shared buffer that the next call overwrites, so it is checked
    // before going on.
    EXPECT_STREQ(g_CommandLineToken, "ab");
    // Two blanks and "ab" fill positions 0 to 3, so 4 is the blank after the token; the next call
    // skips it.
    EXPECT_EQ(position, 4);
    position = Run_NextCommandLineToken(position, line);
    EXPECT_STREQ(g_CommandLineToken, "c d");
    // The quoted token spans positions 5 to 9 with its quotes, and the position returned lies past
    // the closing one. Stopping on that quote would make the next call open a new quoted part.
    EXPECT_EQ(position, 10);
}

TEST_F(CommandLine, KeepsAtMostOneHundredArgumentsButReadsOptionsBeyond)
{
    std::string line;
    for (int i = 0; i < 150; ++i)
        line += "t" + std::to_string(i) + " ";
    // The option and its value are tokens 150 and 151, well past the last one stored; options are
    // acted on as they are read, not looked up in the stored list.
    line += "-sleepmargin 4";
    Run_ParseCommandLine(line.c_str());
    ASSERT_EQ(Run_GetArgumentCount(), RUN_MAX_ARGUMENTS);
    EXPECT_STREQ(Run_GetArgument(99), "t99");
    // An index outside the list, at either end, gives an empty text and not null, so callers may
    // use the result as a string directly.
    EXPECT_STREQ(Run_GetArgument(100), "");
    EXPECT_STREQ(Run_GetArgument(-1), "");
    EXPECT_EQ(g_SleepMargin, 4);
}

// A cut token ends between two characters, in a line or in a list of arguments: what is kept is still UTF-8.
TEST_F(CommandLine, CutsATokenLongerThanTheBufferWithoutOverflowing)
{
    // Each character here takes two bytes, so the token is 10000 bytes long and an odd cut would
    // leave half a character.
    std::string accented;
    for (int i = 0; i < 5000; ++i)
        accented += "\xc3\xa9";
    const struct
    {
        // One byte of the buffer goes to the terminator. Dividing by 2 and multiplying again
        // rounds the rest down to whole characters: if 1023 bytes were free, 1022 would be kept.
        std::string token, kept;
    } cases[] = {
        {std::string(10000, 'x'), std::string(RUN_TOKEN_BUFFER_SIZE - 1, 'x')},
        {accented, accented.substr(0, (RUN_TOKEN_BUFFER_SIZE - 1) / 2 * 2)},
    };
    for (const auto& c : cases)
    {
        Run_ParseCommandLine(("a " + c.token + " b").c_str());
        ASSERT_EQ(Run_GetArgumentCount(), 3);
        EXPECT_TRUE(Run_GetArgument(1) == c.kept) << "line: " << std::strlen(Run_GetArgument(1)) << " bytes kept";
        // The cut-off rest of the long token is skipped and does not turn up as an argument of its
        // own.
        EXPECT_STREQ(Run_GetArgument(2), "b");
        const char* list[] = {"a", c.token.c_str(), "b"};
        // A list bypasses the tokenizer, so the same limit has to hold on this path too.
        Run_ParseArguments(3, list);
        ASSERT_EQ(Run_GetArgumentCount(), 3);
        EXPECT_TRUE(Run_GetArgument(1) == c.kept) << "list: " << std::strlen(Run_GetArgument(1)) << " bytes kept";
    }
}

TEST_F(CommandLine, DebugCountsOnlyBeforeAGameFileIsKnown)
{
    Run_ParseCommandLine("runner -debug -game x");
    EXPECT_TRUE(g_DebugMode);
    EXPECT_EQ(g_OverlayFlags, 2);
    EXPECT_STREQ(g_pGameFile, "x");

    // The parse above left "x" as the game file, which alone would turn "-debug" off; clearing it
    // makes the order of the options the only cause.
    Run_SetText(&g_pGameFile, nullptr);
    Run_ParseCommandLine("runner -game x -debug");
    EXPECT_FALSE(g_DebugMode);
    EXPECT_EQ(g_OverlayFlags, 0);

    // "data.win" beside the executable is known before parsing.
    Run_SetText(&g_pGameFile, "/opt/game/data.win");
    Run_ParseCommandLine("runner -debug");
    EXPECT_FALSE(g_DebugMode);
}

TEST_F(CommandLine, LaunchArgumentsComeFromTheVtplayerToken)
{
    // The slashes after the colon are optional, and one trailing slash is removed, not all:
    // "//abc//" loses its leading pair and one at the end, leaving "abc/". With nothing after the
    // colon the result is an empty text, not null.
    const std::pair<const char*, const char*> cases[] = {
        {"runner vtplayer://abc/", "abc"},
        {"runner vtplayer:abc", "abc"},
        {"runner vtplayer://abc//", "abc/"},
        {"runner vtplayer:", ""},
    };
    for (const auto& [line, expected] : cases)
    {
        Run_ParseCommandLine(line);
        ASSERT_NE(g_pLaunchArgs, nullptr) << line;
        EXPECT_STREQ(g_pLaunchArgs, expected) << line;
    }
}

TEST_F(CommandLine, OptionsSetTheirFlagsAndTheParserResetsThePerPassOnes)
{
    // "in.rec" and "4" are taken as the values of the options before them.
    Run_ParseCommandLine("r -noaudio -inawindow -ext -record in.rec -audiodebug -sleepmargin 4 -novb");
    EXPECT_TRUE(g_NoAudio);
    EXPECT_TRUE(g_InAWindow);
    EXPECT_TRUE(g_NoExternalCalls);
    EXPECT_TRUE(g_Record);
    EXPECT_STREQ(g_pRecordFile, "in.rec");
    EXPECT_EQ(g_OverlayFlags, 0x10);
    EXPECT_EQ(g_SleepMargin, 4);
    EXPECT_TRUE(g_SleepMarginGiven);
    EXPECT_TRUE(g_NoVertexBuffer);
    EXPECT_TRUE(g_VertexMethodGiven);

    Run_ParseCommandLine("r");
    EXPECT_FALSE(g_NoAudio);
    EXPECT_FALSE(g_InAWindow);
    EXPECT_FALSE(g_NoExternalCalls);
    EXPECT_FALSE(g_Record);
    EXPECT_EQ(g_OverlayFlags, 0);
    // Not reset by the parser: kept from the earlier pass.
    EXPECT_EQ(g_SleepMargin, 4);
    // Neither the fixture nor a later parse without options puts the vertex-buffer choice back, so
    // it is undone here.
    g_NoVertexBuffer = false;
    g_VertexMethodGiven = false;
    Run_SetText(&g_pRecordFile, nullptr);
}

// The alternate sync a game switched on for itself does not reach the next pass; the command line's switch does.
TEST_F(CommandLine, EachPassStartsWithTheAlternateSyncOfItsOptions)
{
    g_AlternateSync = true;
    Run_ParseCommandLine("r");
    EXPECT_FALSE(g_AlternateSync) << "set by the game of the pass before";
    Run_ParseCommandLine("r -manualvsync");
    // Plays a game switching the sync off during its pass. The Given flag stays set, and the next
    // parse restores the sync from it.
    g_AlternateSync = false;
    Run_ParseCommandLine("r");
    EXPECT_TRUE(g_AlternateSync) << "given on the command line of the first pass";
    // Both must go: with the Given flag left on, every later parse in the process would switch the
    // sync on again.
    g_AlternateSync = g_AlternateSyncGiven = false;
}

// A store build is one by its command line's "-steam" or by the header or game change of its own pass: the game an
// exit file brings back after a store build's pass registers its external-library built-ins again.
TEST_F(CommandLine, EachPassIsAStoreBuildOnlyByItsOwnCommandLineOrGame)
{
    g_SteamBuild = true;
    Run_ParseCommandLine("r");
    EXPECT_FALSE(g_SteamBuild) << "set by the header or the game change of the pass before";
    Run_ParseCommandLine("r -steam");
    // Clears just the current state; what the first command line asked for is remembered in
    // g_SteamBuildGiven.
    g_SteamBuild = false;
    Run_ParseCommandLine("r");
    EXPECT_TRUE(g_SteamBuild) << "given on the command line of the first pass";
    g_SteamBuild = g_SteamBuildGiven = false;
}

// So does the vertex-buffer method: a game's display_set_windows_vertex_buffer_method is its own.
TEST_F(CommandLine, EachPassStartsWithTheVertexBufferMethodOfItsOptions)
{
    Run_SetVertexBufferMethod(2);
    Run_ParseCommandLine("r");
    EXPECT_EQ(Run_GetVertexBufferMethod(), 0) << "set by the game of the pass before";
    // With both options on the line, "-novb" after "-multivb" decides, giving method 2.
    const std::pair<const char*, int32_t> cases[] = {{"r -multivb", 1}, {"r -multivb -novb", 2}};
    for (const auto& [line, method] : cases)
    {
        Run_ParseCommandLine(line);
        // Switches to the other method, 1 to 2 or 2 to 1, so the check below cannot pass merely
        // because the value was left untouched.
        Run_SetVertexBufferMethod(method == 1 ? 2 : 1);
        Run_ParseCommandLine("r");
        EXPECT_EQ(Run_GetVertexBufferMethod(), method) << "given on the command line of the first pass: " << line;
    }
    Run_SetVertexBufferMethod(0);
    // While this flag is set, a parse brings the command line's method back instead of starting
    // from 0.
    g_VertexMethodGiven = false;
}

TEST_F(CommandLine, ASleepMarginBelowZeroIsNoneAndOneBeyondTheIntegersIsTheLargest)
{
    // A negative margin made every frame's coarse wait last the sleep plus the margin: "-sleepmargin -1000"
    // held each frame a whole second.
    const struct
    {
        const char* value;
        // The margin is held within 0 and INT32_MAX. 99999999999 does not fit in 32 bits; keeping
        // its low bits would give 1215752191 instead of the largest value.
        int32_t margin;
    } cases[] = {{"-1000", 0}, {"-1", 0}, {"0", 0}, {"7", 7}, {"99999999999", INT32_MAX}, {"-99999999999", 0}};
    for (const auto& k : cases)
    {
        Run_ParseCommandLine((std::string("r -sleepmargin ") + k.value).c_str());
        EXPECT_EQ(g_SleepMargin, k.margin) << k.value;
    }
}

TEST_F(CommandLine, NumbersPastThirtyTwoBitsAreNotTakenForTheirLowBits)
{
    // "-remotedebug 4294967297" listened on port 1, and a dump period of 2^32 + 30 seconds dumped every 30.
    const struct
    {
        const char* line;
        // A port outside 1 to 65535 becomes 0, while a period is held at the nearest 32-bit limit
        // and may be negative. In the third case the low 32 bits of -4294961794 would be the
        // valid-looking port 5502, and those of -4294967266 a period of 30.
        int32_t port, announce, period;
    } cases[] = {
        {"r -remotedebug 6502 -debugannounce 6503 -profiledump p.txt 30", 6502, 6503, 30},
        {"r -remotedebug 4294967297 -debugannounce 4294967298 -profiledump p.txt 4294967326", 0, 0, INT32_MAX},
        {"r -remotedebug -4294961794 -debugannounce 99999999999999999999 -profiledump p.txt -4294967266", 0, 0, INT32_MIN},
        {"r -remotedebug 65536 -debugannounce 0 -profiledump p.txt 0", 0, 0, 0},
    };
    for (const auto& k : cases)
    {
        Run_ParseCommandLine(k.line);
        EXPECT_EQ(g_RemoteDebugPort, k.port) << k.line;
        EXPECT_EQ(g_RemoteDebugAnnouncePort, k.announce) << k.line;
        EXPECT_EQ(g_ProfileDumpPeriod, k.period) << k.line;
    }
    g_RemoteDebugPort = g_RemoteDebugAnnouncePort = g_ProfileDumpPeriod = 0;
    Run_SetText(&g_pProfileDumpFile, nullptr);
}

TEST_F(CommandLine, AnOptionAtTheEndGetsTheEmptyText)
{
    Run_ParseCommandLine("r -game");
    // The fixture set this to null, so the empty text can only come from the option.
    ASSERT_NE(g_pGameFile, nullptr);
    EXPECT_STREQ(g_pGameFile, "");
}

TEST_F(CommandLine, JoinedProcessArgumentsComeBackAsTheSameArguments)
{
    // Blanks, tabs and line breaks survive only inside quotes, and the empty argument would vanish
    // from the line if it were not written as a pair of quotes.
    const std::vector<std::vector<const char*>> cases = {
        {"/usr/bin/skarnhold", "-game", "/home/me/My Games/data.win"},
        {"prog", "", "tab\there", "new\nline"},
        {"prog", "plain", "-headless"},
    };
    for (const auto& argv : cases)
    {
        char line[1024];
        Host_JoinCommandLine(static_cast<int>(argv.size()), argv.data(), line, sizeof line);
        Run_ParseCommandLine(line);
        EXPECT_EQ(Arguments(), std::vector<std::string>(argv.begin(), argv.end())) << line;
    }
}

TEST_F(CommandLine, AQuoteInsideAnArgumentCannotAddOptions)
{
    // The quotes in the third argument are lost on the way through a line, but its blanks must
    // stay inside one argument. If the first quote closed the argument, "-debug" and "-exit" would
    // be read as options and the count would exceed 3.
    const char* argv[] = {"prog", "-game", "x\" -debug -exit \"evil"};
    char line[1024];
    Host_JoinCommandLine(3, argv, line, sizeof line);
    Run_ParseCommandLine(line);
    ASSERT_EQ(Run_GetArgumentCount(), 3);
    EXPECT_STREQ(Run_GetArgument(2), "x -debug -exit evil");
    EXPECT_STREQ(g_pGameFile, "x -debug -exit evil");
}

TEST_F(CommandLine, AGameChangeKeepsEachPathOneArgument)
{
    const char* arguments[] = {"-game", "/tmp/a \" -debug \"b.win", "-exit", "/tmp/back.win"};
    // The list is stored first and read by the parse that follows. No program name leads it:
    // "-game" is argument 0 and still counts as an option. Unlike in a joined line, the quotes in
    // the path are kept.
    Run_SetCurrentCommandArguments(4, arguments);
    Run_ParseCurrentCommand();
    EXPECT_STREQ(g_pGameFile, "/tmp/a \" -debug \"b.win");
    EXPECT_STREQ(g_pExitFile, "/tmp/back.win");
    EXPECT_FALSE(g_DebugMode);
    EXPECT_EQ(Run_GetArgumentCount(), 4);
    Run_SetText(&g_pExitFile, nullptr);
}

TEST_F(CommandLine, HeadlessSetsAllFourHeadlessFlags)
{
    Run_ParseCommandLine("r -headless");
    EXPECT_TRUE(Run_CommandLineHasHeadless());
    EXPECT_TRUE(g_HeadlessExitAtRoomStart && g_HeadlessQuietConsole && g_HeadlessNoDialogs && g_HeadlessNoSplash);
    // The fixture does not restore these, and left on they would change how later tests in the
    // process behave.
    g_HeadlessExitAtRoomStart = g_HeadlessQuietConsole = g_HeadlessNoDialogs = g_HeadlessNoSplash = false;
    Run_ParseCommandLine("r");
    EXPECT_FALSE(Run_CommandLineHasHeadless());
}
} // namespace

namespace
{
// Each switch by its exact (case-sensitive) name, with the arguments it reads and what it must change;
// "clear" puts the flag back so that the cases stay independent.
struct CommandSwitchCase
{
    const char* line;
    // Plain function pointers, so a case's lambda can capture nothing and works on the globals
    // alone.
    bool (*set)();
    void (*clear)();
};

bool TextIs(const char* text, const char* expected)
{
    // An option text that was never given is null, and a std::string must not be built from null.
    return text != nullptr && std::string(text) == expected;
}
} // namespace

TEST_F(CommandLine, EverySwitchSetsItsOwnFlagOrText)
{
    // The order of the overlay options matters: "-debug" assigns 2 and so wipes the 0x10 of an
    // earlier "-audiodebug", while "-audiodebug" adds its bit, giving 0x12 when it comes second.
    // "-record" and "-playback" share one file name, and the later one wins though both flags stay
    // on.
    const CommandSwitchCase cases[] = {
        {"r -trace", [] { return g_Trace; }, [] { g_Trace = false; }},
        {"r -noerrors", [] { return !g_ShowErrors; }, [] { g_ShowErrors = true; }},
        {"r -oldexec", [] { return !g_CodeMayRun; }, [] { Run_SetRunCode(true); }},
        {"r -exit back.win", [] { return TextIs(g_pExitFile, "back.win"); },
         [] { Run_SetText(&g_pExitFile, nullptr); }},
        {"r -dir some/folder", [] { return TextIs(g_pDirFolder, "some/folder"); },
         [] { Run_SetText(&g_pDirFolder, nullptr); }},
        {"r -playback in.rec", [] { return g_Playback && !g_Record && TextIs(g_pRecordFile, "in.rec"); },
         [] { Run_SetText(&g_pRecordFile, nullptr); }},
        {"r -record a.rec -playback b.rec", [] { return g_Record && g_Playback && TextIs(g_pRecordFile, "b.rec"); },
         [] { Run_SetText(&g_pRecordFile, nullptr); }},
        {"r -steam", [] { return g_SteamBuild && g_SteamBuildGiven; }, [] { g_SteamBuild = g_SteamBuildGiven = false; }},
        {"r -software", [] { return g_SoftwareVertexProcessing; }, [] { g_SoftwareVertexProcessing = false; }},
        {"r -intel", [] { return g_IntelWorkaround && g_IntelDrawPath; },
         [] { g_IntelWorkaround = g_IntelDrawPath = false; }},
        {"r -networkdebug", [] { return g_NetworkDebug; }, [] { g_NetworkDebug = false; }},
        {"r -vanillaGFX", [] { return g_VanillaGraphics; }, [] { g_VanillaGraphics = false; }},
        {"r -profiledump prof.txt 30",
         [] { return TextIs(g_pProfileDumpFile, "prof.txt") && g_ProfileDumpPeriod == 30; },
         []
         {
             Run_SetText(&g_pProfileDumpFile, nullptr);
             g_ProfileDumpPeriod = 0;
         }},
        {"r -multivb", [] { return !g_SingleVertexBuffer && !g_NoVertexBuffer && g_VertexMethodGiven; },
         []
         {
             Run_SetVertexBufferMethod(0);
             g_VertexMethodGiven = false;
         }},
        {"r -output out.log -debugoutput run.log",
         [] { return TextIs(g_pOutputFile, "out.log") && TextIs(g_pDebugOutputFile, "run.log"); },
         []
         {
             Run_SetText(&g_pOutputFile, nullptr);
             Run_SetText(&g_pDebugOutputFile, nullptr);
             // Comes after both names are null, so it is applied with neither log file named.
             Run_ApplyConsoleFiles();
         }},
        {"r -compresstextures", [] { return g_CompressTextures; }, [] { g_CompressTextures = false; }},
        {"r -manualvsync", [] { return g_AlternateSync && g_AlternateSyncGiven; },
         [] { g_AlternateSync = g_AlternateSyncGiven = false; }},
        {"r -debug", [] { return g_DebugMode && g_OverlayFlags == 2; }, [] {}},
        {"r -audiodebug -debug", [] { return g_OverlayFlags == 2; }, [] {}},
        {"r -debug -audiodebug", [] { return g_OverlayFlags == 0x12; }, [] {}},
    };
    for (const CommandSwitchCase& c : cases)
    {
        Run_ParseCommandLine(c.line);
        EXPECT_TRUE(c.set()) << c.line;
        c.clear();
        // Keeps the game file unknown for the next case, without which the "-debug" cases would
        // have no effect.
        Run_SetText(&g_pGameFile, nullptr);
    }

    // Names compare whole and with their case: near misses are skipped like the program path.
    const char* nearMisses[] = {"r -Trace", "r -VANILLAGFX", "r -vanillagfx", "r -steamx", "r --trace", "r -software2"};
    for (const char* line : nearMisses)
    {
        Run_ParseCommandLine(line);
        EXPECT_FALSE(g_Trace || g_VanillaGraphics || g_SteamBuild || g_SoftwareVertexProcessing) << line;
        // An unknown option is no error: it is stored as an ordinary argument beside "r", hence 2.
        EXPECT_EQ(Run_GetArgumentCount(), 2) << line;
    }
}

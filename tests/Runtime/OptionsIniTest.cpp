/*
 * Feeds short ini texts held in strings to OptionsIni_Load and checks the option globals it leaves
 * behind. Those globals are shared by the whole test program, so the fixture puts them back to
 * known values before and after each test. A load is laid over whatever the globals hold at that
 * moment: tests that load several texts either call Reset between them or let the values carry
 * over.
 */
#include "Files/Base/RunConfig.h"
#include "Files/Runtime/IniFile.h"
#include "Files/Runtime/OptionsIni.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class OptionsIni : public ::testing::Test
{
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // These values are the baseline the expectations lean on: a sleep margin of 10, orientations
    // at 1, and g_SingleVertexBuffer true with g_NoVertexBuffer false, which
    // Run_GetVertexBufferMethod reports as 0.
    static void Reset()
    {
        g_SleepMargin = 10;
        g_SleepMarginGiven = g_VertexMethodGiven = g_AlternateSyncGiven = false;
        g_SingleVertexBuffer = true;
        g_NoVertexBuffer = g_AlternateSync = g_CreateTexturesOnDemand = false;
        g_DebugMode = g_Trace = false;
        g_OverlayFlags = 0;
        g_OrientLandscape = g_OrientLandscapeFlipped = g_OrientPortrait = g_OrientPortraitFlipped = 1;
    }
    static void Load(const char* text)
    {
        std::unique_ptr<IniFile> ini(IniFile::OpenFromString(text));
        OptionsIni_Load(ini.get());
    }
};

TEST_F(OptionsIni, ReadsTheWindowsKeys)
{
    Load("[Windows]\nCreateTexturesOnDemand=1\nVertexBufferMethod=2\nAlternateSyncMethod=1\nSleepMargin=3\n");
    EXPECT_TRUE(g_CreateTexturesOnDemand);
    EXPECT_FALSE(g_SingleVertexBuffer);
    EXPECT_TRUE(g_NoVertexBuffer);
    EXPECT_EQ(Run_GetVertexBufferMethod(), 2);
    EXPECT_TRUE(g_AlternateSync);
    EXPECT_EQ(g_SleepMargin, 3);
}

TEST_F(OptionsIni, AbsentKeysAndAnEmptyFileChangeNothing)
{
    // The last text has no closing bracket on its section line, so its SleepMargin=3 must not
    // count and the margin stays 10. There is no Reset between the texts, so a value changed by
    // one could also fail the ones after it.
    for (const char* text :
         {"", "[Windows]\n", "; only a comment\n", "garbage without sections = 1\n", "[Windows\nSleepMargin=3"})
    {
        Load(text);
        EXPECT_EQ(g_SleepMargin, 10) << text;
        EXPECT_EQ(Run_GetVertexBufferMethod(), 0) << text;
        EXPECT_FALSE(g_DebugMode) << text;
        EXPECT_EQ(g_OrientPortrait, 1) << text;
    }
}

TEST_F(OptionsIni, NegativeSleepMarginBecomesZero)
{
    Load("[Windows]\nSleepMargin=-5\n");
    EXPECT_EQ(g_SleepMargin, 0);
}

TEST_F(OptionsIni, CommandLineOptionsWinOverTheFile)
{
    g_SleepMargin = 4;
    g_SleepMarginGiven = true;
    g_VertexMethodGiven = true;
    g_AlternateSyncGiven = true;
    Load("[Windows]\nSleepMargin=20\nVertexBufferMethod=1\nAlternateSyncMethod=1\n");
    EXPECT_EQ(g_SleepMargin, 4);
    EXPECT_EQ(Run_GetVertexBufferMethod(), 0);
    EXPECT_FALSE(g_AlternateSync);
}

TEST_F(OptionsIni, VertexBufferMethodsOutsideTheTableChangeNothing)
{
    const std::pair<const char*, int> cases[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"7", 0}, {"-1", 0}, {"x", 0}};
    for (const auto& [value, method] : cases)
    {
        // Without this, the 2 stored by the third case would still be there when "7" is loaded,
        // and the expected 0 would fail.
        Reset();
        Load((std::string("[Windows]\nVertexBufferMethod=") + value + "\n").c_str());
        EXPECT_EQ(Run_GetVertexBufferMethod(), method) << value;
    }
}

TEST_F(OptionsIni, DefaultSectionSetsOrientationsDebugAndTrace)
{
    Load("[DEFAULT]\nOrientPortrait=0\nOrientLandscapeFlipped = 0 ; inline comment\nDebug=1\nTrace=1\n");
    EXPECT_EQ(g_OrientLandscape, 1);
    EXPECT_EQ(g_OrientLandscapeFlipped, 0);
    EXPECT_EQ(g_OrientPortrait, 0);
    EXPECT_EQ(g_OrientPortraitFlipped, 1);
    EXPECT_TRUE(g_DebugMode);
    EXPECT_EQ(g_OverlayFlags, 2);
    EXPECT_TRUE(g_Trace);

    // No Reset comes first: an explicit 0 has to turn off what the load above turned on, whereas
    // an absent key would leave it on.
    Load("[DEFAULT]\nDebug=0\nTrace=0\n");
    EXPECT_FALSE(g_DebugMode);
    EXPECT_FALSE(g_Trace);
}

TEST_F(OptionsIni, SectionAndKeyNamesCompareWithoutCase)
{
    for (const char* text : {"[windows]\nsleepmargin=3\n[default]\ntrace=1\n",
                             "[WINDOWS]\nSLEEPMARGIN=3\n[Default]\nTRACE=1\n",
                             "[wInDoWs]\nSleepMargin=3\n[DEFAULT]\ntRaCe=1\n"})
    {
        Reset();
        Load(text);
        EXPECT_EQ(g_SleepMargin, 3) << text;
        EXPECT_TRUE(g_Trace) << text;
    }
}

TEST_F(OptionsIni, BothSectionsInOneFileWithQuotesAndAByteOrderMark)
{
    // The three leading bytes are the UTF-8 byte order mark, which must not become part of the
    // first section name; the carriage returns and the spaces after '7' must not reach the value.
    Load("\xEF\xBB\xBF[DEFAULT]\nTrace=\"1\"\n[Windows]\r\nSleepMargin = '7'  \r\n");
    EXPECT_TRUE(g_Trace);
    EXPECT_EQ(g_SleepMargin, 7);
}
} // namespace

TEST_F(OptionsIni, NumbersBeyondTheIntegerRangeReadAsTheRangesEnd)
{
    // 4294967296 wraps to 0 through a plain conversion, which would turn the switch off.
    Load("[Windows]\nCreateTexturesOnDemand=4294967296\nSleepMargin=99999999999\n");
    EXPECT_TRUE(g_CreateTexturesOnDemand);
    EXPECT_EQ(g_SleepMargin, INT32_MAX);
}

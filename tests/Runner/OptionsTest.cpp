// The options chunk in both layouts: every option written is read back, defaults, the version-2 rule,
// option 23's header version, the constants and their version names, and chunks too short to hold it.
#include "Files/Base/Options.h"
#include "Files/Base/RunConfig.h"
#include "Files/Runner/ChunkReaders.h"
#include "tests/fixtures/ContainerBytes.h"
#include "tests/fixtures/ContainerFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

using Fixture::CLoadedContainer;

namespace
{
// Each test writes an options chunk into a small container, loads it by constructing a
// CLoadedContainer, and then looks at the globals the load leaves behind: g_Options, the two
// version numbers and g_ShowErrors. Those globals outlive the container, so the fixture clears the
// ones that could carry a stale value into the next test. It also replaces the window colour hook
// with one that records its argument here. Malformed chunks are judged by the load's result and
// its error text instead.
int32_t s_WindowColour = -1;

// The header goes in first, then the options. The default version 15 is above the 5 that option 23
// needs, so only a test that passes a lower number sees that option refused.
std::vector<uint8_t> Container(const Pack::Options& o, uint8_t version = 15)
{
    Pack::CContainerWriter w;
    Pack::Header h = Fixture::MinimalHeader();
    h.version = version;
    w.Add(h);
    w.Add(o);
    return w.Finish();
}

// Every option away from its default.
Pack::Options Flipped(int layout)
{
    Pack::Options o;
    o.layout = layout;
    o.fullScreen = true;
    o.option1 = true;
    o.audioEngine = true;
    o.option3 = true;
    o.showCursor = false;
    // The value fields and the window colour get numbers of their own (7, 8 and 9 for A, B and C),
    // so two words read in the wrong order show up as a mismatch.
    o.valueA = 7;
    o.option5 = o.option6 = true;
    o.windowColour = 0x123456;
    o.changeDisplayMode = true;
    o.colourDepth = 2;
    o.resolution = 5;
    o.frequency = 3;
    o.option8 = true;
    o.valueB = 8;
    o.altEnterSwitch = false;
    o.option10 = o.option11 = o.option12 = o.option13 = o.option14 = false;
    o.valueC = 9;
    o.pauseWhenInactive = true;
    o.option16 = false;
    o.option17 = true;
    o.valueD = 1;
    o.option18 = false;
    o.option20 = o.errorsAreFatal = o.missingVariablesFail = o.option23 = true;
    o.option24 = o.option25 = true;
    // The version names are in all lower and all upper case here and in mixed case in a later
    // test, which holds the lookup to ignoring case.
    o.constants = {{"SCREEN_W", "1280"}, {"versionmajor", "3"}, {"VERSIONMINOR", "14"}};
    return o;
}

class OptionsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The saved copy must be taken before the hook is replaced, or TearDown would put the
        // recording hook back.
        m_saved = g_LoadGameHooks;
        g_LoadGameHooks.Window_SetColour = [](int32_t c) { s_WindowColour = c; };
        // -1 means the hook has not been called; no colour written by these tests is negative.
        s_WindowColour = -1;
        // A true left by an earlier test must not pass for one read from this test's chunk.
        g_Options.option23 = false;
        g_Options.audioEngine = false;
        g_InAWindow = false;
        g_GameVersionMajor = g_GameVersionMinor = 0;
    }
    // Undoes what would leak into other tests of the same process: the recording hook, the window
    // flag one test raises and the audio engine option that Flipped turns on.
    void TearDown() override
    {
        g_LoadGameHooks = m_saved;
        g_InAWindow = false;
        g_Options.audioEngine = false;
    }
    LoadGameHooks m_saved;
};
} // namespace

TEST_F(OptionsTest, BothLayoutsReadBackEveryOptionAndTheConstants)
{
    for (int layout : {1, 2})
    {
        SCOPED_TRACE(testing::Message() << "layout " << layout);
        CLoadedContainer c(Container(Flipped(layout)));
        ASSERT_TRUE(c.fullPass) << c.log;
        const GameOptions& o = g_Options;
        EXPECT_TRUE(o.fullScreen);
        EXPECT_TRUE(o.option1);
        EXPECT_TRUE(o.audioEngine);
        EXPECT_TRUE(o.option3);
        EXPECT_FALSE(o.showCursor);
        EXPECT_EQ(o.valueA, 7);
        EXPECT_TRUE(o.option5 && o.option6);
        EXPECT_EQ(o.windowColour, 0x123456);
        // The colour has to arrive twice, stored in the options and handed to the window hook.
        EXPECT_EQ(s_WindowColour, 0x123456);
        EXPECT_TRUE(o.changeDisplayMode);
        EXPECT_EQ(o.colourDepth, 2);
        EXPECT_EQ(o.resolution, 5);
        EXPECT_EQ(o.frequency, 3);
        EXPECT_TRUE(o.option8);
        EXPECT_EQ(o.valueB, 8);
        EXPECT_FALSE(o.altEnterSwitch);
        EXPECT_FALSE(o.option10 || o.option11 || o.option12 || o.option13 || o.option14);
        EXPECT_EQ(o.valueC, 9);
        EXPECT_TRUE(o.pauseWhenInactive);
        EXPECT_FALSE(o.option16);
        EXPECT_TRUE(o.option17);
        EXPECT_EQ(o.valueD, 1);
        EXPECT_FALSE(o.option18);
        EXPECT_TRUE(o.option20 && o.errorsAreFatal && o.missingVariablesFail && o.option23);
        // Layout 1 has no words for options 24 and 25.
        EXPECT_EQ(o.option24, layout == 2);
        EXPECT_EQ(o.option25, layout == 2);
        // An ASSERT, because the constant arrays are indexed below. The two version constants
        // count as ordinary ones too, hence 3.
        ASSERT_EQ(Options_GetConstantCount(), 3);
        EXPECT_STREQ(o.ppConstantNames[0], "SCREEN_W");
        EXPECT_STREQ(o.ppConstantValues[0], "1280");
        EXPECT_EQ(g_GameVersionMajor, 3);
        EXPECT_EQ(g_GameVersionMinor, 14);
        EXPECT_TRUE(g_ShowErrors);
    }
}

// A version text beyond the 32-bit integers gives the nearest of them, not what is left of its low 32 bits.
TEST_F(OptionsTest, VersionTextsPastThirtyTwoBitsHoldToTheIntegerRange)
{
    // 4294967299 is 2^32 + 3, whose low 32 bits alone would give 3, and its negative would give
    // -3. 2147483648 is the first value above INT32_MAX. 12 shows that a text in range is left as
    // it is.
    const struct
    {
        const char* text;
        int32_t version;
    } cases[] = {{"4294967299", INT32_MAX}, {"-4294967299", INT32_MIN}, {"2147483648", INT32_MAX}, {"12", 12}};
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.text);
        Pack::Options o;
        o.layout = 2;
        o.constants = {{"VersionMajor", k.text}, {"VersionMinor", k.text}};
        CLoadedContainer c(Container(o));
        ASSERT_TRUE(c.fullPass) << c.log;
        EXPECT_EQ(g_GameVersionMajor, k.version);
        EXPECT_EQ(g_GameVersionMinor, k.version);
    }
}

TEST_F(OptionsTest, DefaultsApplyAtEveryFullPassAndShowErrorsComesBack)
{
    // Starts false, so the true expected below must have been set by a load.
    g_ShowErrors = false;
    {
        CLoadedContainer c(Container(Flipped(2)));
    }
    CLoadedContainer c(Fixture::MinimalContainer()); // its OPTN holds the writer's defaults
    EXPECT_TRUE(g_ShowErrors);
    // The version the game before it named in its constants is not this game's, which names none.
    EXPECT_EQ(g_GameVersionMajor, 0);
    EXPECT_EQ(g_GameVersionMinor, 0);
    // Called directly, so the values checked from here on are the function's own and not those the
    // minimal container's chunk supplied.
    Options_SetDefaults();
    const GameOptions& o = g_Options;
    EXPECT_FALSE(o.fullScreen);
    EXPECT_TRUE(o.showCursor);
    EXPECT_EQ(o.valueA, 100);
    EXPECT_EQ(o.windowColour, 0xFFFFFF);
    EXPECT_TRUE(o.altEnterSwitch && o.option10 && o.option14 && o.option16 && o.option18);
    EXPECT_EQ(o.valueD, 255);
    EXPECT_FALSE(o.errorsAreFatal || o.missingVariablesFail || o.pauseWhenInactive);
}

TEST_F(OptionsTest, LayoutTwoOfAnotherVersionChangesNothingAfterTheDefaults)
{
    Pack::Options o = Flipped(2);
    // Any value but 2 would do: the reader turns the chunk away before taking an option from it,
    // so valueA stays at the default 100 although the chunk says 7.
    o.layout2Version = 1;
    CLoadedContainer c(Container(o));
    EXPECT_TRUE(c.fullPass) << c.log; // the reader's answer is not looked at
    EXPECT_FALSE(g_Options.fullScreen);
    EXPECT_TRUE(g_Options.showCursor);
    EXPECT_EQ(g_Options.valueA, 100);
    EXPECT_EQ(Options_GetConstantCount(), 0);
    // The hook was not called, so neither the defaults nor the refused chunk set a window colour.
    EXPECT_EQ(s_WindowColour, -1);
}

TEST_F(OptionsTest, OptionTwentyThreeNeedsHeaderVersionFive)
{
    for (int layout : {1, 2})
    {
        // SetUp runs once per test, not once per pass, so the option is cleared again for each
        // layout.
        g_Options.option23 = false;
        CLoadedContainer c(Container(Flipped(layout), 4));
        ASSERT_TRUE(c.fullPass) << c.log;
        EXPECT_FALSE(g_Options.option23) << layout;
    }
}

TEST_F(OptionsTest, InAWindowForcesFullScreenOff)
{
    // Must be set before the container is constructed, since the load happens in the constructor.
    // The chunk itself asks for full screen.
    g_InAWindow = true;
    CLoadedContainer c(Container(Flipped(2)));
    EXPECT_FALSE(g_Options.fullScreen);
}

TEST_F(OptionsTest, PictureReferenceIsKeptOnlyInsideTheContainer)
{
    Pack::Options o;
    o.pictureRef = 8;
    {
        CLoadedContainer c(Container(o));
        // The reference is an offset from the container's first byte, so 8 becomes Base() + 8.
        EXPECT_EQ(g_Options.pPicture, c.Base() + 8);
    }
    // About 2 GB, far beyond the end of this small container, so the reference gives a null
    // pointer.
    o.pictureRef = 0x7FFFFFFF;
    CLoadedContainer c(Container(o));
    EXPECT_EQ(g_Options.pPicture, nullptr);
}

TEST_F(OptionsTest, ChunksTooShortOrConstantsOutsideTheContainerFail)
{
    Pack::Options many;
    many.constants = {{"A", "1"}};
    std::vector<std::vector<uint8_t>> broken;
    // Layout 2 cut to 40 bytes; layout 1 cut to 100 bytes; a constant count larger than the chunk; a
    // constant whose name lies outside.
    std::vector<uint8_t> l2(40, 0);
    // Words are little-endian: 0x80 in byte 3 sets the top bit of the first word, which marks
    // layout 2, and byte 4 holds the layout's version, 2. The all-zero l1 lacks the mark and is
    // read as layout 1.
    l2[3] = 0x80;
    l2[4] = 2;
    std::vector<uint8_t> l1(100, 0);
    std::vector<uint8_t> count(64, 0);
    count[3] = 0x80;
    count[4] = 2;
    // The constant count is the word at byte 60. 255 pairs of 8 bytes would need 2040 bytes, but
    // the chunk ends at 64.
    count[60] = 0xFF;
    std::vector<uint8_t> outside = count;
    outside[60] = 1;
    // One pair follows the count: the name's offset 0x7FFFFFF0, outside the container, and the
    // value's offset 8, inside it.
    outside.insert(outside.end(), {0xF0, 0xFF, 0xFF, 0x7F, 8, 0, 0, 0});
    for (const auto& data : {l2, l1, count, outside})
    {
        Pack::CContainerWriter w;
        w.Add(Fixture::MinimalHeader());
        // AddRaw stores the bytes as given, which lets the test write chunks that Add would not
        // produce.
        w.AddRaw("OPTN", data);
        CLoadedContainer c(w.Finish());
        EXPECT_FALSE(c.fullPass) << c.log;
        EXPECT_NE(c.log.find("Corrupt game data: "), std::string::npos) << c.log;
    }
}

// 100,000 constants all naming the first pair's texts, whose name is a megabyte: under a megabyte of chunk
// asking for 100 GB of copies.
TEST_F(OptionsTest, ConstantsSharingTextsFarMoreOftenThanTheContainerHoldsFail)
{
    Pack::Options o;
    o.constants.assign(100000, {"A", "1"});
    o.constants[0].name = std::string(1 << 20, 'n');
    std::vector<uint8_t> bytes = Container(o);
    // The pairs start right after the count word at byte 60.
    const size_t pairs = Fixture::ChunkData(bytes, "OPTN") + 64;
    // Pair 0 is the source, so copying starts at 1. Each pair is a name offset and a value offset:
    // pair 1 lies at pairs + 8 and pairs + 12.
    for (size_t i = 1; i < o.constants.size(); ++i)
    {
        Fixture::PutU32(bytes, pairs + 8 * i, Fixture::GetU32(bytes, pairs));
        Fixture::PutU32(bytes, pairs + 8 * i + 4, Fixture::GetU32(bytes, pairs + 4));
    }
    const std::string error = Fixture::CappedLoadError(bytes);
    EXPECT_NE(error.find("describe far more than the container holds"), std::string::npos) << error;
}

// The high-score table: order of insertion, the file form with its padding, and files that must not be
// taken (whole or not at all).
#include "Files/Run/Run_Score.h"
#include "Platform/MemoryManager.h"
#include "tests/fixtures/SaveArea.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

using Fixture::CSaveArea;

namespace
{
// Walks places from 1, not 0, so element 0 of the result is place 1. Comparing it with a list of
// ten scores checks the number of places as well as their order.
std::vector<int32_t> Scores()
{
    std::vector<int32_t> scores;
    for (int32_t place = 1; place <= HIGHSCORE_PLACES; ++place)
        scores.push_back(HighScore_GetScore(place));
    return scores;
}

// Stands in a visible text for a null name, since building a std::string from a null pointer is
// undefined. A test that wants to see the null itself calls HighScore_GetName directly.
std::string Name(int32_t place)
{
    const char* name = HighScore_GetName(place);
    return name != nullptr ? name : "<null>";
}

std::string Bytes(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Builds the four bytes of a file integer, lowest byte first: 300 is 0x12C and gives 2C 01 00 00.
// The cast to unsigned makes negative values shift as their two's complement bits, so -4 gives FC
// FF FF FF.
std::string Int(int32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[size_t(i)] = char(uint32_t(v) >> (8 * i));
    return s;
}

// The table is global to the process, so it is set up anew on both sides of each test; scores left
// by one test would otherwise shift the places another one expects.
class HighScore : public testing::Test
{
protected:
    void SetUp() override { HighScore_Init(); }
    void TearDown() override { HighScore_Init(); }
};
} // namespace

TEST_F(HighScore, ScoresGoBelowEqualOnesAndAFullTableOfHigherOnesStaysAsItIs)
{
    EXPECT_EQ(Name(1), "<nobody>");
    EXPECT_FALSE(HighScore_Changed());
    HighScore_Add("A", 5);
    HighScore_Add("B", 9);
    HighScore_Add("C", 7);
    EXPECT_EQ(Scores(), (std::vector<int32_t>{9, 7, 5, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Name(1) + Name(2) + Name(3) + Name(4), "BCA<nobody>");
    EXPECT_TRUE(HighScore_Changed());

    // A holds place 3 with the same 5, so D goes to place 4. HighScore_LastPlace counts from 0,
    // unlike the getters, and therefore gives 3.
    HighScore_Add("D", 5);
    EXPECT_EQ(Name(4), "D") << "an equal score stays above the new one";
    EXPECT_EQ(HighScore_LastPlace(), 3);

    // Places run from 1 to 10, so 0 and 11 are the nearest values outside on either side. The
    // score getter answers 0 there, which an empty place does too; only the null name tells the
    // two apart.
    for (int32_t place : {0, -1, 11, 1000})
    {
        EXPECT_EQ(HighScore_GetScore(place), 0) << place;
        EXPECT_EQ(HighScore_GetName(place), nullptr) << place;
    }

    // Also takes back the changed mark the scores above have set, so the last check of it speaks
    // of the zero score alone.
    HighScore_Init();
    HighScore_Add("zero", 0);
    EXPECT_EQ(Name(1), "<nobody>") << "0 is not higher than ten scores of 0";
    EXPECT_FALSE(HighScore_Changed());

    // After ten rounds the table holds 10 down to 1. The eleventh score goes on top and pushes the
    // 1 out.
    for (int32_t i = 1; i <= 11; ++i)
        HighScore_Add(std::to_string(i).c_str(), i);
    EXPECT_EQ(Scores(), (std::vector<int32_t>{11, 10, 9, 8, 7, 6, 5, 4, 3, 2})) << "place 10 drops out";
}

TEST_F(HighScore, TheFilePadsNamesToFourBytesAndReadsBack)
{
    // The two names cover both sides of the padding: 5 bytes need 3 more to reach 8, while 8 bytes
    // need none.
    HighScore_Add("FIVE5", 300);
    HighScore_Add("EIGHT888", 200);
    const std::string bytes = Bytes(HighScore_Serialise());
    // After the magic comes the length of the whole file, these 8 header bytes included, then ten
    // entries of name length, name, padding and score. The stored name length leaves the padding
    // out: it is 5 for FIVE5 although 8 bytes follow. Here each entry takes 4 + 8 + 4 bytes, so
    // the file has 8 + 10 * 16 = 168.
    std::string expected = "HISC" + Int(int32_t(bytes.size())) + Int(5) + "FIVE5" + "\xF0\xF0\xF0" + Int(300) +
                           Int(8) + "EIGHT888" + Int(200);
    for (int i = 0; i < 8; ++i)
        expected += Int(8) + "<nobody>" + Int(0);
    EXPECT_EQ(bytes, expected);

    CSaveArea area;
    HighScore_SaveIfChanged();
    EXPECT_EQ(CSaveArea::Read(area.save + "hiscore.dat"), expected);
    EXPECT_FALSE(HighScore_Changed());

    // Empties the table first, so the names and scores checked below can only have come from the
    // file.
    HighScore_Init();
    HighScore_Load();
    EXPECT_EQ(Name(1) + "," + Name(2) + "," + Name(3), "FIVE5,EIGHT888,<nobody>");
    EXPECT_EQ(HighScore_GetScore(1), 300);
    EXPECT_EQ(HighScore_GetScore(2), 200);
}

TEST_F(HighScore, ADamagedFileLeavesTheTableAsItWas)
{
    HighScore_Add("KEEP", 42);
    const std::string good = Bytes(HighScore_Serialise());
    std::string longName = good;
    // Offset 8, just after the magic and the total length, is where the first entry's name length
    // stands.
    longName.replace(8, 4, Int(257));
    std::string negative = good;
    negative.replace(8, 4, Int(-4));
    std::string lateDamage = good; // the last entry's name runs past the end
    // An empty place's entry is 16 bytes (length, the 8 bytes of "<nobody>", score), so this
    // overwrites the last name length. 200 is within the 256 allowed for a name, and the nine
    // entries before it are sound: a parser that stored entries as it read them would already have
    // put KEEP in the table.
    lateDamage.replace(good.size() - 16, 4, Int(200));
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"wrong magic", "HISX" + good.substr(4)},
        {"stored length larger than the file", good.substr(0, 4) + Int(int32_t(good.size()) + 1) + good.substr(8)},
        {"cut short", good.substr(0, good.size() - 1)},
        {"name longer than 256 bytes", longName},
        {"negative name length", negative},
        {"a late entry runs past the end", lateDamage},
        {"only the header", good.substr(0, 4) + Int(8)},
        {"empty", ""},
    };
    for (const Case& c : cases)
    {
        // OLD is in none of the damaged inputs, so finding it at place 1 afterwards shows that
        // nothing was taken over.
        HighScore_Init();
        HighScore_Add("OLD", 7);
        EXPECT_FALSE(HighScore_Parse(reinterpret_cast<const uint8_t*>(c.bytes.data()), int32_t(c.bytes.size())))
            << c.what;
        EXPECT_EQ(Name(1), "OLD") << c.what;
        EXPECT_EQ(HighScore_GetScore(1), 7) << c.what;
        EXPECT_EQ(Name(2), "<nobody>") << c.what;
    }
    // The undamaged bytes are accepted, so the refusals above come from the damage and not from
    // the bytes it was applied to.
    EXPECT_TRUE(HighScore_Parse(reinterpret_cast<const uint8_t*>(good.data()), int32_t(good.size())));
    EXPECT_EQ(Name(1), "KEEP");
}

TEST_F(HighScore, ClearingDoesNotCountAsAChangeSoTheFileOnDiskStays)
{
    CSaveArea area;
    HighScore_Add("SAVED", 10);
    HighScore_SaveIfChanged();
    const std::string before = CSaveArea::Read(area.save + "hiscore.dat");
    // The save before this has already taken back the changed mark. Clearing does not set it
    // again, so the second save finds nothing to write.
    HighScore_Clear();
    EXPECT_EQ(Name(1), "<nobody>");
    HighScore_SaveIfChanged();
    EXPECT_EQ(CSaveArea::Read(area.save + "hiscore.dat"), before);
}

TEST_F(HighScore, ALongNameIsCutToWhatTheFileKeepsSoTheTableReadsBack)
{
    CSaveArea area;
    // A two-byte character across byte 256 goes whole; a name of exactly 256 bytes stays as it is.
    const std::string longName = std::string(255, 'n') + "\xC3\xA9" + std::string(1000, 'x');
    const std::string fits(256, 'f');
    testing::internal::CaptureStdout();
    HighScore_Add(longName.c_str(), 20);
    HighScore_Add(fits.c_str(), 10);
    // The length is 255 + 2 + 1000 = 1257. A cut at 256 would keep the first byte of the two-byte
    // character without its second, so it falls back to 255. The capture spans both additions, so
    // the 256-byte name must print nothing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "highscore_add: a name of 1257 bytes is cut to 255\n");
    HighScore_SaveIfChanged();
    HighScore_Init();
    HighScore_Load();
    EXPECT_EQ(Name(1), std::string(255, 'n'));
    EXPECT_EQ(Name(2), fits);
    EXPECT_EQ(HighScore_GetScore(1), 20);
}

TEST_F(HighScore, AFileThatCannotBeWrittenIsTold)
{
    CSaveArea area;
    // A folder cannot be opened for writing even by root, whom permission bits alone would not
    // stop.
    ASSERT_EQ(mkdir((area.save + "hiscore.dat").c_str(), 0700), 0) << "a folder in the file's place";
    HighScore_Add("LOST", 5);
    testing::internal::CaptureStdout();
    HighScore_SaveIfChanged();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "High scores not saved: hiscore.dat could not be written (Is a directory)\n");
    // The mark is taken back after a failed save too.
    EXPECT_FALSE(HighScore_Changed());
}

TEST_F(HighScore, AnEmptyPlaceNameLongerThanTheFileKeepsDoesNotCostTheSavedScores)
{
    CSaveArea area;
    HighScore_SetText(&g_HighScoreDisplay.emptyName, std::string(300, 'e').c_str());
    // Puts the name just set into the empty places; REAL then takes the first of them.
    HighScore_Clear();
    HighScore_Add("REAL", 50);
    HighScore_SaveIfChanged();
    MemoryManager::Free(g_HighScoreDisplay.emptyName);
    // The global would otherwise keep pointing at freed memory. With the setting gone, the long
    // name seen after loading can only come from the file.
    g_HighScoreDisplay.emptyName = nullptr;
    HighScore_Init();
    HighScore_Load();
    EXPECT_EQ(Name(1), "REAL") << "the saved table reads back";
    EXPECT_EQ(HighScore_GetScore(1), 50);
    EXPECT_EQ(Name(2), std::string(256, 'e')) << "the empty places keep what the file holds";
}

// A game change starts the next game's table in the same process: the empty-place name and the display settings
// the game before it chose are not the new game's.
TEST_F(HighScore, TheNextGameStartsWithTheDefaultDisplaySettings)
{
    HighScore_SetText(&g_HighScoreDisplay.caption, "Best");
    HighScore_SetText(&g_HighScoreDisplay.emptyName, "---");
    HighScore_SetText(&g_HighScoreDisplay.fontName, "Mono");
    g_HighScoreDisplay.fontSize = 30;
    g_HighScoreDisplay.border = false;
    HighScore_Clear();
    // Shows that the setting had taken hold; without this, the default name after HighScore_Init
    // would prove nothing.
    EXPECT_EQ(Name(1), "---");
    HighScore_Init();
    EXPECT_EQ(Name(1), "<nobody>");
    EXPECT_EQ(g_HighScoreDisplay.caption, nullptr);
    EXPECT_EQ(g_HighScoreDisplay.fontName, nullptr);
    EXPECT_EQ(g_HighScoreDisplay.fontSize, 10);
    EXPECT_TRUE(g_HighScoreDisplay.border);
}

// A hiscore.dat that is there but cannot be read (here one too long to read whole) leaves the table empty;
// saved over, it would be replaced by this run's scores alone and every score it held would be lost.
TEST_F(HighScore, AFileThatIsThereButCannotBeReadIsNotSavedOver)
{
    CSaveArea area;
    const std::string path = area.save + "hiscore.dat";
    HighScore_Add("KEPT", 90);
    CSaveArea::Write(path, Bytes(HighScore_Serialise()));
    // Lengthens the file to 3221225472 bytes, more than a signed 32-bit length can hold
    // (2147483647). The added part reads as zeros, and the good table still stands at the start.
    // The LL is needed because 3 << 30 does not fit an int.
    ASSERT_EQ(truncate(path.c_str(), 3LL << 30), 0);
    HighScore_Init();
    HighScore_Load();
    EXPECT_EQ(HighScore_GetScore(1), 0) << "nothing of it was read";
    // Sets the changed mark, so that the save has something to write and must hold back because of
    // the file.
    HighScore_Add("NEW", 5);
    testing::internal::CaptureStdout();
    HighScore_SaveIfChanged();
    const std::string told = testing::internal::GetCapturedStdout();
    EXPECT_NE(told.find("hiscore.dat"), std::string::npos) << told;
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 3LL << 30) << "the file is left as it was";

    // The next game's table is its own: a file it can read is saved over as usual.
    ASSERT_EQ(unlink(path.c_str()), 0);
    HighScore_Init();
    HighScore_Load();
    HighScore_Add("NEXT", 6);
    HighScore_SaveIfChanged();
    EXPECT_NE(CSaveArea::Read(path).find("NEXT"), std::string::npos);
}

// A hiscore.dat that is read but is no table the runner wrote is not taken, and the console says so: the
// player otherwise sees every score gone without a word. A missing file is simply none saved yet.
TEST_F(HighScore, ADamagedFileIsToldWhenItIsLoaded)
{
    CSaveArea area;
    const std::string path = area.save + "hiscore.dat";
    HighScore_Add("GOOD", 11);
    const std::string good = Bytes(HighScore_Serialise());
    struct Case
    {
        const char* what;
        // Tells a missing file from an empty one, which have the same bytes here but differ in
        // whether the console speaks.
        bool present;
        std::string bytes;
        bool told;
    };
    const Case cases[] = {
        {"missing", false, "", false},
        {"good", true, good, false},
        {"wrong magic", true, "HISX" + good.substr(4), true},
        {"cut short", true, good.substr(0, good.size() - 1), true},
        {"empty", true, "", true},
    };
    for (const Case& c : cases)
    {
        // Takes away the file of the case before. The result is not checked, as in the first round
        // there is nothing to remove.
        unlink(path.c_str());
        if (c.present) CSaveArea::Write(path, c.bytes);
        HighScore_Init();
        testing::internal::CaptureStdout();
        HighScore_Load();
        const std::string told = testing::internal::GetCapturedStdout();
        EXPECT_EQ(told.find("hiscore.dat") != std::string::npos, c.told) << c.what << ": " << told;
        EXPECT_EQ(HighScore_GetScore(1), c.bytes == good ? 11 : 0) << c.what;
    }
}

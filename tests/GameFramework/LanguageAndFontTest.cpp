// Language files read into the text table with English as the fallback, the language chosen from the
// system's, the languages' own names, and the font chosen for a kind of text by language group and class.
#include "tests/GameFramework/FrameworkWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace Game;

class Languages : public FrameworkWorld
{
protected:
    // The language folder in the save area, which the file layer searches before the program folder.
    void WriteLanguage(const std::string& name, const std::string& text)
    {
        std::filesystem::create_directories(SaveArea() + "languages");
        std::ofstream(SaveArea() + "languages/" + name, std::ios::binary) << text;
    }
};

TEST_F(Languages, TheSystemLanguagePicksTheRow)
{
    const struct
    {
        const char* language;
        const char* region;
        double row;
    } cases[] = {{"en", "US", 3}, {"fr", "FR", 4},  {"de", "AT", 5},  {"it", "IT", 6},  {"ja", "JP", 7},
                 {"pl", "PL", 9}, {"pt", "BR", 10}, {"ru", "RU", 12}, {"es", "MX", 13}, {"sv", "SE", 14},
                 {"zh", "CN", 0}, {"zh", "tw", 1},  {"zh", "TW", 1},  {"zh", "HK", 1},  {"zh", "mo", 1},
                 {"nl", "NL", 3}, {"--", "--", 3},  {"ko", "KR", 3}};
    for (const auto& c : cases)
    {
        g_Fake.language = c.language;
        g_Fake.region = c.region;
        Run(Script::scr_lang_init);
        EXPECT_EQ(Global(VAR(LANG_DATA)), c.row) << c.language << "-" << c.region;
    }
}

TEST_F(Languages, NativeNamesAndTheUnknownIndex)
{
    const std::pair<Value, const char*> cases[] = {{3.7, "ENGLISH"}, {0, "简体中文"}, {16, "УКРАЇНСЬКИЙ"}, {13, "ESPAÑOL"},
                                                   {17, "ENGLISH?"}, {-1, "ENGLISH?"}, {-0.5, "简体中文"}};
    for (const auto& [index, name] : cases)
    {
        const Value result = Run(Script::scr_lang_name, {index});
        ASSERT_NE(result.Text(), nullptr);
        EXPECT_STREQ(result.Text(), name) << index.Real();
    }
}

TEST_F(Languages, FilesLoadIntoRowsWithEnglishForTheMissingOnes)
{
    if (!FilesAvailable()) GTEST_SKIP() << "the runner has no text-file built-ins yet";
    std::string german;
    for (int i = 0; i < 230; ++i)
        german += (i == 1 ? std::string("EINS|ZWEI") : "DE" + std::to_string(i)) + "\n";
    WriteLanguage("l_german.txt", german);
    g_Fake.language = "de";
    Run(Script::scr_lang_init);
    EXPECT_EQ(Global(VAR(LANG_DATA)), 5);
    // A "|" inside a line makes two texts and moves the later lines up by one.
    EXPECT_EQ(Text(VAR(LANG_CURRENT), 5, 0), "DE0");
    EXPECT_EQ(Text(VAR(LANG_CURRENT), 5, 1), "EINS");
    EXPECT_EQ(Text(VAR(LANG_CURRENT), 5, 2), "ZWEI");
    EXPECT_EQ(Text(VAR(LANG_CURRENT), 5, 3), "DE2");
    // The shipped English file fills its row, and a language whose file is missing reads the same texts.
    const std::string english = Text(VAR(LANG_CURRENT), 3, 5);
    EXPECT_NE(english, "<not a text>");
    EXPECT_FALSE(english.empty());
    Run(Script::scr_achievements_init);
    EXPECT_EQ(Text(VAR(ACHIEVEMENT_ARRAY), 0, 2), "DE107");
    bool reported = false;
    for (const std::string& line : g_Fake.debugLines)
        reported |= line.rfind("FROM FILE: DE0|EINS|ZWEI|DE2|", 0) == 0;
    EXPECT_TRUE(reported) << "the loaded text goes to the debug output";
}

TEST_F(Languages, AShortFileTakesTheMissingTextsFromEnglish)
{
    if (!FilesAvailable()) GTEST_SKIP() << "the runner has no text-file built-ins yet";
    WriteLanguage("l_swedish.txt", "A\nB\n\nC");
    Run(Script::scr_lang_init);
    EXPECT_EQ(Text(VAR(LANG_CURRENT), 14, 0), "A");
    EXPECT_EQ(Text(VAR(LANG_CURRENT), 14, 2), "");
    EXPECT_EQ(Text(VAR(LANG_CURRENT), 14, 3), "C");
    EXPECT_EQ(Text(VAR(LANG_CURRENT), 14, 229), Text(VAR(LANG_CURRENT), 3, 229));
    const Value load = Run(Script::scr_lang_load, {"l_swedish.txt"});
    EXPECT_STREQ(load.Text(), "A|B||C|");
    EXPECT_STREQ(Run(Script::scr_lang_load, {"l_klingon.txt"}).Text(), "NOT FOUND");
}

TEST_F(Languages, AFileOfMoreTextsThanARowHoldsKeepsToItsOwnRow)
{
    if (!FilesAvailable()) GTEST_SKIP() << "the runner has no text-file built-ins yet";
    // A row of the table holds 32000 texts: the texts past them are dropped, not written over the start of
    // the next language's row, which would show them in place of its own or of English.
    std::string english;
    for (int i = 0; i < 31999; ++i)
        english += "EN" + std::to_string(i) + "\n";
    WriteLanguage("l_english.txt", english + "EN31999|SPILL0|SPILL1|SPILL2\n");
    WriteLanguage("l_french.txt", "FR0\nFR1\n");
    WriteLanguage("l_ukranian.txt", english + "UK|SPILL0\n");
    Run(Script::scr_lang_init);
    EXPECT_EQ(Text(VAR(LANG_CURRENT), 3, 2), "EN2");
    EXPECT_EQ(Text(VAR(LANG_CURRENT), 3, 31999), "EN31999");
    EXPECT_EQ(Text(VAR(LANG_CURRENT), 4, 0), "FR0");
    EXPECT_EQ(Text(VAR(LANG_CURRENT), 4, 2), "EN2") << "French lacks it: English stands in";
    EXPECT_EQ(Call(BUILTIN(array_height_2d), m_pSelf, m_pSelf, {GetGlobal(VAR(LANG_CURRENT))}).Real(), 17);
    EXPECT_NE(std::find(g_Fake.debugLines.begin(), g_Fake.debugLines.end(),
                        "l_english.txt has more than 32000 texts: the rest are dropped"),
              g_Fake.debugLines.end());

    // Nor are the lines past a row's worth read: a file of millions of empty lines would stall the start (and
    // held most of a gigabyte).
    WriteLanguage("l_german.txt", std::string(40000, '\n'));
    const Value load = Run(Script::scr_lang_load, {"l_german.txt"});
    ASSERT_NE(load.Text(), nullptr);
    EXPECT_EQ(std::string(load.Text()), std::string(32000, '|'));
    EXPECT_NE(std::find(g_Fake.debugLines.begin(), g_Fake.debugLines.end(),
                        "languages\\l_german.txt has more than 32000 lines: the rest are not read"),
              g_Fake.debugLines.end());
}

class FontChoice : public FrameworkWorld
{
};

TEST_F(FontChoice, KindLanguageGroupAndClassSelectTheFont)
{
    // One language of each group: default (English), 1 (German), 2 (Japanese), 3 (Russian).
    const double languages[4] = {3, 5, 7, 12};
    const double classes[4] = {15, 25, 50, 100};
    const struct
    {
        const char* kind;
        int fonts[4][4]; // [group][class]
    } kinds[] = {
        {"FONT_COMBO_HUGE", {{0, 0, 0, 0}, {8, 2, 6, 5}, {8, 3, 6, 5}, {8, 4, 6, 5}}},
        {"FONT_DEFAULT_LARGE", {{8, 7, 6, 5}, {8, 18, 6, 5}, {8, 21, 6, 5}, {8, 24, 6, 5}}},
        {"FONT_DEFAULT_MEDIUM", {{12, 11, 10, 9}, {12, 19, 10, 9}, {12, 22, 10, 9}, {12, 25, 10, 9}}},
        {"FONT_DEFAULT_SMALL", {{16, 15, 14, 13}, {16, 20, 14, 13}, {16, 23, 14, 13}, {16, 26, 14, 13}}},
        {"CREDITS", {{16, 16, 16, 16}, {16, 16, 16, 16}, {16, 16, 16, 16}, {16, 16, 16, 16}}},
    };
    for (const auto& kind : kinds)
        for (int group = 0; group < 4; ++group)
            for (int c = 0; c < 4; ++c)
            {
                SetGlobal(VAR(LANG_DATA), languages[group]);
                SetGlobal(VAR(ASSET_TYPE), classes[c]);
                EXPECT_EQ(Run(Script::scr_font_scale, {kind.kind}).Real(), kind.fonts[group][c])
                    << kind.kind << " language " << languages[group] << " class " << classes[c];
                EXPECT_EQ(Get(m_pSelf, VAR(which_font)).Real(), kind.fonts[group][c]);
            }
    // Every language sits in its group; values outside the table are English.
    const std::pair<double, int> groups[] = {{2, 18}, {6, 18}, {14, 18}, {0, 21}, {1, 21}, {4, 21}, {8, 21}, {10, 21},
                                             {13, 21}, {9, 24}, {11, 24}, {15, 24}, {16, 24}, {17, 7}, {-1, 7}};
    SetGlobal(VAR(ASSET_TYPE), 25);
    for (const auto& [language, font] : groups)
    {
        SetGlobal(VAR(LANG_DATA), language);
        EXPECT_EQ(Run(Script::scr_font_scale, {"FONT_DEFAULT_LARGE"}).Real(), font) << language;
    }
}

TEST_F(FontChoice, AnUnknownKindOrClassReturnsTheKindText)
{
    SetGlobal(VAR(LANG_DATA), 3);
    SetGlobal(VAR(ASSET_TYPE), 25);
    EXPECT_STREQ(Run(Script::scr_font_scale, {"FONT_TINY"}).Text(), "FONT_TINY");
    SetGlobal(VAR(ASSET_TYPE), 30);
    EXPECT_STREQ(Run(Script::scr_font_scale, {"FONT_DEFAULT_SMALL"}).Text(), "FONT_DEFAULT_SMALL");
    EXPECT_EQ(Run(Script::scr_font_scale, {Value()}).Real(), -1) << "no kind at all: the default font";
}

TEST_F(FontChoice, TheOlderFormHasTwoGroupsAndOneComboFont)
{
    SetGlobal(VAR(ASSET_TYPE), 25);
    const struct
    {
        double language;
        const char* kind;
        int font;
    } cases[] = {{5, "FONT_COMBO_HUGE", 0}, {9, "FONT_DEFAULT_LARGE", 18}, {12, "FONT_DEFAULT_SMALL", 23},
                 {3, "FONT_DEFAULT_MEDIUM", 11}, {7, "CREDITS", 16}};
    for (const auto& c : cases)
    {
        SetGlobal(VAR(LANG_DATA), c.language);
        EXPECT_EQ(Run(Script::scr_font_scale_OLD, {c.kind}).Real(), c.font) << c.kind << " " << c.language;
    }
}

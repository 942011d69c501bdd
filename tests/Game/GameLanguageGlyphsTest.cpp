// Every text of the seventeen language files can be drawn: each character has a glyph in the fonts that its
// language's group draws with, the language names in every group font, and the closing and combo lines in
// the group's combo font. Han, kana and Hangul are real full-width glyphs, not the missing-glyph box.
#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_Main.h"
#include "tests/Game/GameWorld.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
struct Language
{
    const char* file;
    std::vector<int32_t> fonts; // large, medium, small of class 25, then the combo font
};

// The font groups of the language rows (the font choice by language group).
const Language kLanguages[] = {
    {"l_chinese_s.txt", {21, 22, 23, 3}}, {"l_chinese_t.txt", {21, 22, 23, 3}}, {"l_dutch.txt", {18, 19, 20, 2}},
    {"l_english.txt", {7, 11, 15, 0}},    {"l_french.txt", {21, 22, 23, 3}},    {"l_german.txt", {18, 19, 20, 2}},
    {"l_italian.txt", {18, 19, 20, 2}},   {"l_japanese.txt", {21, 22, 23, 3}},  {"l_korean.txt", {21, 22, 23, 3}},
    {"l_polish.txt", {24, 25, 26, 4}},    {"l_portuguese.txt", {21, 22, 23, 3}}, {"l_romanian.txt", {24, 25, 26, 4}},
    {"l_russian.txt", {24, 25, 26, 4}},   {"l_spanish.txt", {21, 22, 23, 3}},   {"l_swedish.txt", {18, 19, 20, 2}},
    {"l_turkish.txt", {24, 25, 26, 4}},   {"l_ukranian.txt", {24, 25, 26, 4}},
};

std::vector<std::u32string> Lines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::u32string> lines;
    for (std::string line; std::getline(in, line);)
    {
        std::u32string codes;
        for (size_t i = 0; i < line.size();)
        {
            const unsigned char c = static_cast<unsigned char>(line[i]);
            const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : 3;
            char32_t code = extra == 0 ? c : c & (0x3F >> extra);
            for (int k = 1; k <= extra && i + size_t(k) < line.size(); ++k)
                code = (code << 6) | (static_cast<unsigned char>(line[i + size_t(k)]) & 0x3F);
            codes.push_back(code);
            i += size_t(extra) + 1;
        }
        lines.push_back(codes);
    }
    return lines;
}

std::string Hex(char32_t c)
{
    std::ostringstream s;
    s << "U+" << std::hex << std::uppercase << uint32_t(c);
    return s.str();
}

class GameLanguageGlyphs : public GameWorld
{
};
} // namespace

TEST_F(GameLanguageGlyphs, EveryCharacterOfEveryLanguageHasAGlyphInItsFonts)
{
    Load();
    const std::string folder = std::string(SKARNHOLD_SOURCE_DIR) + "/game/assets/languages/";
    int32_t wide = 0;
    for (const Language& language : kLanguages)
    {
        SCOPED_TRACE(language.file);
        const std::vector<std::u32string> lines = Lines(folder + language.file);
        ASSERT_GE(lines.size(), 230u) << "every text id the game uses has its line";
        for (size_t id = 0; id < lines.size(); ++id)
            for (char32_t c : lines[id])
            {
                if (c < 32) continue;
                std::vector<int32_t> fonts(language.fonts.begin(), language.fonts.begin() + 3);
                if (id == 210 || id == 216 || id == 229) fonts.push_back(language.fonts[3]);
                // The language menu shows every language's name in the current language's fonts.
                if (id == 0)
                    for (int32_t f = 18; f <= 26; ++f)
                        fonts.push_back(f);
                for (int32_t f : fonts)
                {
                    CFontVT* font = Font_Data(f);
                    ASSERT_NE(font, nullptr) << "font " << f;
                    const FontGlyph* glyph = font->FindGlyph(static_cast<uint16_t>(c));
                    ASSERT_NE(glyph, nullptr) << Hex(c) << " of line " << id << " in font " << Font_GetName(f);
                    // Han, kana and Hangul fill the em square; the missing-glyph box is narrower.
                    if (c >= 0x3040 && c < 0xFF00)
                    {
                        EXPECT_GE(glyph->advance, font->GetSize() * 9 / 10)
                            << Hex(c) << " in " << Font_GetName(f) << " is not a full-width glyph";
                        ++wide;
                    }
                }
            }
    }
    EXPECT_GT(wide, 0) << "the Chinese, Japanese and Korean texts are written in their own scripts";
}

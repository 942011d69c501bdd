// Text end to end: the runner with the test link as a real process draws a container font's glyphs centred,
// wrapped and with the fallback box and saves the screen; with the debug overlay on it reports the measured
// frame rates at exit.
#include "tests/fixtures/CallsGame.h"
#include "tests/fixtures/ContainerRun.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
// Glyph cells on a 64 x 16 sheet: A red, B green, the box of 9647 blue; every glyph 8 x 12, advancing 10.
constexpr uint32_t kRed = 0xFF0000u, kGreen = 0x00FF00u, kBlue = 0x0000FFu;

std::vector<uint8_t> Sheet()
{
    std::vector<uint8_t> rgba(64 * 16 * 4, 0);
    auto fill = [&](int32_t x0, uint32_t rgb)
    {
        for (int32_t y = 0; y < 12; ++y)
            for (int32_t x = x0; x < x0 + 8; ++x)
            {
                uint8_t* p = &rgba[size_t(y * 64 + x) * 4];
                p[0] = uint8_t(rgb >> 16);
                p[1] = uint8_t(rgb >> 8);
                p[2] = uint8_t(rgb);
                p[3] = 0xFF;
            }
    };
    fill(0, kRed);
    fill(16, kGreen);
    fill(32, kBlue);
    return Pack::MakePng(64, 16, rgba);
}

Pack::Glyph G(uint16_t character, int16_t x)
{
    Pack::Glyph g;
    g.character = character;
    g.x = x;
    g.width = character == ' ' ? 0 : 8;
    g.height = 12;
    g.advance = 10;
    return g;
}

std::vector<uint8_t> TextGame()
{
    Fixture::CallsScene scene;
    // The window takes the room's size here: one room pixel is one screen pixel.
    scene.width = 640;
    scene.height = 480;
    scene.assets = [](Pack::CContainerWriter& w)
    {
        Pack::Font font;
        font.name = "fnt_test";
        font.displayName = "Test";
        font.firstWord = 32;
        font.last = 9647;
        font.page = 0;
        font.glyphs = {G(' ', 48), G('A', 0), G('B', 16), G(9647, 32)};
        w.AddFonts({font});
        w.AddTexturePages({Pack::TexturePage{0, 0, 64, 16, 0, 0, 64, 16, 64, 16, 0}});
        w.AddTextures({Pack::Texture{0, Sheet()}});
    };
    return Fixture::CallsGame(scene);
}

const std::vector<std::string> kTextCalls = {
    "Draw0 * draw_set_font 0",
    "Draw0 * draw_set_colour 16777215",
    "Draw0 * draw_set_halign 1",
    "Draw0 * draw_text 100 20 \"AB\"",
    "Draw0 * draw_set_halign 0",
    "Draw0 * draw_text_ext 20 60 \"AB BA\" -1 30",
    "Draw0 * draw_text 20 100 \"AC\"",
    "Step 3 screen_save \"shot.png\"",
    "Step 110 game_end",
};

class TextProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Fixture::TestRunnerBuilt()) GTEST_SKIP() << "skarnhold-testrunner is not built beside the tests";
    }
};
} // namespace

TEST_F(TextProcess, ContainerFontTextIsDrawnWhereTheLayoutPutsItAndSaved)
{
    Fixture::CProcessSaveArea save;
    Fixture::RunOptions options;
    // The Debug key does what "-debug" does (which counts only before "-game"): the timing bars each frame.
    const std::string ini = "[DEFAULT]\nDebug=1\n";
    options.files = {{"calls.txt", Fixture::CallsFile(kTextCalls)},
                     {"options.ini", std::vector<uint8_t>(ini.begin(), ini.end())}};
    const Fixture::RunResult run = Fixture::RunProcessOn(TextGame(), options);
    EXPECT_EQ(run.exitCode, 0) << run.err << run.output;
    const Fixture::SavedImage shot = Fixture::DecodeSaved(save.Read("shot.png"));
    ASSERT_EQ(shot.width, 640) << run.output << run.debugLog;
    ASSERT_EQ(shot.height, 480);
    struct Expect
    {
        int32_t x, y;
        uint32_t colour;
        const char* what;
    };
    // Glyph centres: a glyph drawn at (x, y) covers x .. x + 8 and y .. y + 12.
    const Expect expected[] = {
        {94, 26, kRed, "centred: AB is 20 wide, so A starts at 100 - 10"},
        {104, 26, kGreen, "and B one advance later"},
        {24, 66, kRed, "wrapped: the first line holds AB"},
        {34, 66, kGreen, ""},
        {24, 78, kGreen, "the second line holds BA, one line height lower"},
        {34, 78, kRed, ""},
        {44, 66, 0x000000u, "nothing past the wrap width"},
        {24, 106, kRed, "A"},
        {34, 106, kBlue, "a character the font lacks shows the box of 9647"},
    };
    for (const Expect& e : expected)
        EXPECT_EQ(shot.At(e.x, e.y), e.colour) << e.what << " at (" << e.x << ", " << e.y << ")";

    // The overlay ended more than a hundred frames: the report at exit holds measured rates.
    const std::string all = run.out + run.debugLog;
    const size_t report = all.find("minFPS, maxFPS, avgFPS\n");
    ASSERT_NE(report, std::string::npos) << all;
    int32_t low = 0, high = 0, average = 0;
    ASSERT_EQ(std::sscanf(all.c_str() + report + 23, "%d, %d, %d", &low, &high, &average), 3);
    EXPECT_GT(low, 0);
    EXPECT_LE(low, high);
    EXPECT_LT(high, 2147483647);
}

// One-call text drawing (outline copies, scaling, fonts by use name, language placeholders) and bar meters.
#include "tests/GameEntities/EntitiesWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Game;

// Checks text and meter drawing by the calls the scripts make: their order, positions, colours and
// fonts. SetUp records the drawing builtins under short names, lets scr_font_scale answer 42 and
// fixes the layout scales; a test then runs a script on m_Hud and looks up the recorded calls by
// name. The log grows through a test, so one that draws repeatedly either clears it with ClearLog
// or tells the calls apart by their index.
class TextAndMeter : public EntitiesWorld
{
protected:
    void SetUp() override
    {
        EntitiesWorld::SetUp();
        for (auto [record, name] : {std::pair{&BUILTIN(draw_text_ext_transformed_colour), "text"},
                                    {&BUILTIN(draw_set_font), "font"},
                                    {&BUILTIN(draw_set_halign), "halign"},
                                    {&BUILTIN(draw_set_valign), "valign"},
                                    {&BUILTIN(draw_set_colour), "colour"},
                                    {&BUILTIN(draw_set_alpha), "alpha"},
                                    {&BUILTIN(draw_rectangle), "rectangle"}})
            Record(*record, name);
        RecordScript(Script::scr_font_scale, "scr_font_scale", 42);
        // Neither scale is 1, so a forgotten conversion shows up in the recorded numbers.
        SetGlobal(VAR(RULER_PIXEL), 2);
        SetGlobal(VAR(GUI_SCALE), 0.5);
        SetGlobal(VAR(FONT_OUTLINE_QUALITY), 4);
        m_Hud = Create(Object::obj_graphics_scale);
    }
    void Text(std::initializer_list<Value> arguments) { Run(m_Hud, Script::scr_draw_text_exe, arguments); }

    CInstance* m_Hud = nullptr;
};

TEST_F(TextAndMeter, OutlineCopiesGoRoundTheTextBeforeItIsDrawnOnTop)
{
    // x, y, halign, valign, text, colour, alpha, outline, outline colour, font, xscale, yscale, angle, width
    Text({100.4, 50.6, 1, 2, 1234, 255, 0.8, 1.5, 7, "FONT_DEFAULT_LARGE", 2, 3, 10, 300});
    const std::vector<Recorded> draws = Calls("text");
    ASSERT_EQ(draws.size(), 5u) << "four diagonal copies and the text";
    // Signs of the offsets in drawing order; each is multiplied by 3 / sqrt(2), about 2.12, to lie
    // 3 away on the diagonal.
    const double offsets[4][2] = {{1, -1}, {-1, -1}, {-1, 1}, {1, 1}};
    for (size_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        const Recorded& d = draws[i];
        const bool copy = i < 4;
        // Outline 1.5 layout pixels of 2: a copy 3 away at 45, 135, 225 and 315 degrees (y grows downwards).
        const double dx = copy ? offsets[i][0] * 3 / std::sqrt(2.0) : 0, dy = copy ? offsets[i][1] * 3 / std::sqrt(2.0) : 0;
        // Rounding comes after the offset is added: the first copy has x 100.4 + 2.12 = 102.52,
        // drawn at 103, where rounding 100.4 first would end at 102.
        EXPECT_EQ(d.Real(0), std::nearbyint(100.4 + dx));
        EXPECT_EQ(d.Real(1), std::nearbyint(50.6 + dy));
        EXPECT_EQ(d.Text(2), "1234") << "a number is drawn as its text";
        EXPECT_EQ(d.Real(3), -1);
        // The width is divided by GUI_SCALE, 300 / 0.5 = 600, while the text scales are multiplied
        // by it: 2 becomes 1 and 3 becomes 1.5.
        EXPECT_EQ(d.Real(4), 600) << "the width is in layout units";
        EXPECT_EQ(d.Real(5), 1);
        EXPECT_EQ(d.Real(6), 1.5);
        EXPECT_EQ(d.Real(7), 10);
        // Arguments 8 to 11 are the four corner colours, set alike so that the text has no
        // gradient.
        for (size_t corner = 8; corner < 12; ++corner)
            EXPECT_EQ(d.Real(corner), copy ? 7 : 255);
        EXPECT_EQ(d.Real(12), 0.8);
    }
    // The font is looked up and set once for all five draws.
    ASSERT_EQ(Calls("scr_font_scale").size(), 1u);
    EXPECT_EQ(Calls("scr_font_scale")[0].Text(0), "FONT_DEFAULT_LARGE");
    ASSERT_EQ(Calls("font").size(), 1u);
    EXPECT_EQ(Calls("font")[0].Real(0), 42);
    EXPECT_EQ(Calls("halign")[0].Real(0), 1);
    EXPECT_EQ(Calls("valign")[0].Real(0), 2);
    EXPECT_TRUE(Calls("colour").empty() && Calls("alpha").empty()) << "colour and alpha are left alone";
}

TEST_F(TextAndMeter, OutlineQualityAndThinOutlines)
{
    SetGlobal(VAR(FONT_OUTLINE_QUALITY), 32);
    Text({0, 0, 0, 0, "x", 0, 1, 1, 0, "", 1, 1, 0, -1});
    EXPECT_EQ(Calls("text").size(), 33u);
    // -1 means no wrapping and must skip the division, which would turn it into -2.
    EXPECT_EQ(Calls("text").back().Real(4), -1) << "no wrapping stays -1";
    EXPECT_TRUE(Calls("font").empty()) << "an empty font name keeps the current font";

    ClearLog();
    // 0.25 times the RULER_PIXEL of 2 is exactly 0.5, the largest outline that still draws no
    // copies.
    Text({0, 0, 0, 0, "x", 0, 1, 0.25, 0, 5, 1, 1, 0, 0});
    EXPECT_EQ(Calls("text").size(), 1u) << "half a pixel or less draws no outline";
    EXPECT_EQ(Calls("text")[0].Real(4), 0) << "width 0 is divided as well";
    ASSERT_EQ(Calls("scr_font_scale").size(), 1u);
    EXPECT_EQ(Calls("scr_font_scale")[0].Text(0), "5") << "a number as font name goes as its text";

    ClearLog();
    SetGlobal(VAR(FONT_OUTLINE_QUALITY), -4);
    // An outline of 3 is thick enough to be drawn, so only the negative quality can be what
    // suppresses the copies.
    Text({0, 0, 0, 0, "x", 0, 1, 3, 0, "", 1, 1, 0, -1});
    EXPECT_EQ(Calls("text").size(), 1u) << "a quality that is no count draws no copies rather than never ending";
}

TEST_F(TextAndMeter, PlaceholdersAreReplacedOnlyWhenExact)
{
    // LANG_DATA holds the row of the current language in LANG_CURRENT; the column is the id of the
    // text.
    const int32_t row = ToIndex(GetGlobalReal(VAR(LANG_DATA)));
    SetGlobalAt(VAR(LANG_CURRENT), row, 193, "Build it!");
    Text({0, 0, 0, 0, "REPLACE:TEXT_FOUL_CREATE1", 0, 1, 0, 0, "", 1, 1, 0, -1});
    // The trailing space spoils the match, so the token is drawn as it stands.
    Text({0, 0, 0, 0, "REPLACE:TEXT_FOUL_CREATE1 ", 0, 1, 0, 0, "", 1, 1, 0, -1});
    ASSERT_EQ(Calls("text").size(), 2u);
    EXPECT_EQ(Calls("text")[0].Text(2), "Build it!");
    EXPECT_EQ(Calls("text")[1].Text(2), "REPLACE:TEXT_FOUL_CREATE1 ");

    // Each placeholder has its own text of the current language.
    const struct
    {
        const char* token;
        int32_t id;
    } tokens[] = {{"REPLACE:TEXT_FOUL_DEFAULT1", 190}, {"REPLACE:TEXT_FOUL_DEFAULT2", 191},
                  {"REPLACE:TEXT_FOUL_DEFAULT3", 192}, {"REPLACE:TEXT_FOUL_CREATE1", 193},
                  {"REPLACE:TEXT_FOUL_CREATE2", 194},  {"REPLACE:TEXT_FOUL_CREATE3", 195}};
    // Every text carries its own id, so a token tied to a wrong column gives a visible mismatch.
    for (const auto& t : tokens)
        SetGlobalAt(VAR(LANG_CURRENT), row, t.id, ("text " + std::to_string(t.id)).c_str());
    for (const auto& t : tokens)
    {
        ClearLog();
        Text({0, 0, 0, 0, t.token, 0, 1, 0, 0, "", 1, 1, 0, -1});
        ASSERT_EQ(Calls("text").size(), 1u);
        EXPECT_EQ(Calls("text")[0].Text(2), "text " + std::to_string(t.id)) << t.token;
    }
}

TEST_F(TextAndMeter, MeterFillColourFollowsThePercentage)
{
    struct Case
    {
        double current, colour;
    };
    // Background 1, max 2, full 3, half 4, low 5; the meter runs 0 to 200.
    const Case cases[] = {{0, 5}, {40, 5}, {41, 4}, {100, 4}, {101, 3}, {199, 3}, {200, 2}, {240, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.current);
        ClearLog();
        Run(m_Hud, Script::scr_draw_meter_exe, {10.2, 20.7, 110, 30, c.current, 200, 1, 2, 3, 4, 5});
        const std::vector<Recorded> colours = Calls("colour");
        ASSERT_FALSE(colours.empty());
        EXPECT_EQ(colours.front().Real(0), 1) << "the backing first";
        // The percentage is current * 100 / 200: 40 gives 20 and is still low, 100 gives 50 and is
        // still half, 199 gives 99.5 and is full, and exactly 100 is max. 240 gives 120, which
        // fits no band, so the backing's colour stays the last one set.
        EXPECT_EQ(colours.back().Real(0), c.colour);
        const std::vector<Recorded> boxes = Calls("rectangle");
        ASSERT_EQ(boxes.size(), 3u);
        // Corners through ceil: (11, 21) to (110, 30); the backing one layout pixel larger all round.
        EXPECT_EQ(boxes[0].Real(0), 9);
        // One layout pixel is RULER_PIXEL, 2: 11 - 2 = 9 and 21 - 2 = 19, and on the far side 112
        // and 32.
        EXPECT_EQ(boxes[0].Real(1), 19);
        EXPECT_EQ(boxes[0].Real(2), 112);
        EXPECT_EQ(boxes[0].Real(3), 32);
        // The fifth argument of draw_rectangle asks for an outline; false fills the box.
        EXPECT_FALSE(boxes[0].arguments[4].Truth());
        // The frame is 110 - 11 = 99 wide, so 100 of 200 ends at 60.5. There is no upper clamp:
        // 240 ends at 129.8, beyond the frame.
        EXPECT_DOUBLE_EQ(boxes[1].Real(2), 11 + c.current * 99 / 200) << "the fill grows from the left";
        EXPECT_TRUE(boxes[2].arguments[4].Truth()) << "the outline";
        // The backing is translucent, and alpha must be back at 1 at the end or later drawing
        // would be faint too.
        EXPECT_EQ(Calls("alpha").front().Real(0), 0.75);
        EXPECT_EQ(Calls("alpha").back().Real(0), 1);
    }
    EXPECT_EQ(Real(m_Hud, VAR(num_meter_current_percent)), 120);
}

TEST_F(TextAndMeter, MeterWithoutARangeDrawsNoFill)
{
    // With a maximum of 0 there is no share to compute, so the fill is left out and nothing is
    // divided by zero.
    Run(m_Hud, Script::scr_draw_meter_exe, {0, 0, 100, 10, 5, 0, 1, 2, 3, 4, 5});
    EXPECT_EQ(Calls("rectangle").size(), 2u) << "backing and outline";

    ClearLog();
    Run(m_Hud, Script::scr_draw_meter_exe, {100, 0, 0, 10, 50, 100, 1, 2, 3, 4, 5});
    EXPECT_EQ(Real(m_Hud, VAR(num_meter_width)), 100);
    // The width is the distance between the corners, 100, and half of it is added to the first x:
    // 100 + 50 = 150.
    EXPECT_EQ(Calls("rectangle")[1].Real(2), 150) << "a reversed meter still fills from its left x";
}

TEST_F(TextAndMeter, MeterFillNeverRunsLeftOfItsStart)
{
    struct Case
    {
        double current, maximum;
    };
    // A value below zero (a statistic that wrapped past 32 bits, health knocked below 0) or a maximum below zero
    // fills nothing, as a value of 0 does, where the fill ran leftwards out of the frame.
    const Case cases[] = {{-50, 200}, {50, -200}, {-2147483648.0, 2000000000}, {-1e12, 100}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.current);
        ClearLog();
        Run(m_Hud, Script::scr_draw_meter_exe, {10.2, 20.7, 110, 30, c.current, c.maximum, 1, 2, 3, 4, 5});
        const std::vector<Recorded> boxes = Calls("rectangle");
        ASSERT_EQ(boxes.size(), 3u);
        // The fill is still drawn, so there are three boxes, but it starts and ends at 11.
        EXPECT_EQ(boxes[1].Real(0), 11);
        EXPECT_EQ(boxes[1].Real(2), 11) << "the fill stays at the frame's left edge";
        EXPECT_EQ(Calls("colour").back().Real(0), 5) << "in the low colour";
        // Only the drawn edge is held back: for -50 of 200 the stored width is -50 * 99 / 200 =
        // -24.75.
        EXPECT_LT(Real(m_Hud, VAR(num_meter_current_width)), 0) << "the working value is kept as computed";
    }
}

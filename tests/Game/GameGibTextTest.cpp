// Floating texts as their creators see them: stacked in front of the caller's earlier texts, filled in, sized
// from the text in the font it is drawn in.
#include "tests/Game/GameRun.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string Text(const Game::Value& v)
{
    return v.Text() != nullptr ? v.Text() : "";
}
} // namespace

class GameGibText : public GameRun
{
protected:
    void SetUp() override
    {
        GameRun::SetUp();
        Start();
        ASSERT_TRUE(RunUntilState("LOGO [EXE]"));
        m_Caller = Create(Object::obj_achievements);
        ASSERT_NE(m_Caller, nullptr);
    }
    // scr_create_gib_text called by the caller, as its scripts call it.
    CInstance* Gib(const Game::Value& text, double width = -1, double height = -1, double x = 100, double y = 50,
                   double scale = 1)
    {
        CInstance* other = m_Caller;
        const Game::Value id =
            Game::CallScript(Script::scr_create_gib_text, m_Caller, other,
                             {x, y, scale, scale * 2, 15, Object::obj_gib_text, 1, text, "FONT_DEFAULT_MEDIUM", 1, 2,
                              width, height, 65535, 255, 1});
        return FindInstance(static_cast<int32_t>(id.Real()));
    }
    double Depth(CInstance* gib) { return Game::GetReal(gib, VAR(depth)); }

    CInstance* m_Caller = nullptr;
};

TEST_F(GameGibText, FillsTheTextAndReturnsItsIdToTheCaller)
{
    Game::Set(m_Caller, VAR(my_font), "FONT_DEFAULT_SMALL");
    CInstance* gib = Gib("HELLO", 200, 40, 320, 180, 0.5);
    ASSERT_NE(gib, nullptr);
    EXPECT_EQ(Game::GetReal(m_Caller, VAR(my_child)), gib->m_ID);
    EXPECT_EQ(Game::GetReal(gib, VAR(my_parent)), m_Caller->m_ID);
    EXPECT_EQ(Game::GetReal(gib, VAR(x)), 320);
    EXPECT_EQ(Game::GetReal(gib, VAR(y)), 180);
    EXPECT_EQ(Game::GetReal(gib, VAR(image_xscale)), 0.5);
    EXPECT_EQ(Game::GetReal(gib, VAR(image_yscale)), 1);
    EXPECT_EQ(Game::GetReal(gib, VAR(image_angle)), 15);
    EXPECT_EQ(Game::GetReal(gib, VAR(is_gui)), 1);
    EXPECT_EQ(Text(Game::Get(gib, VAR(my_text))), "HELLO");
    EXPECT_EQ(Text(Game::Get(gib, VAR(my_font))), "FONT_DEFAULT_MEDIUM");
    EXPECT_EQ(Game::GetReal(gib, VAR(my_halign)), 1);
    EXPECT_EQ(Game::GetReal(gib, VAR(my_valign)), 2);
    EXPECT_EQ(Game::GetReal(gib, VAR(my_width)), 200) << "a given width is kept";
    EXPECT_EQ(Game::GetReal(gib, VAR(my_height)), 40);
    EXPECT_EQ(Game::GetReal(gib, VAR(my_color_font)), 65535);
    EXPECT_EQ(Game::GetReal(gib, VAR(my_color_font_outline)), 255);
    EXPECT_EQ(Game::GetReal(gib, VAR(my_blend_mode)), 1);
    const Game::Value font = Game::Get(m_Caller, VAR(my_font));
    ASSERT_TRUE(font.IsNumber()) << "the caller's own font key is replaced";
    EXPECT_EQ(font.Real(), 999);
}

TEST_F(GameGibText, AnUnsizedBoxIsMeasuredInTheTextsOwnFont)
{
    const double tiny = Game::GetGlobalReal(VAR(RULER_TINY));
    ASSERT_GT(tiny, 0);
    CInstance* empty = Gib("");
    ASSERT_NE(empty, nullptr);
    EXPECT_DOUBLE_EQ(Game::GetReal(empty, VAR(my_width)), 0.1 * tiny);

    CInstance* number = Gib(12);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(Text(Game::Get(number, VAR(my_text))), "12") << "a count becomes its text";
    // The medium font of this asset size, as the text is drawn.
    CInstance* self = m_Caller;
    CInstance* other = m_Caller;
    const Game::Value font = Game::CallScript(Script::scr_font_scale, self, other, {"FONT_DEFAULT_MEDIUM"});
    Game::Call(BUILTIN(draw_set_font), self, other, {font});
    const double width = Game::Call(BUILTIN(string_width), self, other, {"12"}).Real();
    const double height = Game::Call(BUILTIN(string_height), self, other, {"12"}).Real();
    ASSERT_GT(width, 0);
    EXPECT_DOUBLE_EQ(Game::GetReal(number, VAR(my_width)), width + 0.1 * tiny);
    EXPECT_DOUBLE_EQ(Game::GetReal(number, VAR(my_height)), height + 0.1 * tiny);
}

TEST_F(GameGibText, LaterTextsOfOneCallerStackInFrontUntilTheEarlierOnesAreGone)
{
    CInstance* first = Gib("A");
    CInstance* second = Gib("B");
    CInstance* third = Gib("C");
    ASSERT_TRUE(first && second && third);
    const double base = Depth(first);
    EXPECT_EQ(Depth(second), base - 1);
    EXPECT_EQ(Depth(third), base - 2) << "the counter grows by one a text and is taken off the object's depth";
    for (CInstance* gib : {first, second, third})
        Game::Call(BUILTIN(instance_destroy), gib, gib);
    CInstance* fresh = Gib("D");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(Depth(fresh), base) << "the only text of its kind starts again at the object's depth";
    EXPECT_EQ(Game::GetReal(m_Caller, VAR(depth_counter)), 0);

    Game::Set(m_Caller, VAR(can_spawn_gibs), 0);
    Game::Set(m_Caller, VAR(depth_counter), 2);
    CInstance* a = Gib("E");
    CInstance* b = Gib("F");
    EXPECT_EQ(Depth(a), base - 2) << "without stacking the counter stays as it is";
    EXPECT_EQ(Depth(b), base - 2);
}

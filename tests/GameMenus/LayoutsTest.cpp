// Where the screens put their windows and widgets: each window's size and box, and each focusable widget's
// row and width by its focus number, and the rows and widths of the labels, in the rulers' units.
#include "tests/GameMenus/MenuWorld.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Game;

namespace
{
// Rulers of the test: large, medium and tiny, and the GUI's size.
constexpr double L = 400, M = 250, T = 100, W = 1280, H = 720;
// Negative, so it equals no width in the table; entries holding it skip the width check, since a
// width fitted to the text depends on the language and the font.
constexpr double kFit = -1; // a width the builder takes from the text

// Rows count steps of T * 0.65 = 65 from the window's vertical middle, negative ones giving a
// smaller my_y. Row 1.2 in the quit dialog, 1.25 * M = 312.5 high, is 78 + 156.25 = 234.25.
struct Item
{
    int32_t k; // focus number, the index in my_array
    double row, width;
};
// Labels carry no focus number here, so a label is searched for by its row and width among all
// those of the window.
struct Line
{
    double row, width;
};
} // namespace

class Layouts : public MenuWorld
{
protected:
    void SetUp() override
    {
        // The base sets the large ruler to 400 and the tiny one to 100, the values L and T repeat;
        // a change there has to be made in both places.
        MenuWorld::SetUp();
        // A failed ASSERT in the base only returns from the base's own SetUp, so the failure has
        // to be asked for here before more globals are written.
        if (HasFatalFailure()) return;
        SetGlobal(VAR(GUI_RULER_MEDIUM), M);
        SetGlobal(VAR(GUI_WIDTH), W);
        SetGlobal(VAR(GUI_HEIGHT), H);
    }
};

// Each round opens one screen from its entry state, measures it after a single frame and destroys
// it before the next. An ASSERT that fails ends the whole test, so the screens after it go
// unmeasured.
TEST_F(Layouts, ScreensPlaceTheirWidgetsByTheRulers)
{
    const struct
    {
        // Goes into the controller's fsm_state as it stands. A state may appear twice, as the
        // pause and stats screens do, when being logged on changes what the screen holds.
        const char* state;
        bool paused, loggedOn;
        double width, height;
        bool warning; // the warning style: a white title
        // Kept in ascending focus number and never empty, because the last entry also gives the
        // expected array length. Numbers may be left out between: the stage select screen lists 4
        // alone and so expects a length of 5.
        std::vector<Item> items;
        // Each listed label has to exist, but further labels in the window fail nothing. An empty
        // list therefore checks nothing; it does not say that the window has no labels.
        std::vector<Line> labels;
    } screens[] = {
        {"MENU QUIT GAME [INI]", false, false, 1.3 * L, 1.25 * M, true,
         {{1, 1.2, 1.2 * L}, {2, 2.4, 1.2 * L}}, {{-0.4, L}}},
        {"MENU QUIT GAME PAUSE [INI]", true, false, 1.3 * L, 1.25 * M, true,
         {{1, 1.2, 1.2 * L}, {2, 2.4, 1.2 * L}}, {{-0.4, L}}},
        {"MENU ERASE DATA [INI]", false, false, 1.7 * L, 1.45 * M, true,
         {{1, 1.3, kFit}, {2, 2.5, kFit}}, {{-0.6, 1.6 * L}}},
        {"MENU DATA IS ERASED [INI]", false, false, 1.3 * L, 1.45 * M, false,
         {{1, 2.3, 1.15 * L}}, {{-0.2, 1.14 * L}}},
        {"MENU GRAPHICS SCALE [INI]", false, false, 1.4 * L, 2 * M, true,
         {{1, 2.6, 1.28 * L}, {2, 3.8, 1.28 * L}}, {{-0.8, 1.3 * L}}},
        {"MENU GRAPHICS CONFIRM [INI]", false, false, 1.21 * L, 1.8 * M, true,
         {{1, 1.6, kFit}, {2, 2.8, kFit}}, {{-2, 1.2 * L}}},
        {"MENU GRAPHICS [INI]", false, false, 1.1 * L, 1.05 * L, false,
         {{1, -2.6, kFit}, {2, -0.94, kFit}, {3, -0.94, kFit}, {4, -0.94, kFit}, {5, 0.04, kFit}, {6, 0.96, kFit},
          {7, 4.06, 0.96 * L}},
         {{-2.6, 0.88 * L}, {-1.7, 0.88 * L}, {0.06, 0.88 * L}, {0.94, 0.88 * L}}},
        {"MENU CONTROLS [INI]", false, false, 1.3 * L, 1.3 * L, false,
         {{1, -4.2, 1.16 * L}, {2, -3.0, 1.16 * L}, {3, -1.8, 1.16 * L}, {4, -0.6, 1.16 * L}, {5, 0.6, 1.16 * L},
          {6, 1.8, 1.16 * L}, {7, 3.0, 1.16 * L}, {8, 5.3, 1.15 * L}},
         {{3.9, kFit}}},
        {"MENU PAUSE [INI]", true, false, L, 1.07 * L, false,
         {{1, -3.0, 0.88 * L}, {2, -1.8, 0.88 * L}, {3, -0.6, 0.88 * L}, {4, 0.6, 0.88 * L}, {5, 1.8, 0.88 * L},
          {6, 3.0, 0.88 * L}, {7, 4.2, 0.88 * L}},
         {}},
        {"MENU PAUSE [INI]", true, true, L, 1.22 * L, false,
         {{1, -3.68, 0.88 * L}, {2, -2.48, 0.88 * L}, {3, -1.28, 0.88 * L}, {4, -0.08, 0.88 * L},
          {5, 1.12, 0.88 * L}, {6, 2.32, 0.88 * L}, {7, 3.52, 0.88 * L}, {8, 4.72, 0.88 * L}},
         {}},
        {"MENU HIGH SCORES [INI]", false, false, 1.5 * L, 1.17 * L, false,
         {{1, 4.6, 1.36 * L}},
         {{-3.85, 0.95 * L}, {-3.85, 0.71 * L}, {2.9, 0.95 * L}, {2.9, 0.71 * L}}},
        {"MENU STATS [INI]", false, true, 1.85 * L, 1.25 * L, false,
         {{1, 4.9, 1.75 * L}},
         {{-4.1, W}, {-3.3, W}, {-2.36, W}, {1.12, W}, {2.86, W}, {3.66, W}}},
        {"MENU STATS [INI]", false, false, 1.85 * L, 1.25 * L, false, {{1, 4.9, 1.75 * L}}, {}},
        {"MENU CREDITS [INI]", false, false, 1.9 * L, 1.3 * L, false,
         {{1, -4.71, kFit}, {13, 13 * 0.39 - 5.1, kFit}, {14, -4.71, kFit}, {25, 12 * 0.39 - 5.1, kFit},
          {26, 0.39, kFit}, {27, 0.78, kFit}, {28, 0, kFit}, {29, 0.39, kFit}, {30, 1.8, kFit}, {31, 3.0, kFit},
          {32, 3.9, kFit}, {33, 5.1, 1.36 * L}},
         {}},
        {"MENU ACHIEVEMENTS [INI]", false, false, 1.05 * W, 1.05 * H, false,
         {{1, 5.3, T}, {2, 5.3, M}, {3, 5.3, T}},
         {{-4.4, 0.6 * L}, {-4.4, 0.985 * L}, {3.1, 0.6 * L}, {3.1, 0.985 * L}}},
        {"MENU ACHIEVEMENTS PAGE 2 [INI]", false, false, 1.05 * W, 0.95 * H, false,
         {{1, 4.8, T}, {2, 4.8, M}, {3, 4.8, T}},
         {{-3.4, 0.6 * L}, {2.6, 0.985 * L}}},
        {"MENU ACHIEVEMENTS PAGE 3 [INI]", false, true, 1.05 * W, 1.05 * H, false,
         {{1, 5.3, T}, {2, 5.3, M}, {3, 5.3, T}},
         {{-4.4, 0.6 * L}, {3.1, 0.985 * L}}},
        {"MENU STAGE SELECT [INI]", false, false, 0.95 * W, 0.96 * H, false, {{4, 5.5, M}}, {}},
    };
    for (const auto& screen : screens)
    {
        SCOPED_TRACE(std::string(screen.state) + (screen.loggedOn ? ", logged on" : ""));
        SetGlobal(VAR(PAUSE_GAMEPLAY), screen.paused ? 1 : 0);
        // The game's own flag and the fake service change together, so that a screen finds the
        // same answer whichever of the two it asks.
        SetGlobal(VAR(STEAM_ACTIVE), screen.loggedOn ? 1 : 0);
        g_Fake.loggedOn = screen.loggedOn;
        CInstance* menus = Menus(screen.state);
        Frame();
        // There are two hops to the window: the controller's my_window is the screen instance, and
        // the screen's my_window is the window that holds the widgets.
        CInstance* shown = Live(ToIndex(Real(menus, VAR(my_window))));
        ASSERT_NE(shown, nullptr);
        CInstance* window = Live(ToIndex(Real(shown, VAR(my_window))));
        ASSERT_NE(window, nullptr);
        EXPECT_NEAR(Real(window, VAR(my_width)), screen.width, 1e-9);
        EXPECT_NEAR(Real(window, VAR(my_height)), screen.height, 1e-9);
        // 16777215 is 0xFFFFFF, the white of the warning style; the other windows have 65535,
        // which is 0x00FFFF.
        EXPECT_EQ(Real(window, VAR(my_color_font)), screen.warning ? 16777215 : 65535) << "the window's style";
        const double middle = screen.height / 2;
        // Focus numbers start at 1 and index the array directly, so its length is the last number
        // plus one: the quit dialog's two buttons make 3. Element 0 is not examined.
        const int32_t length =
            ToIndex(Call(BUILTIN(array_length_1d), m_pSelf, m_pSelf, {Get(window, VAR(my_array))}).Real());
        EXPECT_EQ(length, screen.items.back().k + 1) << "the last focus number";
        for (const Item& item : screen.items)
        {
            CInstance* widget = Live(ToIndex(GetAt(window, VAR(my_array), item.k).Real()));
            ASSERT_NE(widget, nullptr) << "focus number " << item.k;
            // The widget has to agree with its place in the array, so a widget stored under the
            // wrong index is caught even when its row happens to match.
            EXPECT_EQ(Real(widget, VAR(my_button_id)), item.k);
            EXPECT_NEAR(Real(widget, VAR(my_y)), T * 0.65 * item.row + middle, 1e-6) << "focus number " << item.k;
            if (item.width != kFit)
            {
                EXPECT_NEAR(Real(widget, VAR(my_width)), item.width, 1e-9) << "focus number " << item.k;
            }
        }
        for (const Line& line : screen.labels)
        {
            // A label of the window on that row and of that width.
            bool found = false;
            // With puts each visited instance into s before it calls the lambda, which is why
            // these are plain locals captured by reference.
            CInstance* s = m_pSelf;
            CInstance* o = m_pSelf;
            With(Object::obj_gui_label, s, o,
                 [&]
                 {
                     // A return here only ends the turn of this label; With goes on to the next
                     // one.
                     if (!Equal(GetReal(s, VAR(my_parent)), window->m_ID)) return;
                     if (std::abs(GetReal(s, VAR(my_y)) - (T * 0.65 * line.row + middle)) > 1e-6) return;
                     if (line.width == kFit || std::abs(GetReal(s, VAR(my_width)) - line.width) < 1e-9) found = true;
                 });
            EXPECT_TRUE(found) << "a label on row " << line.row << " of width " << line.width;
        }
        CInstance* s = m_pSelf;
        CInstance* o = m_pSelf;
        // The instances are reached through the object index rather than by pointer. Two frames
        // then pass before the next round sets its globals and makes a new controller.
        With(Object::obj_gui_menus, s, o, [&] { Call(BUILTIN(instance_destroy), s, o); });
        Frame(2);
    }
}

// This screen is created directly, without a menu controller, so its window is one hop away
// instead of two.
TEST_F(Layouts, TheAdScreenHasItsTextAndTheEndButtonAndLowersTheAmbience)
{
    // Starts at full gain, so that the 0.1 read below can only come from creating the screen; no
    // frame runs between the two.
    g_Fake.gains[Sound::bgm_ambient_001] = 1;
    CInstance* screen =
        FindInstance(ToIndex(Call(BUILTIN(instance_create), m_pSelf, m_pSelf, {0, 0, Object::obj_gui_menu_ad}).Real()));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(g_Fake.gains[Sound::bgm_ambient_001], 0.1);
    EXPECT_EQ(Real(screen, VAR(is_alive)), 1);
    EXPECT_EQ(Real(screen, VAR(is_locked)), 0);
    Frame(15);
    CInstance* window = Live(ToIndex(Real(screen, VAR(my_window))));
    ASSERT_NE(window, nullptr);
    EXPECT_NEAR(Real(window, VAR(my_width)), 1.9 * L, 1e-9);
    EXPECT_NEAR(Real(window, VAR(my_height)), 1.25 * L, 1e-9);
    EXPECT_EQ(Text(window, VAR(my_text)), "");
    EXPECT_EQ(Real(window, VAR(active_button)), 1);
    // The window is 500 high, so the middle is 250 and the button on row 5.1 lies at 331.5 + 250 =
    // 581.5.
    const double middle = 1.25 * L / 2;
    const int32_t language = ToIndex(Global(VAR(LANG_DATA)));
    CInstance* button = Live(ToIndex(GetAt(window, VAR(my_array), 1).Real()));
    ASSERT_NE(button, nullptr);
    EXPECT_NEAR(Real(button, VAR(my_y)), T * 0.65 * 5.1 + middle, 1e-6);
    EXPECT_NEAR(Real(button, VAR(my_width)), 1.36 * L, 1e-9);
    EXPECT_NEAR(Real(button, VAR(my_height)), 0.6 * T, 1e-9);
    // Compared with the entry of the current language rather than a literal, so the check holds
    // whichever language is loaded.
    EXPECT_EQ(Text(button, VAR(my_text)), FrameworkWorld::Text(VAR(LANG_CURRENT), language, 52));
    bool label = false;
    CInstance* s = m_pSelf;
    CInstance* o = m_pSelf;
    With(Object::obj_gui_label, s, o,
         [&]
         {
             if (!Equal(GetReal(s, VAR(my_parent)), window->m_ID)) return;
             // Row, width and text are judged together on one label: row -0.69 is 250 - 44.85 =
             // 205.15, and the width is 1.75 * 400 = 700.
             label = std::abs(GetReal(s, VAR(my_y)) - (T * 0.65 * -0.69 + middle)) < 1e-6 &&
                     std::abs(GetReal(s, VAR(my_width)) - 1.75 * L) < 1e-9 &&
                     Text(s, VAR(my_text)) == FrameworkWorld::Text(VAR(LANG_CURRENT), language, 228);
         });
    EXPECT_TRUE(label) << "text 228 on row -0.69";
}

// Menu screens of the running game as the runner steps and draws them, frame by frame.
#include "Files/IO/IO_Main.h"
#include "tests/Game/GameRun.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Where each icon stood when it was drawn, and whether its window was shown then.
struct IconDraw
{
    double x, y, windowX, windowY, windowHeight, offsetX;
    bool windowShown;
};
std::vector<IconDraw> s_IconDraws;
} // namespace

// At global scope, where the variable records live.
static void RecordDrawSelf(RValue*, CInstance* self, CInstance*, int32_t, RValue*)
{
    if (self == nullptr || self->m_ObjectIndex != Object::obj_gui_icon) return;
    CInstance* window = FindInstance(Game::ToIndex(Game::GetReal(self, VAR(my_parent))));
    if (window == nullptr) return;
    s_IconDraws.push_back({Game::GetReal(self, VAR(x)), Game::GetReal(self, VAR(y)), Game::GetReal(window, VAR(x)),
                           Game::GetReal(window, VAR(y)), Game::GetReal(window, VAR(my_height)),
                           Game::GetReal(self, VAR(my_x)), Game::Get(window, VAR(visible)).Truth()});
}

class GameMenuScreens : public GameRunKeys
{
protected:
    // The game started and walked from the logo and the title into its main menu.
    bool StartAtMainMenu()
    {
        Start();
        IO_ResetKeyMap();
        if (!RunUntilState("LOGO [EXE]")) return false;
        Frame();
        Press(13);
        if (!RunUntilState("TITLE [EXE]", 5)) return false;
        Frame();
        Press(32);
        return RunUntilState("MAIN MENU [EXE]", 5);
    }
    CInstance* MenuController() const
    {
        CInstance* found = nullptr;
        CInstance* self = Controller();
        CInstance* other = self;
        Game::With(Object::obj_gui_menus, self, other,
                   [&]
                   {
                       if (self->m_ObjectIndex == Object::obj_gui_menus) found = self;
                   });
        return found;
    }
};

// An achievements page shows its row icons as it builds them, while its window stands at the GUI's corner
// until the window's own first Step has placed it: the first frame drew all six icons about that corner.
TEST_F(GameMenuScreens, TheAchievementIconsAreFirstDrawnBesideTheirRows)
{
    ASSERT_TRUE(StartAtMainMenu()) << State();
    InstallBuiltin("draw_self", RecordDrawSelf);
    s_IconDraws.clear();
    for (const char* page : {"MENU ACHIEVEMENTS [INI]", "MENU ACHIEVEMENTS PAGE 2 [INI]"})
    {
        CInstance* menus = MenuController();
        ASSERT_NE(menus, nullptr);
        Game::Set(menus, VAR(fsm_state), page);
        for (int32_t frame = 0; frame < 3; ++frame)
        {
            Frame();
            for (const IconDraw& d : s_IconDraws)
            {
                EXPECT_TRUE(d.windowShown) << page << ", frame " << frame;
                EXPECT_NEAR(d.x, d.windowX + d.offsetX, 0.5) << page << ", frame " << frame;
                EXPECT_GT(d.y, d.windowY) << page << ", frame " << frame;
                EXPECT_LT(d.y, d.windowY + d.windowHeight) << page << ", frame " << frame;
            }
            if (frame == 2)
            {
                EXPECT_FALSE(s_IconDraws.empty()) << page;
            }
            s_IconDraws.clear();
        }
    }
}

// Every widget is shown only once it stands where its window carries it: the window steps before its
// widgets in every frame, so a widget shown by its first Step has followed a window that has placed itself.
TEST_F(GameMenuScreens, EveryShownWidgetStandsOnItsShownWindow)
{
    ASSERT_TRUE(StartAtMainMenu()) << State();
    // A focused button or switch is drawn lifted up and left by the font shadow, and stays so until its Step.
    const double lift = Game::GetGlobalReal(VAR(GUI_RULER_FONT_SHADOW)) + 0.01;
    for (const char* menu : {"MENU OPTIONS [INI]", "MENU GRAPHICS [INI]", "MENU AUDIO [INI]", "MENU CONTROLS [INI]",
                             "MENU CREDITS [INI]", "MENU HIGH SCORES [INI]", "MENU ACHIEVEMENTS [INI]"})
    {
        CInstance* menus = MenuController();
        ASSERT_NE(menus, nullptr);
        Game::Set(menus, VAR(fsm_state), menu);
        for (int32_t frame = 0; frame < 3; ++frame)
        {
            Frame();
            int32_t shown = 0;
            CInstance* self = Controller();
            CInstance* other = self;
            Game::With(TARGET_ALL, self, other,
                       [&]
                       {
                           const int32_t object = self->m_ObjectIndex;
                           // A display-only icon is shown by its screen at once; it draws with its window.
                           if (object < Object::obj_gui_label || object > Object::obj_gui_radio ||
                               object == Object::obj_gui_icon)
                               return;
                           if (!Game::Get(self, VAR(visible)).Truth()) return;
                           CInstance* window = FindInstance(Game::ToIndex(Game::GetReal(self, VAR(my_parent))));
                           if (window == nullptr) return;
                           ++shown;
                           EXPECT_TRUE(Game::Get(window, VAR(visible)).Truth()) << menu << ", frame " << frame;
                           EXPECT_NEAR(Game::GetReal(self, VAR(x)),
                                       Game::GetReal(window, VAR(x)) + Game::GetReal(self, VAR(my_x)), lift)
                               << menu << ", frame " << frame << ", object " << object;
                           EXPECT_NEAR(Game::GetReal(self, VAR(y)),
                                       Game::GetReal(window, VAR(y)) + Game::GetReal(self, VAR(my_y)), lift)
                               << menu << ", frame " << frame << ", object " << object;
                       });
            if (frame == 2)
            {
                EXPECT_GT(shown, 0) << menu;
            }
        }
    }
}

// The platform client can come up while a settings page is open, before the page's close has written what the
// player changed: the settings read again keep those changes (the page goes on showing them and its close
// writes them), and an option this run has not touched takes what the file holds now.
TEST_F(GameMenuScreens, ThePlatformComingUpKeepsTheOptionsChangedAndNotYetSaved)
{
    ASSERT_TRUE(StartAtMainMenu()) << State();
    CInstance* engine = Controller();
    const auto readSettings = [&]
    {
        const Game::Value file =
            Game::Call(BUILTIN(file_text_open_read), engine, engine, {Game::GetGlobal(VAR(CONFIG_FILE))});
        const Game::Value line = Game::Call(BUILTIN(file_text_read_string), engine, engine, {file});
        Game::Call(BUILTIN(file_text_close), engine, engine, {file});
        return std::string(line.Text() != nullptr ? line.Text() : "");
    };
    const auto field = [](const std::string& line, int32_t n)
    {
        size_t at = 0;
        for (int32_t i = 0; i < n; ++i)
            at = line.find('|', at) + 1;
        return line.substr(at, line.find('|', at) - at);
    };
    Game::SetGlobal(VAR(OPTION_AUDIO_SFX_VOLUME), 10);
    Game::CallScript(Script::scr_config_save, engine, engine);
    // Another writer of the file lowers the sound effects, which this run leaves alone.
    std::string line = readSettings();
    ASSERT_EQ(field(line, 9), "10");
    const size_t at = line.find("|10|10|") + 4;
    line.replace(at, 2, "3");
    const Game::Value file =
        Game::Call(BUILTIN(file_text_open_write), engine, engine, {Game::GetGlobal(VAR(CONFIG_FILE))});
    Game::Call(BUILTIN(file_text_write_string), engine, engine, {file, line.c_str()});
    Game::Call(BUILTIN(file_text_close), engine, engine, {file});

    CInstance* menus = MenuController();
    ASSERT_NE(menus, nullptr);
    Game::Set(menus, VAR(fsm_state), "MENU CONTROLS [INI]");
    for (int32_t i = 0; i < 20; ++i)
        Frame();
    CInstance* screen = First(Object::obj_gui_menu_controls);
    ASSERT_NE(screen, nullptr);
    CInstance* window = FindInstance(Game::ToIndex(Game::GetReal(screen, VAR(my_window))));
    ASSERT_NE(window, nullptr);
    const auto button = [&](int32_t k)
    { return FindInstance(Game::ToIndex(Game::GetAt(window, VAR(my_array), k).Real())); };
    // The action's button takes the focus, as a click on it gives it, and the key is pressed.
    const auto remap = [&](int32_t k, const char* id, int32_t key)
    {
        Game::Set(window, VAR(active_button), k);
        Game::CallScript(Script::scr_callback_menu_controls, button(k), button(k), {id});
        Frame();
        Frame();
        Press(key);
        Frame();
    };
    const double left = Game::GetGlobalReal(VAR(INPUT_LEFT_BIND));
    ASSERT_NE(left, 65);
    remap(1, "button_set_controls_left", 65);
    ASSERT_EQ(Game::GetGlobalReal(VAR(INPUT_LEFT_BIND)), 65);
    // The audio page and the language button change their options as the player leaves them set.
    Game::SetGlobal(VAR(OPTION_AUDIO_MUSIC_VOLUME), 4);
    Game::SetGlobal(VAR(LANG_DATA), 5);

    s_Platform.initialised = s_Platform.statsReady = s_Platform.loggedOn = true;
    Frame();
    ASSERT_EQ(Game::GetGlobalReal(VAR(STEAM_ACTIVE)), 1);
    EXPECT_EQ(Game::GetGlobalReal(VAR(INPUT_LEFT_BIND)), 65) << "the remap the page shows";
    EXPECT_EQ(Game::GetGlobalReal(VAR(OPTION_AUDIO_MUSIC_VOLUME)), 4);
    EXPECT_EQ(Game::GetGlobalReal(VAR(LANG_DATA)), 5);
    EXPECT_EQ(Game::GetGlobalReal(VAR(OPTION_AUDIO_SFX_VOLUME)), 3) << "the file is read again";

    // The old key of the left action is free again, as the page says: the right action takes it alone.
    remap(2, "button_set_controls_right", int32_t(left));
    EXPECT_EQ(Game::GetGlobalReal(VAR(INPUT_RIGHT_BIND)), left);
    EXPECT_EQ(Game::GetGlobalReal(VAR(INPUT_LEFT_BIND)), 65);
    Game::CallScript(Script::scr_config_save, engine, engine);
    line = readSettings();
    EXPECT_EQ(field(line, 12), "65");
    EXPECT_EQ(field(line, 13), std::to_string(int32_t(left)));
    EXPECT_EQ(field(line, 8), "4");
    EXPECT_EQ(field(line, 9), "3");
    EXPECT_EQ(field(line, 28), "5");
}

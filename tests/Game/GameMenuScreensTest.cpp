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

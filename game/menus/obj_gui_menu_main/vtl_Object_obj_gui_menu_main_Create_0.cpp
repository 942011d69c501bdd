// The main menu: one column of buttons (start, high scores, achievements, statistics with the platform
// client, options, the blog, the developer's page, quit), focus on start, sliding in from the bottom.
#include "game/menus/MenuScreen.h"

using namespace Game;

// Sizes the window, enters it through With and adds one of two button columns, depending on
// whether the platform client is active. The first three buttons are shared by both layouts and
// only shift; the ones from number 4 on are listed separately, because statistics pushes the rest
// down by one number. All of them go to one callback, and the id strings stay the same in both
// layouts while the numbers do not: options is 5 with the client and 4 without.
GAME_EVENT(vtl_Object_obj_gui_menu_main_Create_0)
{
    trace.Line(1);
    const double large = GetGlobalReal(VAR(GUI_RULER_LARGE)), tiny = GetGlobalReal(VAR(GUI_RULER_TINY));
    trace.Line(2);
    // The taller window makes room for the eighth button, so this test has to agree with the one
    // that picks the layout below.
    const double height = CallScript(Script::scr_STEAM_ACTIVE, self, other).Truth() ? large * 1.25 : large * 1.15;
    const Value window =
        MenuCreateWindow(self, other, large * 1.55, height, LanguageText(TextId::main_menu_title), "DEFAULT");
    trace.Line(3);
    CInstance* s = self;
    CInstance* o = other;
    With(ToIndex(window.Real()), s, o,
         [&]
         {
             const double width = large * 0.55 + large * 0.88, buttonHeight = tiny * 0.6;
             const int32_t callback = Script::scr_callback_menu_main;
             auto button = [&](double k, double row, const Value& text, const char* id)
             { MenuAddButton(s, o, {k, 0, row, text, width, buttonHeight, id, callback}); };
             const bool steam = CallScript(Script::scr_STEAM_ACTIVE, s, o).Truth();
             // The shift keeps the larger column centred and evenly spaced by 1.2: with 0.68 the
             // rows run -3.48, -2.28, -1.08, 0.12, 1.32 and so on to 4.92; with 0 they run from
             // -2.8 to 4.4.
             Set(s, VAR(steam_y_mod), steam ? 0.68 : 0);
             const double mod = GetReal(s, VAR(steam_y_mod));
             if (steam)
             {
                 button(4, 0.12, LanguageText(TextId::menu_statistics), "button_stats");
                 button(5, 2 - mod, LanguageText(TextId::menu_options), "button_options");
                 button(6, 3.2 - mod, LanguageText(TextId::menu_development_blog), "button_development_blog");
                 button(7, 4.4 - mod, kSocialHandle, "button_pellory");
                 button(8, 5.6 - mod, LanguageText(TextId::menu_quit), "button_quit_game");
             }
             else
             {
                 button(4, 0.8, LanguageText(TextId::menu_options), "button_options");
                 button(5, 2, LanguageText(TextId::menu_development_blog), "button_development_blog");
                 button(6, 3.2, kSocialHandle, "button_pellory");
                 button(7, 4.4, LanguageText(TextId::menu_quit), "button_quit_game");
             }
             MenuAddNavigator(s, o);
             button(1, -2.8 - mod, LanguageText(TextId::menu_play), "button_start_game");
             button(2, -1.6 - mod, LanguageText(TextId::menu_high_scores), "button_high_scores");
             button(3, -0.4 - mod, LanguageText(TextId::menu_achievements), "button_achievements");
             Set(s, VAR(active_button), 1);
         });
    trace.Line(4);
    MenuSlideIn(self, other);
}

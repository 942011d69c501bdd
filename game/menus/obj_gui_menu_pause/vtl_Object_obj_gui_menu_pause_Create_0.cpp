// The pause menu: the settings pages, high scores, achievements, statistics with the platform client, back
// to the stage and quit, focus on graphics, sliding in from the bottom.
#include "game/menus/MenuScreen.h"

using namespace Game;

// Builds one of two button columns inside the window, with or without statistics, and slides it
// in. The entries are handed to three different callbacks, those of the options, main and pause
// menus, so each button carries its callback along with its id. Buttons 1 to 5 are common to both
// layouts; the numbers after them depend on the platform client.
GAME_EVENT(vtl_Object_obj_gui_menu_pause_Create_0)
{
    const double large = GetGlobalReal(VAR(GUI_RULER_LARGE)), tiny = GetGlobalReal(VAR(GUI_RULER_TINY));
    trace.Line(1);
    // Eight buttons need the taller window and seven fit the lower one; the same client test picks
    // the buttons below.
    const double height = CallScript(Script::scr_STEAM_ACTIVE, self, other).Truth() ? large * 1.22 : large * 1.07;
    const Value window = MenuCreateWindow(self, other, large, height, LanguageText(TextId::pause_title), "DEFAULT");
    trace.Line(3);
    CInstance* s = self;
    CInstance* o = other;
    With(ToIndex(window.Real()), s, o,
         [&]
         {
             auto button = [&](double k, double row, int32_t text, const char* id, int32_t callback)
             { MenuAddButton(s, o, {k, 0, row, LanguageText(text), large * 0.88, tiny * 0.6, id, callback}); };
             const bool steam = CallScript(Script::scr_STEAM_ACTIVE, s, o).Truth();
             // With 0.68 the rows run from -3.4 - 0.68 + 0.4 = -3.68 to 5 - 0.68 + 0.4 = 4.72;
             // with 0 they run from -3 to 4.2. Both columns keep a step of 1.2, which is why
             // statistics has the fixed row 2.32 and the others take the shift.
             Set(s, VAR(steam_y_mod), steam ? 0.68 : 0);
             const double m = GetReal(s, VAR(steam_y_mod));
             if (steam)
             {
                 button(6, 2.32, TextId::menu_statistics, "button_stats", Script::scr_callback_menu_main);
                 button(7, 3.8 - m + 0.4, TextId::pause_back_to_game, "button_back_to_game",
                        Script::scr_callback_menu_pause);
                 button(8, 5 - m + 0.4, TextId::menu_quit, "button_quit_game", Script::scr_callback_menu_pause);
             }
             else
             {
                 button(6, 3, TextId::pause_back_to_game, "button_back_to_game", Script::scr_callback_menu_pause);
                 button(7, 4.2, TextId::menu_quit, "button_quit_game", Script::scr_callback_menu_pause);
             }
             MenuAddNavigator(s, o);
             button(1, -3.4 - m + 0.4, TextId::menu_graphics, "button_graphics", Script::scr_callback_menu_options);
             button(2, -2.2 - m + 0.4, TextId::menu_audio, "button_audio", Script::scr_callback_menu_options);
             button(3, -1 - m + 0.4, TextId::menu_controls, "button_controls", Script::scr_callback_menu_options);
             // High scores goes to the options callback here, while achievements and statistics go
             // to the main menu's.
             button(4, 0.2 - m + 0.4, TextId::menu_high_scores, "button_high_scores",
                    Script::scr_callback_menu_options);
             button(5, 1.4 - m + 0.4, TextId::menu_achievements, "button_achievements", Script::scr_callback_menu_main);
             Set(s, VAR(active_button), 1);
         });
    trace.Line(4);
    MenuSlideIn(self, other);
}
